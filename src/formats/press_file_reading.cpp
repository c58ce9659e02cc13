/*
 * Opens a press file with logging and runs a format's parser on it, judging success by whether
 * rows were appended to the readback job.
 */
#include "formats/press_file_reading.h"

#include "formats/output_files.h"
#include "platform/files.h"
#include "platform/read_limits.h"

namespace kestavo::formats {

std::optional<std::string> openPressFile(const ConversionContext& context,
                                         std::string_view pressFile, std::size_t maxBytes) {
  std::optional<std::string> text =
      context.files->readFile(pressFile, maxBytes, platform::kConsoleFileLimit);
  if (!text) {
    const std::string_view refusal = platform::refusalText(context.files->lastError());
    // A refusal reason, when the platform gives one, is logged before the generic line, so a
    // refused file yields two lines.
    if (!refusal.empty()) context.log.writeLine(std::string(refusal) + ": " + std::string(pressFile));
    context.log.writeLine(std::string(kCouldNotOpenFileText) + std::string(pressFile));
  }
  return text;
}

bool readPressFile(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob, const PressTextParser& parse,
                   std::size_t maxBytes) {
  const std::optional<std::string> text = openPressFile(context, pressFile, maxBytes);
  if (!text) return false;
  // Counting rows before parsing lets a job that already holds units be read into.
  const std::size_t rowsBefore = readbackJob.keys.size();
  // A parser that fails after appending rows still counts as a read.
  if (!parse(*text)) return readbackJob.keys.size() > rowsBefore;
  if (readbackJob.keys.size() > rowsBefore) return true;
  context.log.writeLine("no ink keys in press file " + std::string(pressFile));
  return false;
}

}  // namespace kestavo::formats
