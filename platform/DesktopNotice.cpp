#include "platform/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

// A notification service answers at once; a bus that hangs must not hold
// up the end of a scheduled run.
constexpr int ReplyTimeoutMs = 5000;
// Critical: the notice stays until the player dismisses it.
constexpr unsigned char CriticalUrgency = 2;
const char* const AppId = "io.github.vesk.Vesk";

bool notifyThroughSessionBus(const std::string& summary, const std::string& body)
{
    const std::string address = sessionBusAddress();
    if (address.empty())
        return false;
    // A connection of its own, so that Qt never starts a bus of its own
    // (autolaunch) where the session has none.
    const QString name = "vesk-desktop-notice";
    bool shown = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), name);
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
            const QVariantMap hints{{"desktop-entry", AppId}, {"urgency", QVariant::fromValue(CriticalUrgency)}};
            call << QString("Vesk") << 0u << QString(AppId) << QString::fromStdString(summary)
                 << QString::fromStdString(body) << QStringList{} << hints << -1;
            shown = bus.call(call, QDBus::Block, ReplyTimeoutMs).type() == QDBusMessage::ReplyMessage;
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return shown;
}

DesktopNotifier& notifier()
{
    static DesktopNotifier current = notifyThroughSessionBus;
    return current;
}

bool isSocket(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

bool notifyDesktop(const std::string& summary, const std::string& body)
{
    return notifier()(summary, body);
}

DesktopNotifier setDesktopNotifier(DesktopNotifier replacement)
{
    DesktopNotifier before = notifier();
    notifier() = replacement ? std::move(replacement) : notifyThroughSessionBus;
    return before;
}

std::string sessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    for (const std::string& folder : {std::string(runtime ? runtime : ""), "/run/user/" + std::to_string(getuid())}) {
        if (!folder.empty() && isSocket(folder + "/bus"))
            return "unix:path=" + folder + "/bus";
    }
    return {};
}

}  // namespace vesk
