#pragma once
#include <functional>
#include <string>

namespace vesk {

// Shows one notification on the desktop through the session's notification
// service (org.freedesktop.Notifications on the session bus). Returns false,
// having shown nothing, when there is no session bus or no such service on
// it: a run started outside any session stays silent.
bool notifyDesktop(const std::string& summary, const std::string& body);

// Replaces how notifications are shown and returns the way in use before;
// tests record them here. An empty function puts the session bus back.
using DesktopNotifier = std::function<bool(const std::string& summary, const std::string& body)>;
DesktopNotifier setDesktopNotifier(DesktopNotifier notifier);

// The session bus's address as a session's programs find it:
// DBUS_SESSION_BUS_ADDRESS, else the socket "bus" in the runtime folder
// (XDG_RUNTIME_DIR, else /run/user/<uid>, which a scheduler that sets no
// variables still shares with the user's session). Empty without one.
std::string sessionBusAddress();

}  // namespace vesk
