// A Linux desktop has no one notification area that every session offers; the program
// shows its state on standard output and the operator page instead.
#include "platform/tray_icon.h"

namespace kestavo::platform {

std::unique_ptr<TrayIcon> makeTrayIcon(const std::string&, TrayIcon::Events) { return nullptr; }

bool hasNotificationArea() { return false; }

std::string sendToTrayIcon(const std::string&, TrayRequest) {
  return "this system shows no notification-area icons";
}

}  // namespace kestavo::platform
