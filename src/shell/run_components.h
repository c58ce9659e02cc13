// The working parts of a run, built once the settings are known: the job reader, the
// ink-key writer, sending, saving and the command cycle, connected to each other and to
// the run state that the main dialog owns.
#ifndef KESTAVO_SHELL_RUN_COMPONENTS_H_
#define KESTAVO_SHELL_RUN_COMPONENTS_H_

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "config/configuration.h"
#include "config/main_window_settings.h"
#include "config/press_connection.h"
#include "config/press_paths.h"
#include "cycle/command_cycle.h"
#include "cycle/cycle_folders.h"
#include "cycle/diskora_cycle.h"
#include "cycle/cycle_state.h"
#include "cycle/job_sender.h"
#include "cycle/newest_press_file.h"
#include "cycle/perretta_file_watch.h"
#include "cycle/press_saver.h"
#include "formats/conversion_context.h"
#include "jobs/current_job_reader.h"
#include "jobs/inkkey_job.h"
#include "jobs/inkkey_writer.h"
#include "jobs/job_name_query.h"
#include "jobs/job_state.h"
#include "links/card_link.h"
#include "links/diskora_link.h"
#include "links/ftp_link.h"
#include "links/link_state.h"
#include "links/serial_board_link.h"
#include "links/switch_box.h"
#include "log/activity_log.h"
#include "log/transfer_history.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/folder_clearing.h"
#include "shell/state_observer.h"
#include "shell/working_folders.h"

namespace kestavo::shell {

// What the run components are built from; all owned by the main dialog.
struct RunState {
  const WorkingFolders& folders;
  config::Configuration& configuration;
  // The main window's own copies of the settings: the FTP server is reached with these.
  const config::MainWindowSettings& mainWindow;
  const config::PressPaths& pressPaths;
  const config::PressConnection& pressConnection;
  jobs::JobState& jobState;
  jobs::InkKeyJob& sendJob;
  jobs::InkKeyJob& readbackJob;
  jobs::InkKeyJob& previewJob;
  jobs::InkKeyJob& currentKeysJob;
  cycle::CycleState& cycleState;
  log::ActivityLog& log;
  platform::Clock& clock;
  std::mutex& dataLock;
  // Where a send may empty folders (the preset folder, Temp).
  platform::ClearingRoots clearingRoots;
  StateObserver& observer;
  // The press link's state, which the links report to.
  links::LinkState& linkState;
  // Paces the card link's pumps and its retries; null runs the card link without them.
  platform::EventLoop* loop = nullptr;
  // Where sends and readbacks are recorded for the operator page; null records nothing.
  log::TransferHistory* transfers = nullptr;
};

class RunComponents {
 public:
  explicit RunComponents(RunState state);
  ~RunComponents();
  RunComponents(const RunComponents&) = delete;
  RunComponents& operator=(const RunComponents&) = delete;

  // One tick of the cycle timer: the watch on a press file that the console rewrites in
  // place, then one pass of the command cycle.
  void runCyclePass(int timerId);
  // One pass of the floppy-emulator cycle.
  void runDiskoraPass();

  // The serial board, which Start, Stop and Quit open and close.
  links::SerialBoardLink& serialBoard() { return *serialBoard_; }
  // The console cards, which Start, Stop and Quit open and close one by one.
  links::CardLink& cardLink() { return *cardLink_; }
  links::PressLink& frontCard();
  links::PressLink& backCard();
  // The FTP server, which Start, Stop and Quit open and close.
  links::FtpLink& ftp() { return *ftp_; }

  // The writer of the ink-key files, which remembers the last one saved.
  const jobs::InkKeyWriter& inkKeyWriter() const { return *inkKeyWriter_; }
  // The switch box; without its library where none was loaded.
  const links::SwitchBoxLink* switchBox() const { return switchBox_.get(); }

  // Where the configured format's transfers go through the switch box and
  // SWITCHBOX_CONTROL is on: loads the box's library from the installation folder, says
  // in the log whether it loaded ("sb_if t" / "sb_if f"), and when it did, starts the
  // box's initialisation, waits two seconds and switches relay f off.
  void startSwitchBox();
  // The settings were saved: parts that keep a copy of them, away from the main loop's
  // thread, take the new values.
  void settingsSaved();

 private:
  class Adapters;
  class CardConnection;

  std::string queryJobName();
  // A conversion of the run's send job and preview, writing into `outputFolder`.
  formats::ConversionContext conversionInto(const std::string& outputFolder) const;

  RunState state_;
  // What the log has been told about the job database, across the run's queries.
  jobs::JobDatabaseReport jobDatabaseReport_;
  jobs::SolvaneJobFiles solvaneFiles_;
  // The run's folders, as the cycle and the conversions see them.
  cycle::CycleFolders folders_;
  std::unique_ptr<jobs::CurrentJobReader> reader_;
  std::unique_ptr<jobs::InkKeyWriter> inkKeyWriter_;
  std::unique_ptr<cycle::NewestPressFile> pressFiles_;
  std::unique_ptr<links::SerialBoardLink> serialBoard_;
  std::unique_ptr<links::CardLink> cardLink_;
  std::unique_ptr<CardConnection> frontCard_;
  std::unique_ptr<CardConnection> backCard_;
  std::unique_ptr<links::FtpLink> ftp_;
  std::unique_ptr<links::SwitchBoxLink> switchBox_;
  std::unique_ptr<cycle::JobSender> sender_;
  std::unique_ptr<cycle::PressSaver> saver_;
  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<cycle::PerrettaFileWatch> perrettaWatch_;
  std::unique_ptr<cycle::CommandCycle> cycle_;
  std::unique_ptr<links::DiskoraLink> diskora_;
  std::unique_ptr<cycle::DiskoraCycle> diskoraCycle_;
};

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_RUN_COMPONENTS_H_
