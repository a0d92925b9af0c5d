// The desktop notification against a session bus of the test's own with a
// fake notification service on it, and without any bus; where a run finds
// the service it was started as.
#include "platform/DesktopNotice.h"
#include "TempFolder.h"
#include "platform/UserService.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <optional>

using namespace vesk;

namespace {

// Sets a variable for one test and puts it back afterwards.
class Variable {
public:
    // Saves the current value on construction; the destructor puts it back.
    explicit Variable(const char* name) : name_(name)
    {
        // getenv gives null for an unset variable, so an empty before_ means "unset" and is told
        // apart from a variable set to an empty string.
        if (const char* value = std::getenv(name))
            before_ = value;
    }
    // Restoring or unsetting here keeps a test's setenv from leaking into later tests.
    ~Variable()
    {
        if (before_)
            setenv(name_, before_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the same variable a second time.
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

class DesktopNotice : public ::testing::Test {
protected:
    // QProcess needs a QCoreApplication; one is made per suite unless another already exists, and
    // in that case application stays null and deleting it does nothing.
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance())
            application = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete application;
        application = nullptr;
    }

    // Kills both processes even when a test never started them, service before bus.
    void TearDown() override
    {
        for (QProcess* process : {&service, &bus}) {
            process->kill();
            process->waitForFinished();
        }
    }

    // A session bus that starts no service on demand; its address.
    std::string startBus()
    {
        // "--print-address=1" writes the bus address to standard output; an empty result after a
        // 10-second wait tells the caller the bus did not start.
        bus.start("dbus-daemon", {"--config-file=" FAKE_SESSION_BUS_CONFIG, "--nofork", "--print-address=1"});
        if (!bus.waitForReadyRead(10000))
            return {};
        return bus.readLine().trimmed().toStdString();
    }

    bool startService(const std::string& address, const std::string& log)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(address));
        service.setProcessEnvironment(environment);
        service.start(FAKE_NOTIFICATION_SERVICE, {QString::fromStdString(log)});
        // Started on the test's bus, the service is taken as running only once its first output
        // line is "ready".
        return service.waitForReadyRead(10000) && service.readLine().trimmed() == "ready";
    }

    // Static because QCoreApplication requires argc and argv to stay valid for its whole lifetime.
    static inline int argc = 1;
    static inline char name[] = "platform_tests";
    static inline char* argv[] = {name, nullptr};
    static inline QCoreApplication* application = nullptr;

    TempFolder folder;
    // Both variables are restored after each test, since the tests below set or unset them.
    Variable busVariable{"DBUS_SESSION_BUS_ADDRESS"};
    Variable runtimeVariable{"XDG_RUNTIME_DIR"};
    QProcess bus;
    QProcess service;
};

TEST_F(DesktopNotice, ReachesTheNotificationServiceOfTheSession)
{
    const std::string address = startBus();
    ASSERT_FALSE(address.empty()) << bus.readAllStandardError().toStdString();
    // sessionBusAddress is expected to return the variable's value unchanged.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    EXPECT_EQ(sessionBusAddress(), address);

    // A session without a notification service: nothing is shown.
    EXPECT_FALSE(notifyDesktop("none", "there"));

    ASSERT_TRUE(startService(address, folder / "shown"));
    EXPECT_TRUE(notifyDesktop("一括バックアップに失敗しました", "次の処理に失敗しました：\nゲーム A"));
    EXPECT_EQ(folder.read("shown"), "一括バックアップに失敗しました\n次の処理に失敗しました：\nゲーム A\n");
}

TEST_F(DesktopNotice, TheBusIsFoundInTheRuntimeFolder)
{
    // With the variable unset the address is searched in XDG_RUNTIME_DIR, here an empty temporary
    // folder.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    if (!sessionBusAddress().empty())
        GTEST_SKIP() << "this user has a session bus in /run/user";
    EXPECT_FALSE(notifyDesktop("no", "session"));

    // Puts the bus socket at folder/bus, where sessionBusAddress should then find it as a
    // "unix:path=" address.
    bus.start("dbus-daemon",
        {"--config-file=" FAKE_SESSION_BUS_CONFIG, "--nofork", "--print-address=1",
            "--address=unix:path=" + QString::fromStdString(folder / "bus")});
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    EXPECT_EQ(sessionBusAddress(), "unix:path=" + folder.path() + "/bus");
}

TEST(UserService, IsReadFromTheCgroup)
{
    // The expected service is the unit below app.slice; when a cgroup v1 line comes first the
    // "0::" line still gives it, while scopes, system units, the root and the manager's init.scope
    // give an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/vesk-backup.service\n", "vesk-backup.service"},
        {"12:name=systemd:/user.slice/user-1000.slice/user@1000.service/app.slice/vesk-backup.service\n"
         "0::/user.slice/user-1000.slice/user@1000.service/app.slice/vesk-backup.service\n",
            "vesk-backup.service"},
        // cron's jobs, a terminal, the user's manager itself, no systemd
        {"0::/system.slice/cron.service\n", ""},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.gnome.Terminal.slice/vte-spawn-1.scope\n",
            ""},
        {"0::/user.slice/user-1000.slice/user@1000.service/init.scope\n", ""},
        {"0::/\n", ""},
    };
    for (const auto& [cgroup, service] : cases)
        EXPECT_EQ(userServiceInCgroup(cgroup), service) << cgroup;
}

}  // namespace
