#include "app/BatchSwitch.h"
#include "app/DefinitionReportOption.h"
#include "app/MainWindow.h"
#include "platform/Application.h"
#include "platform/Path.h"
#include "platform/ToolkitMessages.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>

#include <cstdlib>
#include <iostream>
#include <string>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vesk;

namespace {

// Whether Qt has the platform plugin whose file name begins with `prefix`.
bool hasPlatformPlugin(const QString& prefix)
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return !platforms.entryList({prefix + "*"}, QDir::Files).isEmpty();
}

// An X server answers on DISPLAY. Asked through libxcb, which Qt's X plugin
// is built on, loaded only for the question.
bool x11Reachable()
{
    if (!std::getenv("DISPLAY") || !hasPlatformPlugin("libqxcb"))
        return false;
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool reachable = false;
    if (connect && hasError && disconnect) {
        // A failed connection is an error object that must be freed as well.
        void* connection = connect(nullptr, nullptr);
        reachable = connection && hasError(connection) == 0;
        if (connection)
            disconnect(connection);
    }
    dlclose(xcb);
    return reachable;
}

// A Wayland compositor listens on its socket, found as the Wayland client
// library finds it.
bool waylandReachable()
{
    if (!hasPlatformPlugin("libqwayland"))
        return false;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::string path = name ? name : "wayland-0";
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime)
            return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reachable = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return reachable;
}

// Which display the program can use, found by connecting to it: the
// variables alone may be stale (a scheduler inherits DISPLAY from a session
// long gone), and Qt aborts the process when its platform cannot connect.
// When only one kind answers, Qt is pointed at it. A platform named by hand
// is kept; only an X or Wayland one is asked. True when one answers.
bool chooseDisplay()
{
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    if (!named.isEmpty()) {
        // A list of platforms to try in turn; options follow a colon.
        for (const QByteArray& platform : named.split(';')) {
            const QByteArray name = platform.split(':').front();
            if ((name != "xcb" || x11Reachable()) && (!name.startsWith("wayland") || waylandReachable()))
                return true;
        }
        return false;
    }
    const bool x11 = x11Reachable();
    const bool wayland = waylandReachable();
    if (x11 != wayland)
        qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "wayland");
    return x11 || wayland;
}

bool namesNoScreen(const QByteArray& platform)
{
    return platform.startsWith("offscreen") || platform.startsWith("minimal");
}

// A scheduler starts programs without a runtime folder, and Qt then warns on
// standard error, which a batch run keeps for its own report. It gets the
// private folder Qt would fall back to.
void provideRuntimeFolder()
{
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return;
    const std::string folder =
        QDir::tempPath().toStdString() + std::string(PathSeparator) + "runtime-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", folder.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool batch = hasBatchSwitch(arguments, activeCodePage());
    if (batch)
        dropToolkitMessages();

    // The definition report on a terminal needs no display and no window.
    if (hasDefinitionReportArgument(arguments))
        return printDefinitionReport(std::cout, std::cerr);

    // A batch run needs no display: without one it runs offscreen, and its
    // boxes go to standard error as if answered.
    const bool displayFound = chooseDisplay();
    const bool headless = batch && (!displayFound || namesNoScreen(qgetenv("QT_QPA_PLATFORM")));
    if (headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        provideRuntimeFolder();
    } else if (!displayFound) {
        std::cerr << "vesk: no display found; run a batch backup with: vesk /b" << std::endl;
        return 1;
    }

    QApplication toolkit(argc, argv);
    setUpJapaneseToolkit();
    QApplication::setWindowIcon(QIcon(":/vesk.svg"));
    QApplication::setDesktopFileName("io.github.vesk.Vesk");  // the menu entry's name, for Wayland
    try {
        application().setTitle("Vesk ver1.00");
        application().setHelpFile(VESK_HELP_FILE);
        application().setArguments(arguments);
        if (headless)
            application().setMessageBoxHandler(writeMessageBoxToStandardError);

        TForm1 Form1;
        if (Form1.EndStatus)
            return *Form1.EndStatus;
        // A start-up cut short in a run nobody can see ends here.
        if (headless)
            return 1;
        Form1.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        application().showError(error);
    }
    return 0;
}
