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
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "config/configuration.h"
#include "cycle/command_files.h"
#include "cycle/cycle_collaborators.h"
#include "cycle/cycle_folders.h"
#include "cycle/cycle_state.h"
#include "cycle/job_intake.h"
#include "cycle/newest_file_watch.h"
#include "cycle/press_file_places.h"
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
};

class CommandCycle {
 public:
  CommandCycle(CycleContext context, CycleCollaborators collaborators,
               CommandFileSystem& files = CommandFileSystem::real());

  // One tick of the cycle timer. `argument` is the timer's id, which the pass does not
  // need.
  void runPass(int argument);

 private:
  bool formatIs(std::string_view name) const;
  std::string extension() const;

  // Copies a command to its log name; false (logged) when the copy could not be made,
  // in which case the command must stay where it is.
  bool copyToLog(Command command, const std::string& path);
  // Deletes a command; logs "<name> not deleted:<code>" and answers false on failure.
  bool deleteCommand(Command command, const std::string& path);
  // Copy, then delete. False when the copy failed: the command is left for the next
  // tick and must not be handled now.
  bool takeCommand(Command command, const std::string& folder);
  std::string commandPath(const std::string& folder, Command command) const;
  bool hasCommand(const std::string& folder, Command command);

  void save(const std::string& pressFile);
  void requestScreenSynchronize();
  JobOutcome sendJob(const std::string& jobFile, JobAttempt attempt);
  // Hands the job command `command` in `folder` to `handle` once the job intake takes
  // it, and settles what became of it. Answers whether a job was handled (the pass
  // ends); a job still settling, or one done with but not removable, is passed over.
  using JobHandler = std::function<JobOutcome(const std::string& path, JobAttempt attempt)>;
  bool handleJob(Command command, const std::string& folder, const JobHandler& handle);
  void wait(int seconds);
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
  // Answers whether a press file was taken over.
  bool pressFileArrived();
  void directReadback();

  // The newest press readback file in the format's own place.
  std::optional<platform::FileInfo> newestPressFile();
  std::string muellerMartiniJobName();

  CycleContext context_;
  CycleCollaborators links_;
  CommandFileSystem& files_;
  PassListings listings_;
  JobIntake intake_;
  NewestFileWatch pressFiles_;
  // Whether "scan.xml" was in the scan folder on the previous pass, for the steps that
  // react only when it appears.
  bool scanWasPresent_ = false;
  bool scanAppeared_ = false;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_COMMAND_CYCLE_H_
