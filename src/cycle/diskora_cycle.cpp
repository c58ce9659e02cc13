/*
 * Runs one pass of the floppy-emulator cycle: a synchronize command starts an emulator save, later
 * looks read that save back, and ink-key and job commands become a console file that the emulator
 * loads. listings_ caches folder listings for the pass, and each step that changes a folder
 * forgets that folder's listing. writeAndLoad records the job file and the preset snapshot that
 * removeJob later uses. readbackLooksLeft_ carries an expected readback from one pass to the next.
 */
#include "cycle/diskora_cycle.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "cycle/conversion_parts.h"
#include "formats/console_dispatch.h"
#include "formats/format_registry.h"
#include "jobs/preset_folder_snapshot.h"
#include "platform/text.h"

namespace kestavo::cycle {
namespace {

// Matches case-insensitively anywhere in the path, so "…\JOB.XML" counts and "…\newinkkeys.xml"
// does not.
bool isJobCommand(std::string_view path) {
  return platform::toLower(path).find("job.xml") != std::string::npos;
}

}  // namespace

DiskoraCycle::DiskoraCycle(DiskoraCycleContext context, platform::FileSystem& files)
    : context_(std::move(context)), files_(files), listings_(files), intake_(files, context_.clock) {}

// Synchronize runs before receive, so a save made in this pass gets its first look in the same
// pass; new ink keys are sent before the job.
void DiskoraCycle::runPass() {
  listings_.clear();
  synchronize();
  receive();
  sendCommand(Command::kNewInkKeys, context_.folders.toPressFolder);
  sendCommand(Command::kJob, context_.folders.presetFolder);
}

bool DiskoraCycle::copyToLog(Command command, const std::string& path) {
  const std::string copy =
      logCopyPath(command, context_.folders.appDataPath, context_.clock.localTime());
  // Zero on the first round. After a failed copy it holds the error, so the second round asks
  // refuseUnreadableCommand about that error before giving up; the copy itself is tried only once.
  int copyError = 0;
  for (;;) {
    const CommandRefusal refusal = refuseUnreadableCommand(files_, path, copy, copyError);
    if (refusal.refused) {
      // Drops the cached listing of the command's folder, the part before the last separator:
      // "C:\cmd" for "C:\cmd\job.xml".
      listings_.forget(path.substr(0, path.find_last_of("\\/")));
      if (refusal.moved) {
        context_.log.writeLine(refusal.line);
      } else if (refusal.line != toldCopyFailure_) {
        toldCopyFailure_ = refusal.line;
        context_.log.alert(refusal.line);
      }
      return false;
    }
    if (copyError != 0) break;
    if (files_.copyFile(path, copy)) {
      toldCopyFailure_.clear();
      return true;
    }
    copyError = files_.lastError();
  }
  // Without its copy the command could be lost: it stays and is handled once the copy
  // can be made.
  const std::string failure = std::string(commandFileName(command)) +
                              " not copied to log:" + std::to_string(copyError);
  // Shares toldCopyFailure_ with the refusal lines, so the same error number for the same command
  // alerts only once.
  if (failure != toldCopyFailure_) {
    toldCopyFailure_ = failure;
    context_.log.alert(failure + " (" + copy + "); the command stays in its folder");
  }
  return false;
}

// Does nothing unless the cached listing shows the command; if the log copy fails, the command
// stays for a later pass.
void DiskoraCycle::synchronize() {
  const std::string& folder = context_.folders.commandFolder;
  if (!listings_.has(folder, commandFileName(Command::kSynchronize))) return;
  const std::string path = folder + "\\" + std::string(commandFileName(Command::kSynchronize));
  if (!copyToLog(Command::kSynchronize, path)) return;
  listings_.forget(folder);
  if (!files_.deleteFile(path)) {
    context_.log.writeLine(std::string(notDeletedText(Command::kSynchronize)) +
                           std::to_string(files_.lastError()));
  }
  // What an earlier save left is not this console's answer.
  const std::string received = receiveFolder();
  // Clearing is tried only on a folder that exists; if it fails, the line is logged and the save
  // still goes ahead.
  if (files_.fileInfo(received) && !platform::clearFolder(received, context_.clearingRoots)) {
    context_.log.writeLine("folder not cleared:" + received);
  }
  listings_.forget(received);
  // A failed save sets no looks, so nothing left in the folder is read back; a good save allows
  // kReceiveLooks (6).
  readbackLooksLeft_ = context_.emulator.save() ? kReceiveLooks : 0;
}

void DiskoraCycle::receive() {
  if (readbackLooksLeft_ == 0) return;
  // Counted down before the look: synchronize sets 6 and this same pass takes the first look, so
  // the values 6 down to 1 give six looks.
  --readbackLooksLeft_;
  const std::string folder = receiveFolder();
  const std::string namePattern = "*." + formats::formatExtension(
                                             context_.configuration.PRESS_FORMAT, fileType());
  // Lists the folder anew, since the emulator may have written to it after it was last listed.
  listings_.forget(folder);
  const auto file = listings_.newest(folder, namePattern);
  if (!file) {
    context_.log.writeLine("no press file in" + folder + "\\" + namePattern);
    return;
  }
  // One synchronize command, one readback.
  readbackLooksLeft_ = 0;
  context_.log.writeLine("save from press");
  if (context_.saver != nullptr) {
    context_.saver->saveFromPress(file->path);
  } else {
    context_.log.writeLine("save from press not available");
  }
}

void DiskoraCycle::sendCommand(Command command, const std::string& folder) {
  const std::optional<platform::FileInfo> listed =
      listings_.find(folder, commandFileName(command));
  if (!listed) return;
  const int settleMs = std::max(context_.configuration.JOB_SETTLE_MS, 0);
  const JobIntake::Decision decision =
      intake_.consider(*listed, std::chrono::milliseconds(settleMs));
  // JobIntake may hold the command back this pass, as it does during the pause after failed loads.
  if (!decision.take) return;
  const std::string path = folder + "\\" + std::string(commandFileName(command));
  // One log copy per job, however often it is tried.
  if (decision.firstAttempt && !copyToLog(command, path)) return;
  if (command == Command::kJob) context_.state.jobInProgress = true;
  // A load that fails again as it failed before has nothing new to say.
  log::ActivityLog& log = context_.log;
  // Lines written during the send are held; they are dropped only when a repeat attempt fails
  // again, and written out otherwise.
  log.holdLines();
  const JobOutcome outcome = diskoraSend(path, decision.attempt);
  outcome == JobOutcome::kNotDelivered && decision.attempt.repeat ? log.dropHeldLines()
                                                                  : log.releaseHeldLines();
  // The send may have deleted files, so the cached listing is dropped. Below, a done job whose
  // file is still there unchanged gets another delete; if that fails, the intake is told the file
  // cannot be removed.
  listings_.forget(folder);
  // Done with, but still there as it was taken (a read-only folder): said once, and not
  // loaded again while it stays unchanged.
  if (outcome == JobOutcome::kDone &&
      jobs::sameFileState(listed, files_.fileInfo(listed->path)) &&
      !files_.deleteFile(listed->path)) {
    log.writeLine(std::string(notDeletedText(command)) + std::to_string(files_.lastError()));
    intake_.undeletable(listed->path);
    return;
  }
  // Otherwise, including when the file was rewritten after it was listed, the intake learns the
  // outcome.
  intake_.finished(listed->path, outcome);
}

// Only kNotLoaded keeps the job; a job that could not be read, or was not meant to be loaded, is
// removed as done.
JobOutcome DiskoraCycle::diskoraSend(const std::string& jobFile, JobAttempt attempt) {
  const Load load = writeAndLoad(jobFile);
  switch (load) {
    case Load::kLoaded:
      recordSend(true);
      removeJob(jobFile);
      return JobOutcome::kDone;
    case Load::kNotLoaded:
      context_.log.writeLine("job kept, not transfered:" + jobFile);
      // A repeated failure has been recorded once already.
      if (!attempt.repeat) recordSend(false);
      return JobOutcome::kNotDelivered;
    case Load::kNotRead:
      recordSend(false);
      removeJob(jobFile);
      return JobOutcome::kDone;
    case Load::kTransferDisabled:
      // Nothing was meant to reach the press: nothing to tell.
      removeJob(jobFile);
      return JobOutcome::kDone;
  }
  return JobOutcome::kNotDelivered;
}

void DiskoraCycle::recordSend(bool loaded) {
  // The name read from the job, or the send job's own name when that is empty.
  const std::string& name = context_.jobState.jobName;
  if (loaded) {
    context_.state.lastDeliveredJob = context_.sendJob;
    context_.state.lastDeliveredJob.name = name.empty() ? context_.sendJob.name : name;
    context_.state.lastDeliveredAt =
        platform::formatTime("%Y-%m-%d %H:%M:%S", context_.clock.localTime());
  }
  // Without a history the delivered state is still updated; only the event is not recorded.
  if (context_.transfers == nullptr) return;
  log::TransferEvent event;
  event.jobName = name.empty() ? context_.sendJob.name : name;
  event.side = jobs::sidesText(context_.sendJob.side);
  event.route = context_.configuration.PRESS_FORMAT + ", floppy emulator (" + fileType() + ")";
  event.result = loaded ? log::kTransferred : log::kNotTransferred;
  if (!loaded) {
    // Each way a load fails has just said why in the status file.
    for (const auto& [entry, value] : context_.log.statusEntries()) {
      if (entry == "Error") event.reason = value;
    }
  }
  context_.transfers->record(std::move(event));
}

void DiskoraCycle::removeJob(const std::string& jobFile) {
  // A snapshot exists only for job.xml; it is reset after either branch so it never carries over
  // to the next send.
  if (presetFiles_) {
    presetFiles_->deleteUnchanged();
  } else if (jobs::sameFileState(jobBefore_, files_.fileInfo(jobFile)) &&
             !files_.deleteFile(jobFile)) {
    context_.log.writeLine(std::string(notDeletedText(Command::kNewInkKeys)) +
                           std::to_string(files_.lastError()));
  }
  presetFiles_.reset();
}

// The file state and the preset snapshot are taken before the read, so files that arrive
// afterwards are not removed with this job.
DiskoraCycle::Load DiskoraCycle::writeAndLoad(const std::string& jobFile) {
  log::ActivityLog& log = context_.log;
  jobBefore_ = files_.fileInfo(jobFile);
  presetFiles_.reset();
  if (isJobCommand(jobFile)) {
    presetFiles_.emplace(context_.folders.presetFolder, context_.clearingRoots, files_);
  }
  if (!context_.reader.readJob(jobFile)) {
    // An empty job would set every key of the console to nothing.
    std::lock_guard<std::recursive_mutex> lock(log.logLock());
    log.writeLine("job not read, not sent to diskora:" + jobFile);
    log.setStatus("not transfered", "job not read");
    return Load::kNotRead;
  }

  const formats::FormatDescriptor& format =
      formats::formatOrNone(context_.configuration.PRESS_FORMAT);
  if (format.settleWait.count() > 0) context_.clock.sleep(format.settleWait);
  context_.reader.readJobPreview(context_.currentJobPath);
  context_.reader.readCurrentKeys();

  if (!writeConsoleFile()) {
    std::lock_guard<std::recursive_mutex> lock(log.logLock());
    log.writeLine("diskora file not written, file type:" + fileType());
    log.setStatus("not transfered", "no console file for diskora file type " + fileType());
    return Load::kNotLoaded;
  }
  if (!context_.transferEnabled) {
    log.writeLine("diskora load skipped, transfer disabled");
    return Load::kTransferDisabled;
  }
  context_.clock.sleep(kLoadPause);
  return context_.emulator.load() ? Load::kLoaded : Load::kNotLoaded;
}

bool DiskoraCycle::writeConsoleFile() {
  // A file type without a writer, such as "PRE" in the tests, returns false, and the job counts as
  // not loaded.
  const formats::FormatDescriptor* writer = formats::formatOfDiskoraSubFormat(fileType());
  if (writer == nullptr) return false;
  const std::string sendFolder = context_.folders.appDataPath + "\\send";
  // The send folder is made if missing and then emptied, so the emulator finds only this job's
  // file; a leftover "stale.COL", for example, is gone.
  if (!files_.fileInfo(sendFolder)) files_.makeDirectory(sendFolder);
  platform::clearFolder(sendFolder, context_.clearingRoots);
  const formats::ConversionContext conversion =
      conversionContext({.configuration = context_.configuration,
                         .pressPaths = context_.pressPaths,
                         .jobState = context_.jobState,
                         .log = context_.log,
                         .clock = context_.clock,
                         .folders = context_.folders,
                         .diskoraSubFormat = fileType(),
                         .sendJob = &context_.sendJob,
                         .files = &files_,
                         .clearable = context_.clearingRoots},
                        sendFolder);
  return formats::writeConsoleFile(conversion, writer->name, context_.sendJob);
}

}  // namespace kestavo::cycle
