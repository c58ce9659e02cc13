// Saving data from press: the console's file is read with the reader of the configured
// format and the values go to Solvane as "inkkeys.xml"; a scan waiting for those values
// is handed over with them.
#ifndef KESTAVO_CYCLE_PRESS_SAVER_H_
#define KESTAVO_CYCLE_PRESS_SAVER_H_

#include <mutex>
#include <string>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "cycle/cycle_collaborators.h"
#include "cycle/cycle_folders.h"
#include "cycle/cycle_state.h"
#include "jobs/current_job_reader.h"
#include "jobs/inkkey_job.h"
#include "jobs/inkkey_writer.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "log/transfer_history.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace kestavo::cycle {

// Everything a save touches, owned by the main window.
struct PressSaverContext {
  log::ActivityLog& log;
  platform::Clock& clock;
  const config::Configuration& configuration;
  const config::PressPaths& pressPaths;
  const jobs::JobState& state;
  jobs::InkKeyJob& readbackJob;
  jobs::CurrentJobReader& reader;
  jobs::InkKeyWriter& inkKeyWriter;
  CycleState& cycleState;
  CycleFolders folders;
  // Solvane's current job, whose preview is refreshed before reading.
  std::string currentJobPath;
  // The console format of a "Diskora v2" image ("COL", "GRO", ...).
  std::string diskoraSubFormat;
  // Guards the job records while they are refreshed, filled and written.
  std::mutex& dataLock;
  // Handed to the readers that map the console's units onto the job; may be null.
  const jobs::InkKeyJob* sendJob = nullptr;
  const jobs::InkKeyJob* previewJob = nullptr;
  // Every file it reads, writes, moves or deletes goes through here.
  platform::FileSystem* files = &platform::realFileSystem();
  // Where a press file that gave no readback is recorded for the operator; may be null.
  // A saved readback is recorded by the ink-key writer.
  log::TransferHistory* transfers = nullptr;
};

class PressSaver {
 public:
  explicit PressSaver(PressSaverContext context);

  // Reads the console's file `pressFile` into readbackJob and writes "inkkeys.xml" into
  // the readback folder. Takes dataLock itself: callers must not hold it. Only once the
  // ink-key file is written is a waiting scan handed over and, from a separate readback
  // folder, the press file removed.
  //
  // A readback that holds fewer units than the preview of Solvane's current job has
  // colours is not published, whatever the format: it is a console file cut short.
  SaveOutcome saveFromPress(const std::string& pressFile);

 private:
  SaveOutcome readAndWriteInkKeys(const std::string& pressFile);
  void handOverScan();
  void removeReadPressFile(const std::string& pressFile);
  void recordFailure(const std::string& pressFile, std::string reason);

  PressSaverContext context_;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_PRESS_SAVER_H_
