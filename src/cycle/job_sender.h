// Sending the job that the command cycle picked up: read it, check it against the press,
// turn it into the console's format and deliver it, then remember when it was sent so
// that the console's echo of the job is not taken for a readback.
//
// The job file leaves its folder only once its work is done: when the console file has
// been written whole or the link took the job, or when the job has been judged and given
// up. A job that was not delivered stays for the next attempt.
#ifndef KESTAVO_CYCLE_JOB_SENDER_H_
#define KESTAVO_CYCLE_JOB_SENDER_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "cycle/cycle_collaborators.h"
#include "cycle/cycle_folders.h"
#include "cycle/cycle_state.h"
#include "cycle/newest_press_file.h"
#include "cycle/press_deliveries.h"
#include "formats/format_registry.h"
#include "jobs/current_job_reader.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "jobs/preset_folder_snapshot.h"
#include "log/activity_log.h"
#include "log/transfer_history.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/folder_clearing.h"

namespace kestavo::cycle {

// Everything a send touches, owned by the main window.
struct JobSenderContext {
  log::ActivityLog& log;
  platform::Clock& clock;
  const config::Configuration& configuration;
  const config::PressPaths& pressPaths;
  jobs::JobState& state;
  jobs::InkKeyJob& sendJob;
  jobs::CurrentJobReader& reader;
  CycleState& cycleState;
  CycleFolders folders;
  // Solvane's current job, whose preview is refreshed before converting.
  std::string currentJobPath;
  // The job name Solvane's job database knows; empty function or answer for none.
  std::function<std::string()> jobNameQuery;
  PressDeliveries deliveries;
  // The console format of a "Diskora v2" image ("COL", "GRO", ...).
  std::string diskoraSubFormat;
  // Where the send may empty folders (the preset folder, Temp).
  platform::ClearingRoots clearingRoots;
  // Shared with the command cycle: the newest press file a send remembers as seen must
  // be the one the cycle compares it with. When null the send keeps its own, with the
  // places the settings give without a press connection file.
  NewestPressFile* pressFiles = nullptr;
  // Every file it reads, writes, moves or deletes goes through here.
  platform::FileSystem* files = &platform::realFileSystem();
  // Where each send's result is recorded for the operator; may be null.
  log::TransferHistory* transfers = nullptr;
};

class JobSender {
 public:
  explicit JobSender(JobSenderContext context);

  // Sends the job command at `jobFile` (job.xml, job_f.xml, job_b.xml or newinkkeys.xml)
  // and says what became of it (JobOutcome). A job that the press cannot take (more
  // press units than job units, no job name) is given up and removed.
  JobOutcome sendJobToPress(const std::string& jobFile, JobAttempt attempt = {});

 private:
  // Answers whether the FTP server took the job; true where no FTP server is used.
  bool putJobOnFtpServer(const formats::FormatDescriptor& format, const std::string& jobFile);
  bool unitsFitThePress();
  // Tells Solvane (the status file) and the operator (the last transfer) why the job
  // was not sent.
  void reportRefused(const std::string& why);
  // Remembers the job just handled as the operator's last transfer.
  void rememberLastJob(std::string refusal);
  bool settleJobName();
  // Answers whether the job reached the console: its file written, or its link took it.
  bool dispatch(const formats::FormatDescriptor& format);
  bool sendToCards();
  bool sendToSerialBoard();
  bool writeConsoleFile(const std::string& outputFolder);
  void reportSent();
  void reportNotDelivered(const std::string& jobFile);
  // Answers the newest press file after the send: for a console file, the one it wrote.
  std::optional<platform::FileInfo> rememberSendTimes(bool dispatched);
  // Records the send's result for the operator page's list of transfers.
  void recordTransfer(std::string result, std::string reason, std::string file = {});
  // Removes the job file, and for a "job.xml" the other files the preset folder held
  // when the job was read; a file rewritten since then is a new one and stays.
  void removeJob(const std::string& jobFile);

  JobSenderContext context_;
  std::unique_ptr<NewestPressFile> ownPressFiles_;
  NewestPressFile* pressFiles_;
  bool jobCommand_ = false;
  // The job file and the preset folder's files as they were when the job was read.
  std::optional<platform::FileInfo> jobBefore_;
  std::optional<jobs::PresetFolderSnapshot> presetFiles_;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_JOB_SENDER_H_
