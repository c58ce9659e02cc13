// The command cycle: the cycle timer runs one pass per tick. A pass looks for Solvane's
// command files and for files the press console left, handles at most one command and
// returns. The steps run in a fixed order of precedence; the first that acts ends the
// pass.
//
// An idle pass lists each folder it needs once and reads no file, so that a press folder
// full of old console files costs one directory listing per tick.
#ifndef KESTAVO_CYCLE_COMMAND_CYCLE_H_
#define KESTAVO_CYCLE_COMMAND_CYCLE_H_

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "config/configuration.h"
#include "cycle/command_files.h"
#include "cycle/cycle_collaborators.h"
#include "cycle/cycle_folders.h"
#include "cycle/cycle_state.h"
#include "cycle/delivery_retry.h"
#include "cycle/job_intake.h"
#include "cycle/newest_press_file.h"
#include "cycle/press_file_places.h"
#include "cycle/press_file_settle.h"
#include "formats/format_registry.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"

namespace kestavo::cycle {

// What the cycle works on, owned by the main window.
struct CycleContext {
  const config::Configuration& configuration;
  CycleFolders folders;
  PressFilePlaces places;
  jobs::JobState& jobState;
  CycleState& state;
  jobs::InkKeyJob& sendJob;
  jobs::InkKeyJob& readbackJob;
  log::ActivityLog& log;
  platform::Clock& clock;
  // Held while the press's receive program runs; may be null.
  std::mutex* dataLock = nullptr;
  // The job name the sibling system's job database knows; may be empty.
  std::function<std::string()> jobNameQuery;
  // Shared with the send, so that both take the newest press file from one place; when
  // null the cycle keeps its own.
  NewestPressFile* pressFiles = nullptr;
};

class CommandCycle {
 public:
  CommandCycle(CycleContext context, CycleCollaborators collaborators,
               platform::FileSystem& files = platform::realFileSystem());

  // One tick of the cycle timer. `argument` is the timer's id, which the pass does not
  // need.
  void runPass(int argument);
  // The link to the press answers again after it failed: a job kept because it could not
  // be delivered goes out on the next pass, not after the rest of its retry pause.
  void pressLinkBack() { intake_.retryNow(); }

 private:
  // The descriptor of the configured format, looked up on each use: the settings may
  // change it between passes.
  const formats::FormatDescriptor& format() const;
  bool formatTakes(formats::CycleStep step) const;
  // The extension of the console files a synchronize step looks for, by the same rule as
  // the newest-press-file lookup.
  std::string readbackExtension() const;

  // A command is copied to its log name before it is handled and removed only once its
  // work is done, so that a command cut short (the program killed, the machine off) is
  // still there at the next start.
  //
  // Copies a command to its log name, making a missing log folder again; false when the
  // copy cannot be made: then the command stays where it is and must not be handled
  // now. The failure is told once (log, standard error, status file) until a copy
  // succeeds.
  bool copyToLog(Command command, const std::string& path);
  // A command file that is refused unread (refuseUnreadableCommand): answers true once
  // it is told, the file moved to `copy` or left where it is.
  bool refused(const std::string& path, const std::string& copy, int copyError);
  bool copyCommandToLog(Command command, const std::string& folder);
  // Removes a handled command; logs "<name> not deleted:<code>" and answers false on
  // failure (the command is then found and handled again on the next tick).
  bool deleteCommand(Command command, const std::string& path);
  bool removeHandled(Command command, const std::string& folder);
  // A command whose handler this build lacks: its log copy is kept, a line names the
  // copy and what is missing, and the command is removed.
  void setAside(Command command, const std::string& folder, std::string_view missing);
  std::string commandPath(const std::string& folder, Command command) const;
  bool hasCommand(const std::string& folder, Command command);

  // Reads the press file back; the time marks move only once its ink-key file is written.
  SaveOutcome save(const platform::FileInfo& pressFile, CycleState::Moment changeSeenAt);
  // The file is done with: a later readback is a later change, and a change seen within
  // the sync delay of `changeSeenAt` is the console's echo.
  void taken(const platform::FileInfo& pressFile, CycleState::Moment changeSeenAt);
  std::chrono::seconds settleTime() const;
  // The newest file `find` answers, once it is whole: looked at again, up to a few settle
  // times, while the console still writes it. For the steps that must read within the
  // pass (the switch box is on only now). `stillWritten` when it never settled: the
  // command then stays for the next pass.
  struct WholeFile {
    std::optional<platform::FileInfo> file;
    bool stillWritten = false;
  };
  WholeFile wholeFileWithinPass(const std::function<std::optional<platform::FileInfo>()>& find);
  // A readback whose ink-key file could not be written is written again, with the pause
  // that growing failures earn.
  void writeKeptReadback();
  // Steps that answer a synchronize command through the screen-control program.
  void answerByScreenControl(const std::string& commandFolder);
  JobOutcome sendJob(const std::string& jobFile, JobAttempt attempt);
  // Hands the job command `command` in `folder` to `handle` once the job intake takes
  // it, and settles what became of it. Answers whether a job was handled (the pass
  // ends); a job still settling, or one done with but not removable, is passed over.
  using JobHandler = std::function<JobOutcome(const std::string& path, JobAttempt attempt)>;
  bool handleJob(Command command, const std::string& folder, const JobHandler& handle);
  void wait(int seconds);
  // Logged once per missing piece, not on every tick.
  void unavailable(std::string_view what);

  // The steps, in their order of precedence; each answers whether the pass ends.
  bool kbaPerforma();
  bool gmi();
  bool kbaXml();
  void cardScan();
  bool harris();
  bool imer();
  bool epgRequest();
  bool komoriPq0();
  bool perrettaRequest();
  bool cardCommands();
  bool serialBoard();
  bool jobCommands();
  bool ftpOrCardOnly();
  bool synchronizeCommand();
  // Whether the press left a readback file at all, and whether this pass took it.
  enum class PressFile { kNone, kNotTaken, kTaken };
  PressFile pressFileArrived();
  void directReadback();

  CycleContext context_;
  CycleCollaborators links_;
  platform::FileSystem& files_;
  PassListings listings_;
  JobIntake intake_;
  std::unique_ptr<NewestPressFile> ownPressFiles_;
  NewestPressFile* pressFiles_;
  // Whether a press file is whole before it is read.
  PressFileSettle settle_;
  // A press file that gave no readback: not read again until it changes.
  std::optional<platform::FileInfo> unreadFile_;
  // A press file read whole whose ink-key file waits to be written, and when its change
  // was first seen.
  struct KeptReadback {
    platform::FileInfo file;
    CycleState::Moment changeSeenAt;
  };
  std::optional<KeptReadback> keptReadback_;
  DeliveryRetry inkKeysRetry_;
  // The log copy of the command being handled.
  std::string commandCopy_;
  // The synchronize command on hand was kept once after an incomplete card readback.
  bool synchronizeRetried_ = false;
  // The copy failure last told, so that it is told once.
  std::string toldCopyFailure_;
  std::set<std::string, std::less<>> toldUnavailable_;
  // Whether "scan.xml" was in the scan folder on the previous pass, for the steps that
  // react only when it appears.
  bool scanWasPresent_ = false;
  // A synchronize command was there while a job took the pass.
  bool synchronizeWaited_ = false;
  bool scanAppeared_ = false;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_COMMAND_CYCLE_H_
