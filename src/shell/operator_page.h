// The operator page of a run: the program's side of it. Every look at the run state and
// every action the page asks for runs on the main loop through its blocking send, as a
// button press would, so the page never races the cycle or the links.
#ifndef KESTAVO_SHELL_OPERATOR_PAGE_H_
#define KESTAVO_SHELL_OPERATOR_PAGE_H_

#include <atomic>
#include <cstdio>
#include <memory>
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

class OperatorRunOfDialog : public web::OperatorRun {
 public:
  OperatorRunOfDialog(MainDialog& dialog, const RememberingObserver& shown)
      : dialog_(dialog), shown_(shown) {}

  std::optional<web::RunView> view() override;
  bool act(web::Action action) override;
  std::optional<web::SaveOutcome> saveSettings(const web::SettingsChange& change) override;

  // The copy of the run state; only on the loop thread.
  web::RunView viewOnLoop() const;

  // From now on every call answers nothing at once, and one that waits for the loop
  // gives up: the page's end, called on the loop thread, then cannot wait for a request
  // that waits for the loop.
  void end();

 private:
  MainDialog& dialog_;
  const RememberingObserver& shown_;
  std::atomic<bool> ended_{false};
};

// The page while it serves: made by start(), ended when destroyed.
class OperatorPage {
 public:
  // With OPERATOR_PAGE_PORT not 0: makes the access token, writes it to the data folder
  // (owner only), binds 127.0.0.1:port and prints "operator page: http://127.0.0.1:<port>/
  // ?token=<token>" once on `out`. Null when the page is off or cannot be served (said
  // in the log and on `messages`).
  static std::unique_ptr<OperatorPage> start(MainDialog& dialog, const RememberingObserver& shown,
                                             std::FILE* out, std::FILE* messages);

  // Ends serving within moments whatever the clients do, also on the loop thread.
  ~OperatorPage();

 private:
  OperatorPage(MainDialog& dialog, const RememberingObserver& shown, std::string token, int port);

  OperatorRunOfDialog run_;
  web::OperatorHandlers handlers_;
  web::OperatorServer server_;
};

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_OPERATOR_PAGE_H_
