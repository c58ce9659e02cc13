#include "cycle/press_saver.h"

#include <string_view>
#include <utility>

#include "formats/console_dispatch.h"
#include "cycle/conversion_parts.h"
#include "formats/conversion_context.h"
#include "formats/format_registry.h"
#include "jobs/incomplete_readback.h"
#include "platform/files.h"

namespace kestavo::cycle {

namespace {

constexpr std::string_view kScanFile = "\\scan.xml";

}  // namespace

PressSaver::PressSaver(PressSaverContext context) : context_(std::move(context)) {}

SaveOutcome PressSaver::saveFromPress(const std::string& pressFile) {
  const SaveOutcome outcome = readAndWriteInkKeys(pressFile);
  if (outcome != SaveOutcome::kPublished) return outcome;
  handOverScan();
  if (!context_.folders.separateReadbackFolder.empty()) removeReadPressFile(pressFile);
  return outcome;
}

SaveOutcome PressSaver::readAndWriteInkKeys(const std::string& pressFile) {
  log::ActivityLog& log = context_.log;
  std::lock_guard<std::mutex> lock(context_.dataLock);

  // Several readers map the console's units onto the current job's separations.
  log.writeLine("currentjob" + context_.currentJobPath);
  const bool previewRead = context_.reader.readJobPreview(context_.currentJobPath);
  if (!previewRead) log.writeLine("could not read currentjob");
  context_.reader.readCurrentKeys();

  jobs::InkKeyJob& readbackJob = context_.readbackJob;
  // Every list, not only the ones a reader fills: values left from the previous
  // readback must not end up beside this one's.
  readbackJob.clear();
  readbackJob.name = context_.state.jobName;

  if (context_.files->fileExists(pressFile)) {
    const formats::ConversionContext conversion = conversionContext(
        {.configuration = context_.configuration,
         .pressPaths = context_.pressPaths,
         .jobState = context_.state,
         .log = log,
         .clock = context_.clock,
         .folders = context_.folders,
         .diskoraSubFormat = context_.diskoraSubFormat,
         .sendJob = context_.sendJob,
         .previewJob = context_.previewJob,
         .files = context_.files},
        context_.folders.pressTransferFolder);
    formats::readConsoleFile(conversion, context_.configuration.PRESS_FORMAT, pressFile,
                             readbackJob);
  } else {
    log.writeLine("press file not found " + pressFile);
  }

  if (readbackJob.keys.empty()) {
    log.writeLine("could not save data from press because no data read properly from press");
    recordFailure(pressFile, "no data read from the press file");
    return SaveOutcome::kNotRead;
  }
  // A console file cut short (a console still writing, a full medium, an emulator that
  // broke off) would reach Solvane with its missing units as closed ones. The floppy
  // emulator's readers put each unit at its index; any console writes at least one row
  // per colour of the job it prints.
  std::vector<int> missing;
  if (context_.previewJob != nullptr) {
    const int units = context_.state.pressUnits;
    if (formats::formatOrNone(context_.configuration.PRESS_FORMAT).readback ==
        formats::Readback::kBySubFormat) {
      missing = jobs::unitsMissingFrom(readbackJob, *context_.previewJob, units);
    } else if (previewRead) {
      missing = jobs::unitsMissingAfter(readbackJob, *context_.previewJob, units);
    }
  }
  if (!missing.empty()) {
    jobs::reportIncompleteReadback(log, missing);
    recordFailure(pressFile, "the press file misses units");
    return SaveOutcome::kNotRead;
  }
  if (context_.inkKeyWriter.writeInkKeys(readbackJob, jobs::kInkKeysFile)) {
    return SaveOutcome::kPublished;
  }
  return context_.inkKeyWriter.pending() ? SaveOutcome::kNotWritten : SaveOutcome::kPublished;
}

void PressSaver::handOverScan() {
  const std::string scanFile = context_.folders.scanFolder + std::string(kScanFile);
  if (context_.files->fileExists(scanFile) &&
      !context_.files->moveFile(scanFile, context_.folders.scanResultFolder + std::string(kScanFile))) {
    context_.log.writeLine("scan not moved:" + std::to_string(context_.files->lastError()));
  }
  context_.cycleState.scanPending = false;
}

void PressSaver::recordFailure(const std::string& pressFile, std::string reason) {
  if (context_.transfers == nullptr) return;
  log::TransferEvent event;
  event.jobName = context_.state.jobName;
  event.direction = log::TransferDirection::kFromPress;
  event.route = context_.configuration.PRESS_FORMAT;
  event.result = log::kNotTransferred;
  event.reason = std::move(reason);
  event.file = platform::fileNameOf(pressFile);
  context_.transfers->record(std::move(event));
}

void PressSaver::removeReadPressFile(const std::string& pressFile) {
  if (!context_.files->deleteFile(pressFile)) {
    context_.log.writeLine("press file not deleted:" + std::to_string(context_.files->lastError()) +
                           " " + pressFile);
  }
}

}  // namespace kestavo::cycle
