// The program's icon in the notification area of the Windows task bar: its state, a
// tooltip, a menu (Open, Start, Stop, Quit) and a balloon for bad news. Where the system
// has no notification area the program runs without one (makeTrayIcon answers null) and
// the operator page is the only place that shows the state.
#ifndef KESTAVO_PLATFORM_TRAY_ICON_H_
#define KESTAVO_PLATFORM_TRAY_ICON_H_

#include <functional>
#include <memory>
#include <string>

namespace kestavo::platform {

enum class TrayState { kRunning, kStopped, kFault };

// The menu's entries. The numbers are the menu's command identifiers, which a
// commissioning tool (or a test) may send to a running program instead of a click.
enum class TrayCommand : unsigned {
  kOpenPage = 0x8003,  // also a double click on the icon
  kQuit = 0x8004,
  kStart = 0x8005,
  kStop = 0x8006,
};

class TrayIcon {
 public:
  struct Events {
    // A menu entry was chosen, or kQuit when the user logs off or the system shuts
    // down. Called on the icon's own thread; the system ends the program soon after
    // that kQuit returns.
    std::function<void(TrayCommand)> command;
    // About once a second on the icon's own thread, so the owner can bring the icon up to
    // date without a thread of its own.
    std::function<void()> tick;
  };

  virtual ~TrayIcon() = default;
  // Any thread. The tooltip is cut to what the shell shows (127 characters).
  virtual void show(TrayState state, const std::string& tooltip) = 0;
  // A balloon (notification) with a title and a text. Any thread.
  virtual void notify(const std::string& title, const std::string& text) = 0;
};

// Puts the icon into the notification area for as long as the answer lives, for the
// installation in `installationFolder` (the menu tool finds the icon by it); a shell that
// starts later gets it then. Null where the system has no notification area.
std::unique_ptr<TrayIcon> makeTrayIcon(const std::string& installationFolder,
                                       TrayIcon::Events events);

// Whether this system shows programs in a notification area (Windows) rather than only in
// a terminal.
bool hasNotificationArea();

// What the menu tool may ask of a running program's icon: one of the menu's entries, as
// a click would choose it, or opening and closing the menu itself (for a look at it).
enum class TrayRequest { kOpenPage, kStart, kStop, kQuit, kShowMenu, kCloseMenu };

// Sends `request` to the icon of the program running in `installationFolder` (letter case
// and a trailing separator do not matter), or, with an empty folder, to the one program
// that shows an icon. Answers an empty text when it was sent, else why not.
std::string sendToTrayIcon(const std::string& installationFolder, TrayRequest request);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_TRAY_ICON_H_
