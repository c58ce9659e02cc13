// The program's run: it owns the settings, the job records, the activity log, the press
// links and the event loop, hands each component what it needs, and switches between
// the Running and Stopped states. Components never reach back into it.
#ifndef KESTAVO_SHELL_MAIN_DIALOG_H_
#define KESTAVO_SHELL_MAIN_DIALOG_H_

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "config/configuration.h"
#include "config/main_window_settings.h"
#include "config/press_connection.h"
#include "config/press_paths.h"
#include "cycle/cycle_state.h"
#include "formats/format_registry.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "links/link_state.h"
#include "links/press_link.h"
#include "log/activity_log.h"
#include "log/log_folder_upkeep.h"
#include "log/transfer_history.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/folder_clearing.h"
#include "shell/run_components.h"
#include "shell/state_observer.h"
#include "shell/working_folders.h"

namespace kestavo::shell {

// The press links that Start, Stop and Quit open and close, by press format. A missing
// link counts as one that does not connect.
struct PressLinks {
  links::PressLink* serialBoard = nullptr;
  links::PressLink* frontCard = nullptr;
  links::PressLink* backCard = nullptr;
  links::PressLink* ftp = nullptr;
};

class MainDialog {
 public:
  static constexpr int kCycleTimer = 302;
  // Asks every minute whether a new local day has begun, for the log folder's clean-up.
  static constexpr int kLogUpkeepTimer = 303;
  static constexpr std::chrono::minutes kLogUpkeepInterval{1};
  static constexpr std::chrono::milliseconds kTickerInterval{100};

  MainDialog(WorkingFolders folders, config::Configuration& configuration,
             platform::Clock& clock, StateObserver& observer);
  ~MainDialog();
  MainDialog(const MainDialog&) = delete;
  MainDialog& operator=(const MainDialog&) = delete;

  // Wiring done by whoever builds the program; all optional.
  void setPressLinks(PressLinks links) { links_ = links; }
  // One pass of the floppy-emulator cycle, run every 100 ms while that format runs; the
  // run's own cycle when none is set.
  void setDiskoraPass(std::function<void()> pass) { diskoraPass_ = std::move(pass); }

  // Dialog start: reads the settings files, opens the run's log (a new file each local
  // day), cleans the log folder (again each local day), removes what killed runs' writes
  // left in the folders it writes, and enters the Running state when AUTOSTART asks
  // for it.
  void start();
  // Runs the event loop until Quit.
  void run();

  void onStart();
  void onStop();
  // The window was closed (or the process was asked to end).
  void onClose();
  void onQuit();
  // The card link's connect message (WM_APP+1002 on the console PC): connects the cards
  // unless they are connected. Nothing in the program sends it; it is answered whenever
  // it comes.
  void onConnectCards();

  // Save settings: takes `values` into the settings and the main window's copies, starts
  // a new log file when logging is on, reads config.cfg and currentjob.cfg again and
  // writes Kestavo.cfg. Answers "Configuration saved", or why Kestavo.cfg was not
  // written (the settings are then in use all the same). Settings that the run's parts
  // took over at start (folders, link addresses) are used from the next start on. While
  // running, a change of the press format or of USE_2_CARDS is refused and nothing changes.
  std::string saveSettings(const config::Configuration& values);

  bool running() const { return running_; }

  // The folders Kestavo may empty or delete files in (config::clearableFolders): the
  // installation's tree and the folders Solvane's settings files name.
  platform::ClearingRoots clearingRoots() const;
  bool tickerRunning() const { return ticker_ != nullptr; }

  // The run state, for the components that are handed parts of it.
  const WorkingFolders& folders() const { return folders_; }
  config::Configuration& configuration() { return configuration_; }
  config::MainWindowSettings& mainWindow() { return mainWindow_; }
  config::PressPaths& pressPaths() { return pressPaths_; }
  config::PressConnection& pressConnection() { return pressConnection_; }
  log::ActivityLog& activityLog() { return log_; }
  platform::Clock& clock() { return clock_; }
  // The recent transfers of this run and the runs before it, read at start().
  const log::TransferHistory& transferHistory() const { return transfers_; }
  // The press link's state: the status file's link entry and the connection text.
  links::LinkState& linkState() { return linkState_; }
  platform::EventLoop& loop() { return loop_; }
  std::mutex& dataLock() { return dataLock_; }
  jobs::JobState& jobState() { return jobState_; }
  jobs::InkKeyJob sendJob, readbackJob, previewJob, currentKeysJob;
  cycle::CycleState cycleState;
  // The links Start opens, and the run's parts; null before start().
  const PressLinks& pressLinks() const { return links_; }
  const RunComponents* components() const { return components_.get(); }

 private:
  // "<appData>//Log//<local time>.log", the log file of a run that starts now.
  std::string newLogFileName() const;
  // The link the configured format opens at Start.
  formats::StartLink startLink() const;
  void setCycleTimer();
  void startTicker();
  void stopTicker();
  void closeLinks();
  bool openLink(links::PressLink* link);
  // Opens the serial board and shows whether it answered.
  void connectSerialBoard();
  // Opens the FTP link (checking the login) and shows whether the server took it.
  void connectFtp();
  void closeLink(links::PressLink* link);
  // Start and start-up for the card format: the front card, and the back card with
  // USE_2_CARDS "ON".
  void connectCards();
  // The stopped state without touching the links (which may be what gave up).
  void showStoppedState();

  WorkingFolders folders_;
  config::Configuration& configuration_;
  platform::Clock& clock_;
  StateObserver& observer_;
  log::ActivityLog log_;
  log::LogFolderUpkeep logUpkeep_;
  log::TransferHistory transfers_;
  links::LinkState linkState_;
  platform::EventLoop loop_;
  std::mutex dataLock_;

  config::MainWindowSettings mainWindow_;
  config::PressPaths pressPaths_;
  config::PressConnection pressConnection_;
  jobs::JobState jobState_;

  std::unique_ptr<RunComponents> components_;
  PressLinks links_;
  std::function<void()> diskoraPass_;
  std::unique_ptr<platform::PumpThread> ticker_;
  bool running_ = false;
  bool quitting_ = false;
};

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_MAIN_DIALOG_H_
