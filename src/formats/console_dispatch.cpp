#include "formats/console_dispatch.h"

#include <string>

#include "formats/broken_keys.h"
#include "formats/output_files.h"
#include "platform/folder_clearing.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

bool hasExtension(std::string_view path, std::string_view extension) {
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || extension.empty()) return false;
  const std::string_view name = path.substr(dot + 1);
  return name.find_first_of("\\/") == std::string_view::npos &&
         platform::equalsIgnoreCase(name, extension);
}

}  // namespace

bool writeConsoleFile(const ConversionContext& context, std::string_view format,
                      jobs::InkKeyJob& sendJob) {
  const FormatDescriptor* row = findFormat(format);
  if (row == nullptr || !row->hasWriter()) {
    context.log.writeLine("no writer for press format " + std::string(format));
    return false;
  }
  jobs::putKeysInCommaForm(sendJob);
  const platform::ClearingRoots roots = clearingRoots(context);
  if (row->clearOutputFolder != nullptr) row->clearOutputFolder(context.outputFolder, roots);
  // The installation's broken keys are closed in what the console gets, not in the job.
  jobs::InkKeyJob toConsole = sendJob;
  closeBrokenKeys(context, toConsole);
  const bool written = row->writer(context, toConsole);
  if (written && row->emptiesTempAfterWriting) {
    platform::clearFolder(context.appDataPath + "\\Temp", roots);
  }
  return written;
}

bool readConsoleFile(const ConversionContext& context, std::string_view format,
                     std::string_view pressFile, jobs::InkKeyJob& readbackJob) {
  const FormatDescriptor* row = findFormat(format);
  if (row == nullptr) {
    context.log.writeLine("no reader for press format " + std::string(format));
    return false;
  }
  if (row->readback == Readback::kBySubFormat) {
    // The console's REP file is read like the one of its own format; writing a send
    // file in its place would lose the readback.
    const FormatDescriptor* subFormat = formatOfDiskoraSubFormat(context.diskoraSubFormat);
    if (subFormat == nullptr) return false;
    return readConsoleFile(context, subFormat->name, pressFile, readbackJob);
  }
  if (row->readback != Readback::kConsoleFile) return false;
  if (!row->hasReader()) {
    context.log.writeLine("no reader for press format " + std::string(row->name));
    return false;
  }
  // A console answering in the other format's files is read as that format: its files
  // never hold this format's layout.
  if (!row->otherReadbackFormat.empty() &&
      hasExtension(pressFile, readbackExtension(row->otherReadbackFormat, {}))) {
    return readConsoleFile(context, row->otherReadbackFormat, pressFile, readbackJob);
  }
  return row->reader(context, pressFile, readbackJob);
}

}  // namespace kestavo::formats
