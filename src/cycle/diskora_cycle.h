// The cycle of the floppy-emulator format: a ticker runs one pass every 100 ms on the
// main loop, and the ordinary command cycle stands aside for this format.
//
// A pass:
//  1. "synchronize.xml" in the command folder: copied to the log folder, deleted, "\rcv"
//     emptied, and the emulator saves the emulated floppy into "\rcv"; a clean exit
//     means a readback is expected. Emptying first means that only what this save
//     brought is read back: a save that brings nothing must not hand Solvane the
//     previous readback again.
//  2. While a readback is expected: the newest "\rcv\*.<file type>" is read back with
//     the reader of the console file type and goes to Solvane as "inkkeys.xml". A pass
//     that finds none saves nothing and the readback stays expected: each of the next
//     passes (the ticker's 100 ms apart) looks once more, six looks in all. The looks
//     are spread over passes rather than slept through within one, so the main loop is
//     not held and the jobs of steps 3 and 4 are not kept waiting.
//  3. "newinkkeys.xml" in the to-press folder, then
//  4. "job.xml" in the preset folder: each copied to the log folder and sent with
//     diskoraSend, new ink keys first.
//
// diskoraSend reads the job, writes the console file of the configured file type into
// the emptied "\send" folder and has the emulator load it. The job leaves its folder only
// once the emulator has taken it (or transfers are off, or it could not be read): a load
// that fails keeps it, and it is tried again with the retry pacing of every other link
// (DeliveryRetry), and at the next start.
#ifndef KESTAVO_CYCLE_DISKORA_CYCLE_H_
#define KESTAVO_CYCLE_DISKORA_CYCLE_H_

#include <chrono>
#include <optional>
#include <string>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "cycle/command_files.h"
#include "cycle/cycle_collaborators.h"
#include "cycle/cycle_folders.h"
#include "cycle/cycle_state.h"
#include "cycle/job_intake.h"
#include "jobs/current_job_reader.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "jobs/preset_folder_snapshot.h"
#include "links/diskora_link.h"
#include "log/activity_log.h"
#include "log/transfer_history.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folder_clearing.h"

namespace kestavo::cycle {

struct DiskoraCycleContext {
  const config::Configuration& configuration;
  const config::PressPaths& pressPaths;
  jobs::JobState& jobState;
  jobs::InkKeyJob& sendJob;
  jobs::CurrentJobReader& reader;
  CycleState& state;
  CycleFolders folders;
  // Solvane's current job, whose preview is refreshed before converting.
  std::string currentJobPath;
  log::ActivityLog& log;
  platform::Clock& clock;
  links::DiskoraLink& emulator;
  // Reads a press file back and hands it to Solvane; null where the build has none.
  PressSaving* saver = nullptr;
  // The press connection's "Transfer_enabled": off, the console file is written but the
  // emulator does not load it.
  bool transferEnabled = true;
  // Where the "\send" and preset folders may be emptied.
  platform::ClearingRoots clearingRoots;
  // Where each load's result is recorded for the operator; may be null.
  log::TransferHistory* transfers = nullptr;
};

class DiskoraCycle {
 public:
  // The pause between the console file and its load.
  static constexpr std::chrono::milliseconds kLoadPause{2000};
  // The looks into "\rcv" for an expected readback, one per pass.
  static constexpr int kReceiveLooks = 6;

  DiskoraCycle(DiskoraCycleContext context,
               platform::FileSystem& files = platform::realFileSystem());

  // One pass of the ticker.
  void runPass();

  // Sends the job command at `jobFile` (job.xml or newinkkeys.xml) through the
  // emulator and says what became of it: kDone once the emulator loaded it (or it was
  // given up), kNotDelivered when it stays for another attempt.
  JobOutcome diskoraSend(const std::string& jobFile, JobAttempt attempt = {});

 private:
  void synchronize();
  void receive();
  std::string receiveFolder() const { return context_.folders.appDataPath + "\\rcv"; }
  // Handles the command `command` in `folder` once it is stable and copied to the log.
  void sendCommand(Command command, const std::string& folder);
  bool copyToLog(Command command, const std::string& path);
  enum class Load {
    kLoaded,            // the emulator took the console file
    kNotLoaded,         // no console file, or the emulator did not take it
    kNotRead,           // the job could not be read: given up
    kTransferDisabled,  // the console file was written and, as set, not loaded
  };
  Load writeAndLoad(const std::string& jobFile);
  // Removes the job that was read: for "job.xml" the preset folder's files as they were
  // listed before the read, otherwise the job file. A file rewritten since is a new one.
  void removeJob(const std::string& jobFile);
  // Records the load's result for the operator page, and a loaded job as the last one
  // that reached the console.
  void recordSend(bool loaded);
  bool writeConsoleFile();
  std::string fileType() const { return context_.configuration.DISKORA_FILE_TYPE; }

  DiskoraCycleContext context_;
  platform::FileSystem& files_;
  PassListings listings_;
  JobIntake intake_;
  // The looks still to be made for an expected readback; 0 when none is expected.
  int readbackLooksLeft_ = 0;
  // The copy failure last told, so that it is told once.
  std::string toldCopyFailure_;
  // The job file and the preset folder's files as they were when the job was read.
  std::optional<platform::FileInfo> jobBefore_;
  std::optional<jobs::PresetFolderSnapshot> presetFiles_;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_DISKORA_CYCLE_H_
