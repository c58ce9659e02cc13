// What the operator page sees of the running program and what it may ask of it. The
// program implements it so that a look never waits for the main loop (it is a copy the
// loop keeps up to date) and an action runs on the main loop, between other work, exactly
// as a button press would, or not at all when the loop stays busy; the page itself
// changes nothing.
#ifndef KESTAVO_WEB_OPERATOR_RUN_H_
#define KESTAVO_WEB_OPERATOR_RUN_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/configuration.h"
#include "log/transfer_history.h"
#include "platform/folder_clearing.h"
#include "web/zone_sets.h"

namespace kestavo::web {

struct LinkView {
  std::string id;     // "card", "serial", "ftp", "switchbox"
  std::string name;   // as the page shows it
  std::string state;  // e.g. "connected", "not connected", "not used by this format"
  std::vector<std::string> lines;  // the link's last lines of the log, oldest first
  std::string warning = {};  // what the operator should know beyond the state; empty for nothing
};

// A copy of the run state taken on the main loop.
struct RunView {
  // What the main loop is doing right now and for how long ("reading the card's readback
  // for 12 s"); empty while it waits for work.
  std::string loopActivity;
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
  // The recent transfers, oldest first, and the time of the look, to say how long ago
  // the last one went well.
  std::vector<log::TransferEvent> transfers;
  std::int64_t nowUnixSeconds = 0;
  // The ink zones of the last job that reached the console and of the last readback
  // saved; none before the first.
  std::optional<ZoneSet> sentZones;
  std::optional<ZoneSet> readbackZones;
};

enum class Action { kStart, kStop, kQuit };

// What became of an action.
enum class ActionAnswer {
  kDone,
  kBusy,    // the main loop stayed busy; the action was withdrawn and will not run
  kEnding,  // the program is ending and did not take it
};

inline constexpr char kBusyText[] = "busy, try again";

struct SaveOutcome {
  bool busy = false;  // the main loop stayed busy: nothing was looked at or saved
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
  // Each answers nothing when the program is ending and did not take the call. A view
  // never waits for the main loop; an action and a save wait a short while at most.
  virtual std::optional<RunView> view() = 0;
  virtual ActionAnswer act(Action action) = 0;
  // Applies `change` to a copy of the settings and, when nothing was refused, saves the
  // copy as the settings page's Save does; `busy` when the main loop did not take it.
  virtual std::optional<SaveOutcome> saveSettings(const SettingsChange& change) = 0;
};

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_OPERATOR_RUN_H_
