// What the operator page sees of the running program and what it may ask of it. The
// program implements it so that every call runs on its main loop, between other work,
// exactly as a button press would; the page itself changes nothing.
#ifndef KESTAVO_WEB_OPERATOR_RUN_H_
#define KESTAVO_WEB_OPERATOR_RUN_H_

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/configuration.h"
#include "platform/folder_clearing.h"

namespace kestavo::web {

struct LinkView {
  std::string id;     // "card", "serial", "ftp", "switchbox"
  std::string name;   // as the page shows it
  std::string state;  // e.g. "connected", "not connected", "not used by this format"
  std::vector<std::string> lines;  // the link's last lines of the log, oldest first
};

// A copy of the run state taken on the main loop.
struct RunView {
  bool running = false;
  bool timerOn = false;
  std::string format;
  std::string connection;
  std::vector<std::pair<std::string, std::string>> statusEntries;
  std::string statusFile;
  std::string lastJob;
  std::string lastJobAt;
  std::string lastJobRefusal;  // why the press refused the last job; empty when it was sent
  std::string lastReadback;
  std::string lastReadbackAt;
  std::string logFile;
  std::vector<std::string> logTail;
  std::vector<LinkView> links;
  config::Configuration settings;
};

enum class Action { kStart, kStop, kQuit };

struct SaveOutcome {
  std::vector<std::string> refused;  // empty when the values were taken
  std::string message;               // "Configuration saved", or why not
  config::Configuration settings;    // the settings after the attempt
};

// Changes a copy of the current settings, given the folders the run may empty
// (config::clearableFolders); answers the values it refused.
using SettingsChange = std::function<std::vector<std::string>(
    config::Configuration&, const platform::ClearingRoots& clearable)>;

class OperatorRun {
 public:
  virtual ~OperatorRun() = default;
  // Each answers nothing (false) when the program is ending and did not take the call.
  virtual std::optional<RunView> view() = 0;
  virtual bool act(Action action) = 0;
  // Applies `change` to a copy of the settings and, when nothing was refused, saves the
  // copy as the settings page's Save does.
  virtual std::optional<SaveOutcome> saveSettings(const SettingsChange& change) = 0;
};

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_OPERATOR_RUN_H_
