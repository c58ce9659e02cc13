// A run for the page's tests: a view that the test sets, and a record of what the page
// asked for.
#ifndef KESTAVO_WEB_FAKE_RUN_FOR_TESTS_H_
#define KESTAVO_WEB_FAKE_RUN_FOR_TESTS_H_

#include <atomic>
#include <mutex>
#include <vector>

#include "web/operator_run.h"

namespace kestavo::web {

class FakeRun : public OperatorRun {
 public:
  std::optional<RunView> view() override {
    std::lock_guard lock(mutex);
    if (ending) return std::nullopt;
    return shown;
  }
  ActionAnswer act(Action action) override {
    std::lock_guard lock(mutex);
    if (ending) return ActionAnswer::kEnding;
    if (busy) return ActionAnswer::kBusy;
    actions.push_back(action);
    return ActionAnswer::kDone;
  }
  std::optional<SaveOutcome> saveSettings(const SettingsChange& change) override {
    std::lock_guard lock(mutex);
    if (ending) return std::nullopt;
    SaveOutcome outcome;
    if (busy) {
      outcome.busy = true;
      return outcome;
    }
    config::Configuration values = shown.settings;
    outcome.refused = change(values, clearable);
    if (outcome.refused.empty()) {
      shown.settings = values;
      ++saves;
      outcome.message = "Configuration saved";
    }
    outcome.settings = values;
    return outcome;
  }

  std::mutex mutex;
  RunView shown;
  // The folders the run may empty, as the page's save check gets them.
  platform::ClearingRoots clearable{"/docs/Olvar/press7"};
  bool ending = false;
  // The main loop does not take actions in time.
  bool busy = false;
  std::vector<Action> actions;
  int saves = 0;
};

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_FAKE_RUN_FOR_TESTS_H_
