// Sending the job that the command cycle picked up: read it, check it against the press,
// turn it into the console's format and deliver it, then remember when it was sent so
// that the console's echo of the job is not taken for a readback.
#ifndef KESTAVO_CYCLE_JOB_SENDER_H_
#define KESTAVO_CYCLE_JOB_SENDER_H_

#include <functional>
#include <string>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "cycle/cycle_folders.h"
#include "cycle/cycle_state.h"
#include "cycle/press_deliveries.h"
#include "cycle/send_routes.h"
#include "jobs/current_job_reader.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"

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
};

class JobSender {
 public:
  explicit JobSender(JobSenderContext context);

  // Sends the job command at `jobFile` (job.xml, job_f.xml, job_b.xml or newinkkeys.xml).
  // False when the job was abandoned because the press has more units than the job;
  // true otherwise, whether or not the console took it (the status file says that).
  bool sendJobToPress(const std::string& jobFile);

 private:
  void putJobOnFtpServer(const std::string& jobFile);
  void readAndRemoveJob(const std::string& jobFile);
  bool unitsFitThePress();
  bool settleJobName();
  // Answers whether the hand-over succeeded in a way that counts for the status.
  bool dispatch(const SendRoute& route);
  void sendToCards();
  bool sendToSerialBoard();
  bool writeConsoleFile(const std::string& outputFolder);
  void reportSent();
  void rememberSendTimes(bool dispatched);

  JobSenderContext context_;
  bool jobCommand_ = false;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_JOB_SENDER_H_
