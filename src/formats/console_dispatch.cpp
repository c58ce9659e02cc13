#include "formats/console_dispatch.h"

#include <string>

#include "formats/output_files.h"
#include "platform/folder_clearing.h"

namespace kestavo::formats {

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
  const bool written = row->writer(context, sendJob);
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
  bool read = row->reader(context, pressFile, readbackJob);
  if (!row->alsoReadAs.empty()) {
    read = readConsoleFile(context, row->alsoReadAs, pressFile, readbackJob) || read;
  }
  return read;
}

}  // namespace kestavo::formats
