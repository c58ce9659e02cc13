// The operator page of a run: the program's side of it. A look at the run state reads a
// copy that the main loop refreshes after every handler it runs, so the pages answer at
// once even while the loop is held for many seconds (a card readback, the switch box's
// settling wait, a stalled FTP server), and say what holds it. Every action runs on the
// main loop, as a button press would, so the page never races the cycle or the links;
// when the loop does not take it within a short while it is withdrawn and the page
// says "busy, try again".
#ifndef KESTAVO_SHELL_OPERATOR_PAGE_H_
#define KESTAVO_SHELL_OPERATOR_PAGE_H_

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/main_dialog.h"
#include "shell/state_observer.h"
#include "web/handlers.h"
#include "web/operator_run.h"
#include "web/operator_server.h"

namespace kestavo::shell {

// How many lines of each link the links page shows.
inline constexpr std::size_t kLinkLinesShown = 20;
// The longest an action of the page waits for a busy main loop.
inline constexpr std::chrono::milliseconds kActionWait{2000};

// "reading the card's readback for 12 s": what the loop does (in the handler's own words
// when it gave some, else the handler's name) and for how long; empty while it waits.
std::string loopActivityText(const std::optional<platform::EventLoop::Activity>& activity,
                             std::chrono::steady_clock::time_point now);

class OperatorRunOfDialog : public web::OperatorRun {
 public:
  // Takes the first copy of the run state (on the loop, when it runs) and from then on
  // refreshes it after every handler of the loop.
  OperatorRunOfDialog(MainDialog& dialog, const RememberingObserver& shown,
                      std::chrono::milliseconds actionWait = kActionWait);
  ~OperatorRunOfDialog() override;

  std::optional<web::RunView> view() override;
  web::ActionAnswer act(web::Action action) override;
  std::optional<web::SaveOutcome> saveSettings(const web::SettingsChange& change) override;

  // From now on every call answers nothing at once, and one that waits for the loop
  // gives up: the page's end, called on the loop thread, then cannot wait for a request
  // that waits for the loop.
  void end();

 private:
  // The parts of the run state that only the loop thread may read.
  web::RunView viewOnLoop() const;
  // Takes a new copy of them; on the loop thread.
  void refresh();
  // Says in the log, once per record, what in a record the pictures cannot draw as it is.
  void logOddRecords(const web::RunView& view);

  MainDialog& dialog_;
  const RememberingObserver& shown_;
  std::chrono::milliseconds actionWait_;
  std::atomic<bool> ended_{false};
  mutable std::mutex copyMutex_;
  web::RunView copy_;
  // The times of the records whose oddities the log has been told; on the loop thread.
  std::string sentNotedAt_;
  std::string readbackNotedAt_;
};

// The page while it serves: made by start(), ended when destroyed.
class OperatorPage {
 public:
  // With OPERATOR_PAGE_PORT not 0: makes the access token, writes the page's address with
  // it to the data folder (owner only), binds 127.0.0.1:port and prints "operator page: http://127.0.0.1:<port>/
  // t/<token>/" once on `out` (null: nowhere). Null when the page is off or cannot be
  // served (said in the log and on `messages`). `run` outlives the page.
  static std::unique_ptr<OperatorPage> start(MainDialog& dialog, OperatorRunOfDialog& run,
                                             std::FILE* out, std::FILE* messages);

  // Ends serving within moments whatever the clients do, also on the loop thread; ends
  // `run` first, so that no request waits for the loop.
  ~OperatorPage();

  // "http://127.0.0.1:<port>/t/<token>/": what opens the page.
  const std::string& address() const { return address_; }

 private:
  OperatorPage(OperatorRunOfDialog& run, std::string token, int port);

  OperatorRunOfDialog& run_;
  std::string address_;
  web::OperatorHandlers handlers_;
  web::OperatorServer server_;
};

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_OPERATOR_PAGE_H_
