/*
 * Turns the operator run's shared view into the tray icon's picture and balloons, and turns menu
 * choices into the same actions the operator page posts. trayPictureOf depends only on one
 * RunView; TrayPresence calls it on each refresh, shows the result, and remembers the last problem
 * under its mutex so that a balloon appears only when the problem text changes. The icon pointer
 * is set by showOn and read once per call, so refresh and tell do nothing until an icon exists.
 */
#include "shell/tray_presence.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kestavo::shell {

namespace {

// Case-insensitive equality for ASCII letters; the four-iterator std::equal answers false when the
// lengths differ. Each char goes through unsigned char so that tolower never sees a negative
// value.
bool sameText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The value of the first entry whose key matches exactly, case included; a missing entry and an
// empty one both give empty.
std::string entryOf(const web::RunView& view, std::string_view name) {
  for (const auto& [key, value] : view.statusEntries) {
    if (key == name) return value;
  }
  return {};
}

// The link texts that say a link the press format needs is not there.
bool linkLost(std::string_view connection) {
  return sameText(connection, "Not connected") || sameText(connection, "Connection failed");
}

}  // namespace

TrayPicture trayPictureOf(const web::RunView& view, const std::string& installName) {
  TrayPicture picture;
  const std::string transfer = entryOf(view, "Transfer");
  if (view.running) {
    // A failed transfer outranks a lost link, so while both hold the problem text stays the
    // transfer one and no new balloon is raised.
    if (sameText(transfer, "not transfered")) {
      const std::string error = entryOf(view, "Error");
      picture.problem = "The last job did not reach the press (not transfered" +
                        (error.empty() ? std::string() : ": " + error) + ").";
    } else if (linkLost(view.connection)) {
      picture.problem = "The link to the press is lost: " + view.connection + ".";
    }
  }
  picture.state = !view.running              ? platform::TrayState::kStopped
                  : !picture.problem.empty() ? platform::TrayState::kFault
                                             : platform::TrayState::kRunning;
  picture.tooltip = "Kestavo " + installName + ": " + (view.running ? "Running" : "Stopped");
  if (!transfer.empty()) picture.tooltip += "\nlast transfer: " + transfer;
  // Left out when it says the same as the transfer entry, ignoring case: "not connected" beside
  // "Not connected" appears once.
  if (!view.connection.empty() && !sameText(view.connection, transfer)) {
    picture.tooltip += "\n" + view.connection;
  }
  return picture;
}

TrayPresence::TrayPresence(web::OperatorRun& run, std::string installName,
                           std::string pageAddress,
                           std::function<bool(const std::string&)> openPage)
    : run_(run),
      installName_(std::move(installName)),
      pageAddress_(std::move(pageAddress)),
      openPage_(std::move(openPage)) {}

void TrayPresence::showOn(platform::TrayIcon* icon) {
  icon_ = icon;
  refresh();
}

void TrayPresence::refresh() {
  // The atomic is read once, so one call uses one icon even if showOn runs meanwhile.
  platform::TrayIcon* icon = icon_;
  if (icon == nullptr) return;
  const std::optional<web::RunView> view = run_.view();
  if (!view) return;  // the program is ending
  const TrayPicture picture = trayPictureOf(*view, installName_);
  icon->show(picture.state, picture.tooltip);
  bool news = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    news = !picture.problem.empty() && picture.problem != lastProblem_;
    // Stored even when empty: once the problem clears, the same problem coming back counts as news
    // again.
    lastProblem_ = picture.problem;
  }
  if (news) icon->notify("Kestavo " + installName_, picture.problem);
}

void TrayPresence::tell(const std::string& title, const std::string& text) {
  platform::TrayIcon* icon = icon_;
  if (icon != nullptr) icon->notify(title, text);
}

void TrayPresence::command(platform::TrayCommand command) {
  web::Action action;
  switch (command) {
    case platform::TrayCommand::kOpenPage:
      if (pageAddress_.empty()) {
        tell("Kestavo " + installName_,
             "The operator page is off: set OPERATOR_PAGE_PORT in Kestavo.cfg to use it.");
      } else if (!openPage_(pageAddress_)) {
        tell("Kestavo " + installName_, "No browser opened the operator page.");
      }
      return;
    case platform::TrayCommand::kStart:
      action = web::Action::kStart;
      break;
    case platform::TrayCommand::kStop:
      action = web::Action::kStop;
      break;
    case platform::TrayCommand::kQuit:
      action = web::Action::kQuit;
      break;
    // Any other command does nothing.
    default:
      return;
  }
  // A busy answer leaves the icon as it was; only an action that was taken is followed by a
  // refresh.
  if (run_.act(action) == web::ActionAnswer::kBusy) {
    tell("Kestavo " + installName_, web::kBusyText);
    return;
  }
  refresh();
}

}  // namespace kestavo::shell
