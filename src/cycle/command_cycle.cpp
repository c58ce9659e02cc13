#include "cycle/command_cycle.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "formats/format_registry.h"
#include "jobs/incomplete_readback.h"
#include "jobs/inkkey_writer.h"
#include "jobs/preset_folder_snapshot.h"
#include "platform/event_loop.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kestavo::cycle {
namespace {

std::string joined(const std::string& folder, std::string_view name) {
  return folder + "\\" + std::string(name);
}

}  // namespace

CommandCycle::CommandCycle(CycleContext context, CycleCollaborators collaborators,
                           platform::FileSystem& files)
    : context_(std::move(context)),
      links_(collaborators),
      files_(files),
      listings_(files),
      intake_(files, context_.clock),
      pressFiles_(context_.pressFiles),
      settle_(files, context_.clock, context_.log),
      inkKeysRetry_(context_.clock) {
  if (pressFiles_ == nullptr) {
    ownPressFiles_ = std::make_unique<NewestPressFile>(
        NewestPressFileContext{context_.configuration, context_.folders, context_.places,
                               context_.jobState, context_.sendJob, context_.jobNameQuery,
                               std::string()},
        files_);
    pressFiles_ = ownPressFiles_.get();
  }
}

const formats::FormatDescriptor& CommandCycle::format() const {
  return formats::formatOrNone(context_.configuration.PRESS_FORMAT);
}

bool CommandCycle::formatTakes(formats::CycleStep step) const { return format().is(step); }

std::string CommandCycle::readbackExtension() const {
  return formats::readbackExtension(context_.configuration.PRESS_FORMAT, {},
                                    context_.places.readbackFormat);
}

std::string CommandCycle::commandPath(const std::string& folder, Command command) const {
  return joined(folder, commandFileName(command));
}

bool CommandCycle::hasCommand(const std::string& folder, Command command) {
  return listings_.has(folder, commandFileName(command));
}

bool CommandCycle::copyToLog(Command command, const std::string& path) {
  const std::string& appData = context_.folders.appDataPath;
  const std::string copy = logCopyPath(command, appData, context_.clock.localTime());
  if (refused(path, copy, 0)) return false;
  bool copied = files_.copyFile(path, copy);
  int error = copied ? 0 : files_.lastError();
  if (!copied && refused(path, copy, error)) return false;
  if (!copied && platform::isNotFound(error) && !appData.empty() && !files_.fileInfo(appData + "\\Log") &&
      files_.makeDirectory(appData + "\\Log")) {
    // The log folder was removed while running.
    copied = files_.copyFile(path, copy);
    if (!copied) error = files_.lastError();
  }
  if (copied) {
    commandCopy_ = copy;
    toldCopyFailure_.clear();
    return true;
  }
  // Without its copy the command could be lost: it stays where it is and is handled
  // when the copy can be made. Told once, where the operator looks even when the log
  // folder is what fails.
  const std::string failure =
      std::string(commandFileName(command)) + " not copied to log:" + std::to_string(error);
  if (failure == toldCopyFailure_) return false;
  toldCopyFailure_ = failure;
  context_.log.alert(failure + " (" + copy + "); the command stays in its folder");
  context_.log.setStatus("not transfered", failure);
  return false;
}

bool CommandCycle::refused(const std::string& path, const std::string& copy, int copyError) {
  const CommandRefusal refusal = refuseUnreadableCommand(files_, path, copy, copyError);
  if (!refusal.refused) return false;
  listings_.forget(path.substr(0, path.find_last_of("\\/")));
  if (refusal.moved) {
    context_.log.writeLine(refusal.line);
    return true;
  }
  // Still there: told once, as a copy that fails is.
  if (refusal.line != toldCopyFailure_) {
    toldCopyFailure_ = refusal.line;
    context_.log.alert(refusal.line);
  }
  return true;
}

bool CommandCycle::copyCommandToLog(Command command, const std::string& folder) {
  return copyToLog(command, commandPath(folder, command));
}

bool CommandCycle::deleteCommand(Command command, const std::string& path) {
  const std::string folder = path.substr(0, path.find_last_of("\\/"));
  listings_.forget(folder);
  if (files_.deleteFile(path)) return true;
  context_.log.writeLine(std::string(notDeletedText(command)) +
                         std::to_string(files_.lastError()));
  return false;
}

bool CommandCycle::removeHandled(Command command, const std::string& folder) {
  return deleteCommand(command, commandPath(folder, command));
}

void CommandCycle::setAside(Command command, const std::string& folder,
                            std::string_view missing) {
  context_.log.writeLine(std::string(commandFileName(command)) + " not handled: " +
                         std::string(missing) + " not available in this build, copy kept as " +
                         commandCopy_);
  removeHandled(command, folder);
}

void CommandCycle::unavailable(std::string_view what) {
  if (!toldUnavailable_.emplace(what).second) return;
  context_.log.writeLine(std::string(what) + " not available");
}

void CommandCycle::wait(int seconds) {
  if (seconds > 0) context_.clock.sleep(std::chrono::seconds(seconds));
}

std::chrono::seconds CommandCycle::settleTime() const {
  return std::chrono::seconds(std::max(context_.configuration.READBACK_SETTLE_SECONDS, 0));
}

SaveOutcome CommandCycle::save(const platform::FileInfo& pressFile,
                               CycleState::Moment changeSeenAt) {
  if (!links_.saver) {
    unavailable("save from press");
    return SaveOutcome::kNotRead;
  }
  const SaveOutcome outcome = links_.saver->saveFromPress(pressFile.path);
  settle_.forget();
  switch (outcome) {
    case SaveOutcome::kPublished:
      taken(pressFile, changeSeenAt);
      keptReadback_.reset();
      break;
    case SaveOutcome::kNotRead:
      unreadFile_ = pressFile;
      break;
    case SaveOutcome::kNotWritten:
      keptReadback_ = KeptReadback{pressFile, changeSeenAt};
      break;
  }
  return outcome;
}

void CommandCycle::taken(const platform::FileInfo& pressFile, CycleState::Moment changeSeenAt) {
  CycleState& state = context_.state;
  state.lastReadbackFileTime = pressFile.writeTime;
  state.readbackFileTimeKnown = true;
  state.lastSendTime = changeSeenAt;
  unreadFile_.reset();
}

CommandCycle::WholeFile CommandCycle::wholeFileWithinPass(
    const std::function<std::optional<platform::FileInfo>()>& find) {
  constexpr int kLooks = 5;
  for (int look = 0; look < kLooks; ++look) {
    const std::optional<platform::FileInfo> file = find();
    if (!file) return {};
    if (auto whole = settle_.settled(*file, settleTime())) return {std::move(whole), false};
  }
  context_.log.writeLine("press file still written after " +
                         std::to_string(kLooks * settleTime().count()) +
                         " s, synchronize kept");
  return {std::nullopt, true};
}

void CommandCycle::writeKeptReadback() {
  ReadbackWriting* writer = links_.readbackWriter;
  if (writer == nullptr || !writer->inkKeysPending()) {
    inkKeysRetry_.succeeded();
    return;
  }
  // The first failure was the writer's own attempt, before this pass.
  if (inkKeysRetry_.failures() == 0) inkKeysRetry_.failed();
  if (!inkKeysRetry_.due()) return;
  if (!writer->writePendingInkKeys()) {
    inkKeysRetry_.failed();
    return;
  }
  inkKeysRetry_.succeeded();
  if (keptReadback_) taken(keptReadback_->file, keptReadback_->changeSeenAt);
  keptReadback_.reset();
}

JobOutcome CommandCycle::sendJob(const std::string& jobFile, JobAttempt attempt) {
  context_.state.jobInProgress = true;
  if (links_.sender) return links_.sender->sendJobToPress(jobFile, attempt);
  unavailable("send job to press");
  return JobOutcome::kNotDelivered;
}

bool CommandCycle::handleJob(Command command, const std::string& folder,
                             const JobHandler& handle) {
  const std::optional<platform::FileInfo> listed =
      listings_.find(folder, commandFileName(command));
  if (!listed) return false;
  const int settleMs = std::max(context_.configuration.JOB_SETTLE_MS, 0);
  const JobIntake::Decision decision =
      intake_.consider(*listed, std::chrono::milliseconds(settleMs));
  if (!decision.take) return false;

  const std::string path = commandPath(folder, command);
  // One log copy per job, however often it is tried.
  if (decision.firstAttempt && !copyToLog(command, path)) return true;
  // A job that may still be incomplete, or that fails again as it failed before, has
  // nothing new to say.
  context_.log.holdLines();
  const JobOutcome outcome = handle(path, decision.attempt);
  const bool quiet = outcome == JobOutcome::kUnreadable ||
                     (outcome == JobOutcome::kNotDelivered && decision.attempt.repeat);
  quiet ? context_.log.dropHeldLines() : context_.log.releaseHeldLines();
  listings_.forget(folder);

  // Done with, but still there as it was taken: the folder may be read-only. Said once,
  // and the job is not sent again while it stays unchanged.
  if (outcome == JobOutcome::kDone && jobs::sameFileState(listed, files_.fileInfo(listed->path)) &&
      !files_.deleteFile(listed->path)) {
    context_.log.writeLine(std::string(notDeletedText(command)) +
                           std::to_string(files_.lastError()));
    intake_.undeletable(listed->path);
    return true;
  }
  intake_.finished(listed->path, outcome);
  return true;
}

void CommandCycle::answerByScreenControl(const std::string& commandFolder) {
  const auto& configuration = context_.configuration;
  if (!links_.screenControl) {
    return setAside(Command::kSynchronize, commandFolder, "screen control");
  }
  const bool transferName = configuration.COL_GRO_STATIC_NAME && !configuration.ACC_STATIC_NAME;
  links_.screenControl->requestSynchronize(transferName ? "transfer" : "");
  removeHandled(Command::kSynchronize, commandFolder);
}

void CommandCycle::runPass(int /*argument*/) {
  listings_.clear();
  writeKeptReadback();
  // That format runs its own cycle.
  if (formatTakes(formats::CycleStep::kOwnCycle)) return;

  const bool scanPresent =
      listings_.has(context_.folders.scanFolder, commandFileName(Command::kScan));
  scanAppeared_ = scanPresent && !scanWasPresent_;
  scanWasPresent_ = scanPresent;

  if (kbaPerforma() || gmi() || kbaXml()) return;
  cardScan();
  if (harris() || imer()) return;
  if (epgRequest() || komoriPq0() || perrettaRequest()) return;
  if (cardCommands() || serialBoard()) return;
  // A synchronize command that waited behind a job goes before the next one, so that a
  // stream of jobs cannot hold a readback back for as long as it lasts.
  if (std::exchange(synchronizeWaited_, false) && synchronizeCommand()) return;
  if (jobCommands()) {
    synchronizeWaited_ = hasCommand(context_.folders.commandFolder, Command::kSynchronize);
    return;
  }
  if (ftpOrCardOnly()) return;
  if (synchronizeCommand()) return;
  // Only where the press left no file at all is a synchronize command answered from
  // the sent job; a file that is there answers it when the console writes it.
  if (pressFileArrived() == PressFile::kNone) directReadback();
}

// The switch box routes the console line to Kestavo around each transfer.
bool CommandCycle::kbaPerforma() {
  if (!formatTakes(formats::CycleStep::kSwitchBoxTransfers)) return false;
  const CycleFolders& folders = context_.folders;
  auto switchBox = [this](bool on) {
    if (!links_.switchBox) return unavailable("switch box");
    on ? links_.switchBox->switchOn() : links_.switchBox->switchOff();
  };
  auto settle = [this] {
    const platform::LoopWork work("waiting for the switch box's line to settle");
    wait(context_.configuration.SWITCHBOX_WAITTIME);
  };
  auto sendThroughTheSwitchBox = [&](const std::string& job, JobAttempt attempt) {
    switchBox(true);
    context_.state.jobInProgress = true;
    settle();
    const JobOutcome outcome = sendJob(job, attempt);
    switchBox(false);
    return outcome;
  };
  auto synchronize = [&] {
    if (!hasCommand(folders.commandFolder, Command::kSynchronize)) return false;
    if (!copyCommandToLog(Command::kSynchronize, folders.commandFolder)) return true;
    switchBox(true);
    context_.log.writeLine("save from press after synch");
    settle();
    const WholeFile whole = wholeFileWithinPass([&] {
      listings_.forget(folders.pressTransferFolder);
      return listings_.newest(folders.pressTransferFolder, "*." + readbackExtension());
    });
    if (whole.file) {
      context_.log.writeLine("save from press");
      save(*whole.file, settle_.changeSeenAt());
    }
    switchBox(false);
    if (!whole.stillWritten) removeHandled(Command::kSynchronize, folders.commandFolder);
    return true;
  };
  // As in the other cycles: a synchronize command that waited behind a job goes first.
  if (std::exchange(synchronizeWaited_, false) && synchronize()) return true;
  if (handleJob(Command::kJob, folders.presetFolder, sendThroughTheSwitchBox)) {
    synchronizeWaited_ = hasCommand(folders.commandFolder, Command::kSynchronize);
    return true;
  }
  return synchronize();
}

bool CommandCycle::gmi() {
  if (!formatTakes(formats::CycleStep::kSynchronizeFromStoreFolder)) return false;
  const CycleFolders& folders = context_.folders;
  if (!hasCommand(folders.commandFolder, Command::kSynchronize)) return false;
  if (!copyCommandToLog(Command::kSynchronize, folders.commandFolder)) return true;
  files_.deleteFile(folders.readbackFolder + jobs::kInkKeysFile);
  context_.log.writeLine("save from press after synch");
  wait(2);
  const std::string store = folders.pressTransferFolder + "\\store";
  const WholeFile whole = wholeFileWithinPass([&] {
    listings_.forget(store);
    return listings_.newest(store, "*." + readbackExtension());
  });
  // A file that gave no readback stays for a look at what the console wrote.
  if (whole.file && save(*whole.file, settle_.changeSeenAt()) != SaveOutcome::kNotRead) {
    files_.deleteFile(whole.file->path);
  }
  if (!whole.stillWritten) removeHandled(Command::kSynchronize, folders.commandFolder);
  return true;
}

bool CommandCycle::kbaXml() {
  if (!formatTakes(formats::CycleStep::kSynchronizeAfterDelay)) return false;
  const CycleFolders& folders = context_.folders;
  if (!hasCommand(folders.commandFolder, Command::kSynchronize)) return false;
  if (!copyCommandToLog(Command::kSynchronize, folders.commandFolder)) return true;
  context_.log.writeLine("save from press after synch");
  const auto& configuration = context_.configuration;
  if (configuration.PELLAM_CONTROL || configuration.PELLAM_CONTROL_V1) {
    answerByScreenControl(folders.commandFolder);
    return true;
  }
  wait(configuration.KBAXML_SYNC_DELAY);
  const WholeFile whole = wholeFileWithinPass([this] { return pressFiles_->find(); });
  if (whole.file) save(*whole.file, settle_.changeSeenAt());
  if (!whole.stillWritten) removeHandled(Command::kSynchronize, folders.commandFolder);
  return true;
}

void CommandCycle::cardScan() {
  // The scan command stays until the keys it waits for are saved: only its arrival
  // counts, or each tick would start the scan anew.
  if (scanAppeared_) context_.state.scanPending = true;
  if (!formatTakes(formats::CycleStep::kCardCommands) || !context_.state.scanPending) return;
  if (!links_.cardLink) return unavailable("card link");
  links_.cardLink->stopRequest();
  links_.cardLink->startScanRequest();
  context_.state.scanPending = false;
}

bool CommandCycle::harris() {
  if (!formatTakes(formats::CycleStep::kScanReadback)) return false;
  const CycleFolders& folders = context_.folders;
  if (!hasCommand(folders.commandFolder, Command::kSynchronize)) {
    if (scanAppeared_) context_.log.writeLine("Scan file will arrive after synchronize");
    return false;
  }
  if (!copyCommandToLog(Command::kSynchronize, folders.commandFolder)) return true;
  context_.log.writeLine("save from press after synch");
  if (!links_.harrisReader) {
    setAside(Command::kSynchronize, folders.commandFolder, "press data reader");
    return true;
  }
  if (links_.jobReader) links_.jobReader->refreshPreview();
  context_.readbackJob.clear();
  links_.harrisReader->readPressData();
  // The file read now is no new arrival for the readback of a later tick.
  if (const auto read = pressFiles_->find()) {
    context_.state.lastReadbackFileTime = read->writeTime;
    context_.state.readbackFileTimeKnown = true;
  }
  if (!context_.readbackJob.keys.empty()) {
    if (links_.readbackWriter) {
      links_.readbackWriter->writeInkKeys(folders.readbackFolder + jobs::kInkKeysFile);
    } else {
      unavailable("ink-key writer");
    }
    const std::string scan = commandPath(folders.scanFolder, Command::kScan);
    if (files_.fileExists(scan) &&
        files_.moveFile(scan, commandPath(folders.scanResultFolder, Command::kScan))) {
      context_.state.scanPending = false;
    }
  }
  removeHandled(Command::kSynchronize, folders.commandFolder);
  return true;
}

bool CommandCycle::imer() {
  if (!formatTakes(formats::CycleStep::kNewInkKeysAsJob)) return false;
  return handleJob(Command::kNewInkKeys, context_.folders.toPressFolder,
                   [this](const std::string& path, JobAttempt attempt) {
                     return sendJob(path, attempt);
                   });
}

// The console sends its file when it finds the trigger file.
bool CommandCycle::epgRequest() {
  if (!formatTakes(formats::CycleStep::kTriggerFileRequest)) return false;
  const CycleFolders& folders = context_.folders;
  const bool synchronize = hasCommand(folders.commandFolder, Command::kSynchronize);
  if (!scanAppeared_ && !synchronize) return false;
  if (synchronize && !copyCommandToLog(Command::kSynchronize, folders.commandFolder)) return true;
  const std::string trigger = folders.pressTransferFolder + "\\Trig_c";
  if (!files_.fileExists(trigger)) files_.writeFile(trigger, "transfer.epg");
  if (synchronize) removeHandled(Command::kSynchronize, folders.commandFolder);
  return true;
}

// The receive program fetches the console's file; the cycle takes it over when it
// arrives.
bool CommandCycle::komoriPq0() {
  if (!formatTakes(formats::CycleStep::kReceiveProgramRequest)) return false;
  const CycleFolders& folders = context_.folders;
  if (!hasCommand(folders.commandFolder, Command::kSynchronize)) return false;
  if (!copyCommandToLog(Command::kSynchronize, folders.commandFolder)) return true;
  const std::string& program = context_.configuration.PATH_RECEIVECOMMANDPATH;
  if (!program.empty()) {
    if (!links_.programStarter) {
      setAside(Command::kSynchronize, folders.commandFolder, "program start");
      return true;
    }
    std::unique_lock<std::mutex> lock;
    if (context_.dataLock) lock = std::unique_lock<std::mutex>(*context_.dataLock);
    links_.programStarter->open(program);
  }
  removeHandled(Command::kSynchronize, folders.commandFolder);
  return true;
}

// "scan.xml" is not taken here: it waits for the keys it asks for.
bool CommandCycle::perrettaRequest() {
  if (!formatTakes(formats::CycleStep::kScreenControlScanRequest) || !scanAppeared_) return false;
  if (links_.perrettaScreenControl) {
    links_.perrettaScreenControl->requestPerrettaSynchronize(
        context_.configuration.COL_GRO_STATIC_NAME ? "transfer" : "");
    // The request writes the press file it names; the console's answer is the change
    // after that one.
    context_.state.ignoreNextChange = true;
  } else {
    unavailable("Perretta screen-control command for scan.xml");
  }
  return true;
}

bool CommandCycle::cardCommands() {
  if (!formatTakes(formats::CycleStep::kCardCommands)) return false;
  const CycleFolders& folders = context_.folders;
  if (hasCommand(folders.commandFolder, Command::kFormatDiskora)) {
    const std::string path = commandPath(folders.commandFolder, Command::kFormatDiskora);
    if (!copyToLog(Command::kFormatDiskora, path)) return true;
    if (!links_.cardLink) {
      setAside(Command::kFormatDiskora, folders.commandFolder, "card link");
      return true;
    }
    links_.cardLink->formatMedium(commandCopy_);
    deleteCommand(Command::kFormatDiskora, path);
    return true;
  }
  struct SideCommand {
    Command command;
    int transferSide;
  };
  constexpr SideCommand kSides[] = {{Command::kSynchronizeFront, 0},
                                    {Command::kSynchronizeBack, 1},
                                    {Command::kSynchronize, -1}};
  for (const SideCommand& side : kSides) {
    if (side.command != Command::kSynchronize && context_.jobState.dualConsole != 1) continue;
    if (!hasCommand(folders.commandFolder, side.command)) continue;
    context_.jobState.transferSide = side.transferSide;
    if (!copyCommandToLog(side.command, folders.commandFolder)) return true;
    context_.log.writeLine("send req data after synchronize");
    // A side's command only says which side the console's next readback belongs to; the
    // card sends that readback by itself. Asking here would read both cards, and the
    // front card's values would go to Solvane under the side the command named.
    if (side.command != Command::kSynchronize) {
      removeHandled(side.command, folders.commandFolder);
      return true;
    }
    if (!links_.cardLink) {
      setAside(side.command, folders.commandFolder, "card link");
      return true;
    }
    const bool twoCards = context_.configuration.twoCards();
    bool incomplete = false;
    for (int card = 0; card < (twoCards ? 2 : 1); ++card) {
      links_.cardLink->stopRequest();
      // A request that fails has its card's connection opened anew by the link.
      switch (links_.cardLink->startDataRequest(card)) {
        case CardLinkControl::DataRequest::kNotStarted:
          context_.log.writeLine("start request with error");
          break;
        case CardLinkControl::DataRequest::kIncomplete:
          incomplete = true;
          break;
        case CardLinkControl::DataRequest::kStarted:
          break;
      }
    }
    // A readback broken off by the card is asked for once more on the next pass; Solvane
    // gets no file until one comes whole.
    if (incomplete && !synchronizeRetried_) {
      synchronizeRetried_ = true;
      context_.log.writeLine("synchronize kept for one more readback");
      return true;
    }
    if (incomplete) context_.log.writeLine("synchronize given up after two incomplete readbacks");
    synchronizeRetried_ = false;
    removeHandled(side.command, folders.commandFolder);
    return true;
  }
  synchronizeRetried_ = false;
  return false;
}

bool CommandCycle::serialBoard() {
  if (!formatTakes(formats::CycleStep::kSerialBoardReceive)) return false;
  const CycleFolders& folders = context_.folders;
  if (!hasCommand(folders.commandFolder, Command::kSynchronize)) return false;
  if (!copyCommandToLog(Command::kSynchronize, folders.commandFolder)) return true;
  context_.log.writeLine("receive from serbord after synchronize");
  if (!links_.serialBoard) {
    setAside(Command::kSynchronize, folders.commandFolder, "serial board");
    return true;
  }
  auto show = [this](bool connected, std::string_view text) {
    if (links_.connectionDisplay) links_.connectionDisplay->showLinkState(connected, text);
  };
  switch (links_.serialBoard->receive(context_.jobState.pressUnits,
                                      context_.jobState.pressKeys)) {
    case SerialBoardReceiving::Result::kData:
      if (links_.jobReader) links_.jobReader->refreshPreview();
      context_.readbackJob.clear();
      links_.serialBoard->convertIntoReadbackJob();
      if (links_.readbackWriter) {
        links_.readbackWriter->writeInkKeys(folders.readbackFolder + jobs::kInkKeysFile);
      } else {
        unavailable("ink-key writer");
      }
      show(true, "Connection OK");
      break;
    case SerialBoardReceiving::Result::kIncomplete:
      show(true, "Connection OK");
      // Zeros for the units that did not come would tell Solvane they were closed.
      jobs::reportIncompleteReadback(context_.log, links_.serialBoard->missingUnits());
      break;
    case SerialBoardReceiving::Result::kNoData:
      context_.log.setStatus("not transfered");
      break;
    case SerialBoardReceiving::Result::kNotConnected:
      show(false, "Not connected");
      break;
  }
  removeHandled(Command::kSynchronize, folders.commandFolder);
  return true;
}


bool CommandCycle::jobCommands() {
  struct JobCommand {
    Command command;
    bool front;
  };
  constexpr JobCommand kJobs[] = {
      {Command::kJobFront, true}, {Command::kJobBack, false}, {Command::kJob, true}};
  const std::string& folder = context_.folders.presetFolder;
  for (const JobCommand& job : kJobs) {
    if (job.command != Command::kJob && context_.jobState.dualConsole != 1) continue;
    // The job is deleted by whoever reads it, once its work is done.
    const bool handled =
        handleJob(job.command, folder, [&](const std::string& path, JobAttempt attempt) {
          context_.jobState.frontCommand = job.front;
          if (!format().takesJobCommandsOver()) return sendJob(path, attempt);
          if (!links_.jobReader) {
            unavailable("job reader");
            return JobOutcome::kNotDelivered;
          }
          return links_.jobReader->loadJobCommand(path) ? JobOutcome::kDone
                                                         : JobOutcome::kNotDelivered;
        });
    if (handled) return true;
  }
  return false;
}

bool CommandCycle::ftpOrCardOnly() {
  if (formatTakes(formats::CycleStep::kCardCommands)) return true;
  if (!formatTakes(formats::CycleStep::kFtpInkKeys)) return false;
  if (links_.ftp && links_.ftp->isOpen()) {
    links_.ftp->fetchInkKeys(context_.folders.readbackFolder + jobs::kInkKeysFile);
  }
  return true;
}


bool CommandCycle::synchronizeCommand() {
  const auto& configuration = context_.configuration;
  // Those installations answer a synchronize command from the press file or from the
  // sent job (below).
  if (configuration.RIDEZA_INSTALLATION) return false;
  const CycleFolders& folders = context_.folders;
  if (!hasCommand(folders.commandFolder, Command::kSynchronize)) return false;
  const bool screenControl = configuration.PELLAM_CONTROL || configuration.PELLAM_CONTROL_V1;
  std::optional<platform::FileInfo> file;
  if (!screenControl) {
    file = listings_.newest(folders.pressTransferFolder, "*." + readbackExtension());
    // The command waits, on its folder, until the console has finished the file.
    if (file && !(file = settle_.settled(*file, settleTime()))) {
      listings_.forget(folders.pressTransferFolder);
      return true;
    }
  }
  if (!copyCommandToLog(Command::kSynchronize, folders.commandFolder)) return true;
  context_.log.writeLine("save from press after synch");
  if (screenControl) {
    answerByScreenControl(folders.commandFolder);
    return true;
  }
  if (file) {
    context_.log.writeLine("save from press");
    save(*file, settle_.changeSeenAt());
  }
  removeHandled(Command::kSynchronize, folders.commandFolder);
  return true;
}

CommandCycle::PressFile CommandCycle::pressFileArrived() {
  CycleState& state = context_.state;
  const auto file = pressFiles_->find();
  const bool firstLook = !state.readbackFileTimeKnown;
  state.readbackFileTimeKnown = true;
  if (!file) return PressFile::kNone;
  // What the press folder held at start was there before this run.
  if (firstLook) {
    state.lastReadbackFileTime = file->writeTime;
    return PressFile::kNotTaken;
  }
  if (file->writeTime == state.lastReadbackFileTime) {
    settle_.forget();
    return PressFile::kNotTaken;
  }
  // A file that gave no readback, or whose readback waits for its ink-key file, is read
  // again only once the console changes it.
  if (jobs::sameFileState(unreadFile_, file) ||
      (keptReadback_ && jobs::sameFileState(keptReadback_->file, file))) {
    return PressFile::kNotTaken;
  }
  const std::optional<platform::FileInfo> whole = settle_.settled(*file, settleTime());
  if (!whole) return PressFile::kNotTaken;
  const CycleState::Moment changeSeenAt = settle_.changeSeenAt();

  // The console's echo of a send: a change that began within the sync delay of it, by the
  // monotonic clock (file times and the wall clock may each be set apart).
  const auto& configuration = context_.configuration;
  const auto syncDelay = std::chrono::seconds(configuration.SYNC_DELAY);
  const bool echo = state.lastSendTime &&
                    (changeSeenAt > *state.lastSendTime ? changeSeenAt - *state.lastSendTime
                                                        : *state.lastSendTime - changeSeenAt) <=
                        syncDelay;
  const std::string& commandFolder = context_.folders.commandFolder;
  const bool synchronize = configuration.RIDEZA_INSTALLATION &&
                           hasCommand(commandFolder, Command::kSynchronize);
  const std::string command = commandPath(commandFolder, Command::kSynchronize);
  if (!echo || !context_.folders.separateReadbackFolder.empty()) {
    // The readback answers a waiting synchronize command as well, when that can be
    // copied; otherwise the command waits for the next readback.
    const bool answers = synchronize && copyToLog(Command::kSynchronize, command);
    context_.log.writeLine("save from press");
    save(*whole, changeSeenAt);
    if (answers) deleteCommand(Command::kSynchronize, command);
    return PressFile::kTaken;
  }
  if (state.ignoreNextChange) {
    state.ignoreNextChange = false;
    settle_.forget();
    taken(*whole, changeSeenAt);
    return PressFile::kNotTaken;
  }
  if (!synchronize) {
    // The echo itself is no readback; the next change is.
    settle_.forget();
    state.lastReadbackFileTime = whole->writeTime;
    return PressFile::kNotTaken;
  }
  // The file answers the command once it can be copied.
  if (!copyToLog(Command::kSynchronize, command)) return PressFile::kTaken;
  context_.log.writeLine("save from press after synch");
  save(*whole, changeSeenAt);
  deleteCommand(Command::kSynchronize, command);
  return PressFile::kTaken;
}

// Those installations answer a synchronize command that no press file answered with
// the values of the sent job.
void CommandCycle::directReadback() {
  if (!context_.configuration.RIDEZA_INSTALLATION) return;
  const std::string& folder = context_.folders.commandFolder;
  if (!hasCommand(folder, Command::kSynchronize)) return;
  if (!copyCommandToLog(Command::kSynchronize, folder)) return;
  if (!links_.readbackWriter) return setAside(Command::kSynchronize, folder, "ink-key writer");
  links_.readbackWriter->writeInkKeys(context_.folders.readbackFolder + jobs::kInkKeysFile);
  removeHandled(Command::kSynchronize, folder);
}

}  // namespace kestavo::cycle
