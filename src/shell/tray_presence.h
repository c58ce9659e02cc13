// What the notification-area icon shows and does: the run's state as one of three icons,
// a tooltip with the installation, the state and the last transfer, a balloon when a
// transfer fails or a link is lost, and a menu whose Start, Stop and Quit run on the main
// loop exactly as the operator page's buttons do. It reads the same copy of the run state
// as the page, so a busy loop never freezes the icon.
#ifndef KESTAVO_SHELL_TRAY_PRESENCE_H_
#define KESTAVO_SHELL_TRAY_PRESENCE_H_

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "platform/tray_icon.h"
#include "web/operator_run.h"

namespace kestavo::shell {

struct TrayPicture {
  platform::TrayState state = platform::TrayState::kStopped;
  std::string tooltip;
  // What went wrong, in a sentence a printer understands; empty while all is well. A
  // balloon tells it once when it first appears.
  std::string problem;
};

// The icon's picture of `view` for the installation `installName`.
TrayPicture trayPictureOf(const web::RunView& view, const std::string& installName);

class TrayPresence {
 public:
  // `pageAddress` (with its access token) is what Open opens; empty when the page is off.
  // `openPage` opens an address in the browser (answers false when it could not).
  TrayPresence(web::OperatorRun& run, std::string installName, std::string pageAddress,
               std::function<bool(const std::string&)> openPage);

  // The icon to keep up to date, once it exists; null for none.
  void showOn(platform::TrayIcon* icon);

  // Brings the icon up to date; a new problem gets its balloon.
  void refresh();
  // A menu entry was chosen.
  void command(platform::TrayCommand command);

 private:
  void tell(const std::string& title, const std::string& text);

  web::OperatorRun& run_;
  const std::string installName_;
  const std::string pageAddress_;
  const std::function<bool(const std::string&)> openPage_;
  std::atomic<platform::TrayIcon*> icon_{nullptr};
  std::mutex mutex_;
  std::string lastProblem_;  // under mutex_
};

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_TRAY_PRESENCE_H_
