#include "cycle/job_sender.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "config/press_connection.h"
#include "cycle/conversion_parts.h"
#include "cycle/press_file_places.h"
#include "formats/console_dispatch.h"
#include "formats/conversion_context.h"
#include "formats/format_registry.h"
#include "jobs/preset_folder_snapshot.h"
#include "links/card_send_plan.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::cycle {

namespace {

constexpr std::string_view kJobCommandName = "job.xml";

bool isJobCommand(std::string_view path) {
  return platform::toLower(path).find(kJobCommandName) != std::string::npos;
}

std::pair<std::string, std::string> splitAtLastSeparator(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return {std::string(), path};
  return {path.substr(0, cut), path.substr(cut + 1)};
}

using StatusEntries = std::vector<std::pair<std::string, std::string>>;

// The reason a link that gave up wrote into the status file during a send; empty when the
// entries are still the ones from before it.
std::string errorWrittenSince(const StatusEntries& before, const StatusEntries& now) {
  if (now == before) return {};
  for (const auto& [entry, value] : now) {
    if (entry == "Error") return value;
  }
  return {};
}

}  // namespace

JobSender::JobSender(JobSenderContext context)
    : context_(std::move(context)), pressFiles_(context_.pressFiles) {
  if (pressFiles_ == nullptr) {
    ownPressFiles_ = std::make_unique<NewestPressFile>(NewestPressFileContext{
        context_.configuration, context_.folders,
        pressFilePlaces(context_.configuration, config::PressConnection{}), context_.state,
        context_.sendJob, context_.jobNameQuery, context_.diskoraSubFormat});
    pressFiles_ = ownPressFiles_.get();
  }
}

JobOutcome JobSender::sendJobToPress(const std::string& jobFile, JobAttempt attempt) {
  jobCommand_ = isJobCommand(jobFile);
  const std::string& name = context_.configuration.PRESS_FORMAT;
  const formats::FormatDescriptor& format = formats::formatOrNone(name);
  const bool onFtpServer = putJobOnFtpServer(format, jobFile);

  jobBefore_ = context_.files->fileInfo(jobFile);
  presetFiles_.reset();
  if (jobCommand_) presetFiles_.emplace(context_.folders.presetFolder, context_.clearingRoots,
                                      *context_.files);
  const bool read = context_.reader.readJob(jobFile);
  // Still being written, or changed while it was read: a later look decides.
  if (!read && (!attempt.judgeUnreadable ||
                !jobs::sameFileState(jobBefore_, context_.files->fileInfo(jobFile)))) {
    return JobOutcome::kUnreadable;
  }
  // "Temp" of the Ryobi formats is emptied by their send once the writer has read the
  // console's last file from it (formats::writeConsoleFile), not here before.

  if (format.settleWait.count() > 0) context_.clock.sleep(format.settleWait);
  context_.reader.readJobPreview(context_.currentJobPath);
  context_.reader.readCurrentKeys();

  // A job the press cannot take is given up; its copy stays in the log folder.
  if (!unitsFitThePress()) {
    removeJob(jobFile);
    return JobOutcome::kDone;
  }
  if (!settleJobName()) {
    rememberSendTimes(false);
    recordTransfer(log::kNotTransferred, "the job has no name");
    removeJob(jobFile);
    return JobOutcome::kDone;
  }

  // A link that gives up says why in the status file; an older reason must not be taken
  // for this send's.
  const StatusEntries statusBefore = context_.log.statusEntries();
  bool delivered = false;
  switch (format.delivery) {
    case formats::Delivery::kNone:
      context_.log.writeLine("no send route for press format " + name);
      break;
    case formats::Delivery::kFloppyEmulator:  // the floppy-emulator cycle writes
    case formats::Delivery::kFtpMirror:       // the job command went to the server above
      delivered = onFtpServer;
      break;
    default:
      delivered = dispatch(format);
      break;
  }
  if (!delivered) {
    // Nothing reached the console: a repeated failure moves no send time, so that the
    // console's own files are still read back while the job waits.
    if (attempt.repeat) return JobOutcome::kNotDelivered;
    std::string why = errorWrittenSince(statusBefore, context_.log.statusEntries());
    why += (why.empty() ? "" : "; ") + std::string("job kept for the next attempt");
    reportNotDelivered(jobFile);
    rememberSendTimes(true);
    recordTransfer(log::kNotTransferred, why);
    return JobOutcome::kNotDelivered;
  }
  if (format.writerResultCounts) reportSent();
  const std::optional<platform::FileInfo> written = rememberSendTimes(true);
  rememberLastJob({});
  // The floppy-emulator cycle writes its image later and says itself how that went.
  if (format.delivery != formats::Delivery::kFloppyEmulator) {
    recordTransfer(log::kTransferred, "",
                   format.delivery == formats::Delivery::kConsoleFile && written
                       ? platform::fileNameOf(written->path)
                       : std::string());
  }
  removeJob(jobFile);
  return JobOutcome::kDone;
}

bool JobSender::putJobOnFtpServer(const formats::FormatDescriptor& format,
                                  const std::string& jobFile) {
  if (format.delivery != formats::Delivery::kFtpMirror) return true;
  FtpDelivery* ftp = context_.deliveries.ftp;
  if (ftp == nullptr) {
    context_.log.writeLine("no FTP link for press format " + std::string(format.name));
    return false;
  }
  if (!ftp->isOpen()) return false;
  auto [folder, fileName] = splitAtLastSeparator(jobFile);
  if (jobCommand_) return ftp->uploadJob(folder, fileName);
  return ftp->putFile(jobFile, fileName);
}

void JobSender::removeJob(const std::string& jobFile) {
  if (jobs::sameFileState(jobBefore_, context_.files->fileInfo(jobFile))) context_.files->deleteFile(jobFile);
  if (presetFiles_) presetFiles_->deleteUnchanged();
  presetFiles_.reset();
}

bool JobSender::unitsFitThePress() {
  jobs::JobState& state = context_.state;
  if (state.dualConsole == 1) return true;
  const int jobUnits = static_cast<int>(context_.sendJob.unitCount());
  if (state.pressUnits <= jobUnits) return true;

  context_.log.writeLine("diff no units:" + platform::cformat("%d %d", state.pressUnits, jobUnits));
  const std::string why = platform::cformat("job has %d units, press has %d", jobUnits,
                                            state.pressUnits);
  if (!context_.pressPaths.automatHotfolder) {
    reportRefused(why);
    return false;
  }
  // A job that could not be read has no units; taking its count would leave every later
  // send with a press of no units.
  if (jobUnits == 0) {
    reportRefused(why);
    return false;
  }
  state.pressUnits = jobUnits;
  return true;
}

void JobSender::reportRefused(const std::string& why) {
  {
    std::lock_guard<std::recursive_mutex> lock(context_.log.logLock());
    context_.log.setStatus("not transfered", why);
  }
  rememberLastJob(why);
  recordTransfer(log::kNotTransferred, why);
}

void JobSender::rememberLastJob(std::string refusal) {
  CycleState& cycle = context_.cycleState;
  // A refused job has not been given a name by the job database yet; its document's
  // name is what the operator knows it by.
  const std::string& name = context_.state.jobName;
  cycle.lastJobSent = name.empty() ? context_.sendJob.name : name;
  cycle.lastJobSentAt = platform::formatTime("%Y-%m-%d %H:%M:%S", context_.clock.localTime());
  cycle.lastJobRefusal = std::move(refusal);
  if (cycle.lastJobRefusal.empty()) {
    cycle.lastDeliveredJob = context_.sendJob;
    cycle.lastDeliveredJob.name = cycle.lastJobSent;
    cycle.lastDeliveredAt = cycle.lastJobSentAt;
  }
}

void JobSender::recordTransfer(std::string result, std::string reason, std::string file) {
  if (context_.transfers == nullptr) return;
  const std::string& format = context_.configuration.PRESS_FORMAT;
  log::TransferEvent event;
  const std::string& name = context_.state.jobName;
  event.jobName = name.empty() ? context_.sendJob.name : name;
  event.side = jobs::sidesText(context_.sendJob.side);
  event.direction = log::TransferDirection::kToPress;
  switch (formats::formatOrNone(format).delivery) {
    case formats::Delivery::kCardLink: event.route = format + ", console card"; break;
    case formats::Delivery::kSerialBoard: event.route = format + ", serial board"; break;
    case formats::Delivery::kFtpMirror: event.route = format + ", FTP server"; break;
    default: event.route = format; break;
  }
  event.result = std::move(result);
  event.reason = std::move(reason);
  event.file = std::move(file);
  context_.transfers->record(std::move(event));
}

bool JobSender::settleJobName() {
  std::string& jobName = context_.state.jobName;
  if (context_.jobNameQuery) {
    std::string fromDatabase = context_.jobNameQuery();
    if (!fromDatabase.empty()) jobName = std::move(fromDatabase);
  }
  if (jobName.empty()) jobName = context_.sendJob.name;
  return !jobName.empty();
}

bool JobSender::dispatch(const formats::FormatDescriptor& format) {
  const std::string& transferFolder = context_.folders.pressTransferFolder;
  switch (format.delivery) {
    case formats::Delivery::kConsoleFile:
      // The format's own pre-steps may empty the folder first.
      return writeConsoleFile(format.outputFolder == formats::OutputFolder::kTransferPressFolder
                                  ? transferFolder + "\\PRESS"
                                  : transferFolder);
    case formats::Delivery::kCardLink:
      return sendToCards();
    case formats::Delivery::kSerialBoard:
      return sendToSerialBoard();
    case formats::Delivery::kFloppyEmulator:
    case formats::Delivery::kFtpMirror:
    case formats::Delivery::kNone:
      return false;
  }
  return false;
}

bool JobSender::writeConsoleFile(const std::string& outputFolder) {
  const formats::ConversionContext conversion =
      conversionContext({.configuration = context_.configuration,
                         .pressPaths = context_.pressPaths,
                         .jobState = context_.state,
                         .log = context_.log,
                         .clock = context_.clock,
                         .folders = context_.folders,
                         .diskoraSubFormat = context_.diskoraSubFormat,
                         .sendJob = &context_.sendJob,
                         .files = context_.files,
                         .clearable = context_.clearingRoots},
                        outputFolder);
  return formats::writeConsoleFile(conversion, context_.configuration.PRESS_FORMAT,
                                   context_.sendJob);
}

bool JobSender::sendToCards() {
  CardDelivery* card = context_.deliveries.card;
  if (card == nullptr) {
    context_.log.writeLine("no card link for press format " +
                           context_.configuration.PRESS_FORMAT);
    return false;
  }
  CardSendFacts facts;
  facts.useTwoCards = context_.configuration.twoCards();
  facts.twoSided = context_.state.twoSided;
  facts.transferFront = context_.sendJob.transferFront;
  facts.transferBack = context_.sendJob.transferBack;
  facts.pressUnits = context_.state.pressUnits;
  for (const std::string& side : context_.sendJob.side) {
    if (side == "front") ++facts.frontUnits;
    if (side == "back") ++facts.backUnits;
  }
  facts.jobCommand = jobCommand_;
  facts.frontCommand = context_.state.frontCommand;

  const std::vector<CardSend> sends = card->planJobSends(facts);
  // Solvane marked every side of the job as not to be transferred: nothing to send.
  if (sends.empty()) context_.log.writeLine("no side of the job to transfer");
  bool allTaken = true;
  for (const CardSend& send : sends) {
    if (send.pauseBefore) context_.clock.sleep(links::kSameCardPause);
    allTaken = card->sendJob(context_.sendJob, send) && allTaken;
  }
  return allTaken;
}

bool JobSender::sendToSerialBoard() {
  SerialBoardDelivery* board = context_.deliveries.serialBoard;
  if (board == nullptr) {
    context_.log.writeLine("no serial board link for press format " +
                           context_.configuration.PRESS_FORMAT);
    return false;
  }
  return board->sendJob(context_.sendJob, context_.state.pressUnits, context_.state.pressKeys);
}

void JobSender::reportSent() {
  // The status and its log line belong together for anyone reading both.
  std::lock_guard<std::recursive_mutex> lock(context_.log.logLock());
  context_.log.setStatus("successful transfered");
  context_.log.writeLine("send job file to press");
}

void JobSender::reportNotDelivered(const std::string& jobFile) {
  std::lock_guard<std::recursive_mutex> lock(context_.log.logLock());
  context_.log.setStatus("not transfered");
  context_.log.writeLine("job kept, not transfered:" + jobFile);
}

std::optional<platform::FileInfo> JobSender::rememberSendTimes(bool dispatched) {
  CycleState& cycle = context_.cycleState;
  cycle.lastSendTime = context_.clock.monotonic();
  if (!dispatched) return std::nullopt;
  // The file this send wrote, or the console's file before it: either way not an
  // answer to this job.
  const std::optional<platform::FileInfo> newest = pressFiles_->find();
  if (newest) {
    cycle.lastReadbackFileTime = newest->writeTime;
    cycle.readbackFileTimeKnown = true;
  }
  cycle.ignoreNextChange = true;
  return newest;
}

}  // namespace kestavo::cycle
