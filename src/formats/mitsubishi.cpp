/*
 * Builds and reads the Mitsubishi binary job files (REP and KRP): a header followed by one
 * fixed-size record per unit. A send starts from a template, which is the console file the last
 * readback kept in the Temp folder of the app data path, or else the installed template. It
 * patches the header's unit slots and unit count, then appends per unit a record of key bytes, a
 * byte taken from the template and a ductor byte. Reading checks the file name, keeps the file as
 * the next template, and turns each whole record into a percent row and an ink sweep. A readback
 * thus changes what the next send is built from.
 */
#include "formats/mitsubishi.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "formats/format_registry.h"
#include "formats/key_rows.h"
#include "formats/output_files.h"
#include "formats/press_file_reading.h"
#include "formats/template_files.h"
#include "platform/file_name.h"
#include "platform/files.h"
#include "platform/read_limits.h"
#include "platform/text.h"

namespace kestavo::formats {

namespace {

// Header byte 20 starts the 32 unit slots, which end at byte 51.
constexpr std::size_t kUnitSlotsOffset = 20;
constexpr int kUnitSlots = 32;
// Only the first eight slots get a unit number (1 to 8); the others get zero.
constexpr int kNumberedSlots = 8;
// The count byte lies inside the slot range (slot 15), so it must be written after the slot loop.
constexpr std::size_t kUnitCountOffset = 35;
// Where the first trailer byte of unit u comes from: 149 + 99 u of the template.
constexpr std::size_t kTrailerSourceOffset = 149;
// The ductor byte closes a record, after the keys and the console's own byte.
constexpr std::size_t kDuctorOffset = kMitsubishiRecordSize - 1;
// Key bytes are whole percent; anything above cannot be an opening.
constexpr int kFullOpening = 100;

// The folder shared by keepAsTemplate, which fills it, and templateFileOf, which takes from it.
std::string tempFolder(const ConversionContext& context) { return context.appDataPath + "\\Temp"; }

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         platform::equalsIgnoreCase(text.substr(text.size() - end.size()), end);
}

// A '/' wins when there is one; backslashes are looked at only when there is none.
std::string_view fileNameOf(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) slash = path.find_last_of('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

char ductorByte(double inkSweep) {
  // Only the low byte reaches the file; a damaged sweep must not overflow on the way.
  const double whole = std::clamp(inkSweep, -1e9, 1e9);
  // Truncated toward zero, then masked: 300 gives 44 and -1 gives 255.
  return static_cast<char>(static_cast<long long>(whole) & 0xFF);
}

// The console's file that the last readback kept, when it holds at least a header;
// otherwise the installed template.
std::string templateFileOf(const ConversionContext& context, const MitsubishiFormat& format) {
  const std::string pattern = tempFolder(context) + "\\*." + std::string(format.extension);
  // Only the first plain file found counts. A short one is logged and the installed template is
  // used, without looking at the rest.
  for (const platform::FileInfo& file : context.files->findFiles(pattern)) {
    if (file.isDirectory) continue;
    if (file.size >= kMitsubishiHeaderSize) return file.path;
    context.log.writeLine("console file too short for a template " + file.path);
    break;
  }
  return templatePath(context.appDataPath, format.templateName);
}

void keepAsTemplate(const ConversionContext& context, const MitsubishiFormat& format,
                    std::string_view pressFile, std::size_t bytesRead) {
  const std::string folder = tempFolder(context);
  // Runs before the checks below, so the purge happens even when this file is not kept.
  purgeOldFiles(context, folder, format.extension, 0);
  const std::string_view name = fileNameOf(pressFile);
  // A file without a header would only make the next send fail; the installed
  // template serves it instead.
  if (name.empty() || bytesRead < kMitsubishiHeaderSize) return;
  // Copied under its own name; templateFileOf later finds it by extension.
  context.files->copyFile(pressFile, folder + "/" + std::string(name));
}

std::string percentRow(std::string_view keyBytes) {
  std::string text;
  for (std::size_t k = 0; k < keyBytes.size(); ++k) {
    if (k > 0) text += ',';
    // Bytes are read unsigned and capped at 100: 0x32 gives "50.0" and 0xC8 gives "100.0". Values
    // are joined by commas, with none at the end.
    const int percent = std::min<int>(static_cast<unsigned char>(keyBytes[k]), kFullOpening);
    text += platform::cformat("%.1f", static_cast<double>(percent));
  }
  return text;
}

}  // namespace

std::string mitsubishiFileBytes(const MitsubishiFormat& format, std::string_view templateBytes,
                                const jobs::InkKeyJob& sendJob, int pressUnits,
                                const std::vector<std::string>& brokenKeys) {
  // `units` bounds the records; the slot loop and count byte below use pressUnits as given.
  const int units = std::clamp(pressUnits, 0, kMitsubishiMaxUnits);
  const std::size_t bytesRead = std::min(templateBytes.size(), kMitsubishiTemplateLimit);
  std::string buffer(templateBytes.substr(0, bytesRead));
  // Cut to the limit and zero-filled up to it, so the fixed offsets read below never run past the
  // buffer, whatever the template's size.
  buffer.resize(kMitsubishiTemplateLimit, '\0');
  // The slot loop runs four bytes past the header; those bytes reach the file only
  // through a KRP template rest that starts right after the header.
  for (int i = 0; i < kUnitSlots; ++i) {
    buffer[kUnitSlotsOffset + i] =
        static_cast<char>(i < pressUnits && i < kNumberedSlots ? i + 1 : 0);
  }
  // Overlaps slot 15 and must follow the slot loop; only the low byte is kept.
  buffer[kUnitCountOffset] = static_cast<char>(pressUnits & 0xFF);

  std::string bytes = buffer.substr(0, kMitsubishiHeaderSize);
  std::size_t written = 0;
  // Stops at the press units or the job's separations, whichever comes first; `written` then
  // places the template rest below.
  for (; written < static_cast<std::size_t>(units) && written < sendJob.separation.size();
       ++written) {
    const std::size_t u = written;
    // An unused unit gets a whole record from an empty key row, with its template and ductor bytes
    // zero too.
    if (sendJob.separation[u].empty()) {
      bytes += binaryKeyRow("", "", static_cast<int>(kMitsubishiRecordSize));
      continue;
    }
    const std::string keys = leftTrimmedKeyText(jobs::valueAt(sendJob.keys, u));
    // The key row fills kMitsubishiKeysPerRecord bytes; the template byte and the ductor byte
    // complete the record.
    bytes += binaryKeyRow(keys, jobs::valueAt(brokenKeys, u), kMitsubishiKeysPerRecord);
    // The console's byte for unit u is copied from the same place in the template's record for
    // that unit; it is zero when the template was shorter.
    bytes += buffer[kTrailerSourceOffset + kMitsubishiRecordSize * u];
    bytes += ductorByte(jobs::valueAt(sendJob.inkSweep, u));
  }
  // Padding formats end with zero records from `units` up to kMitsubishiMaxUnits. The others keep
  // the template's bytes after the records just written: with 2 written, the rest starts after the
  // header and 2 records.
  if (format.padsToFullFile) {
    for (int u = units; u < kMitsubishiMaxUnits; ++u) {
      bytes += std::string(kMitsubishiRecordSize, '\0');
    }
  } else {
    const std::size_t restStart = kMitsubishiHeaderSize + kMitsubishiRecordSize * written;
    if (restStart < bytesRead) bytes += buffer.substr(restStart, bytesRead - restStart);
  }
  return bytes;
}

std::string mitsubishiPath(const ConversionContext& context, const MitsubishiFormat& format,
                           const jobs::InkKeyJob& sendJob) {
  // A floppy-emulator format writes into the send folder of the app data path instead of the
  // output folder.
  const bool diskora =
      formatOrNone(context.configuration.PRESS_FORMAT).delivery == Delivery::kFloppyEmulator;
  std::string path = diskora ? context.appDataPath + "\\send" : context.outputFolder;
  path += '\\';
  // COL_GRO_STATIC_NAME gives the format's fixed name, the one readMitsubishi requires.
  if (context.configuration.COL_GRO_STATIC_NAME) {
    path += format.staticName;
  } else {
    // The job's name must stay one file in the folder, whatever it holds.
    path += platform::safeFileNameComponent(sendJob.name) + "." + std::string(format.extension);
  }
  return path;
}

bool writeMitsubishi(const ConversionContext& context, const MitsubishiFormat& format,
                     const jobs::InkKeyJob& sendJob) {
  const int pressUnits = context.jobState.pressUnits;
  // Refused before the template is loaded, so no file is written or read.
  if (pressUnits < 0 || pressUnits > kMitsubishiMaxUnits) {
    context.log.writeLine(platform::cformat("%s file holds at most %d units, press has %d",
                                            std::string(format.extension).c_str(),
                                            kMitsubishiMaxUnits, pressUnits));
    return false;
  }
  const std::optional<std::string> templateBytes =
      loadTemplate(context, templateFileOf(context, format), {}, kMitsubishiTemplateLimit);
  if (!templateBytes) return false;

  // The broken keys read for the press units go into each unit's key row along with its key text.
  const std::string bytes = mitsubishiFileBytes(format, *templateBytes, sendJob, pressUnits,
                                                readBrokenKeys(context, pressUnits));
  const std::string path = mitsubishiPath(context, format, sendJob);
  if (!context.files->writeFile(path, bytes)) {
    // The error is taken right after the failed write, before the folder check makes another file
    // call.
    const int error = context.files->lastError();
    const std::string folder(path.substr(0, path.find_last_of('\\')));
    // A missing folder logs the error number; an existing folder logs the path.
    if (!context.files->directoryExists(folder)) {
      context.log.writeLine(std::string(kCouldNotCreateFileText) +
                            platform::cformat("error%d", error));
    } else {
      context.log.writeLine(std::string(kCouldNotCreateFileText) + path);
    }
    return false;
  }
  return true;
}

bool writeMitsubishiRep(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeMitsubishi(context, kMitsubishiRep, sendJob);
}

bool writeMitsubishiKrp(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeMitsubishi(context, kMitsubishiKrp, sendJob);
}

bool readMitsubishi(const ConversionContext& context, const MitsubishiFormat& format,
                    std::string_view pressFile, const jobs::InkKeyJob* sendJob,
                    jobs::InkKeyJob& readbackJob) {
  // Only files whose names end in the format's fixed name, ignoring case, are read; any other is
  // refused with a log line.
  if (!endsWithIgnoringCase(pressFile, format.staticName)) {
    context.log.writeLine("not the console's " + std::string(format.staticName) + ": " +
                          std::string(pressFile));
    return false;
  }
  const std::optional<std::string> bytes = openPressFile(context, pressFile, kMitsubishiReadLimit);
  if (!bytes) return false;
  // Kept before any record is parsed, so a file with a header but no whole record still becomes
  // the next template.
  keepAsTemplate(context, format, pressFile, bytes->size());

  // `size` bounds the records. keyCount is clamped, so a negative press key count reads no keys.
  const std::size_t size = bytes->size();
  // A record holds 97 keys, whatever the press settings say.
  const std::size_t keyCount = static_cast<std::size_t>(
      std::clamp(context.jobState.pressKeys, 0, kMitsubishiKeysPerRecord));
  const int pressUnits = context.jobState.pressUnits;
  int read = 0;
  for (int u = 0; u < pressUnits; ++u) {
    const std::size_t r =
        kMitsubishiHeaderSize + kMitsubishiRecordSize * static_cast<std::size_t>(u);
    // Only a whole record is a unit; the units after a cut one are not in the file either.
    if (r + kMitsubishiRecordSize > size) break;
    const std::size_t unit = static_cast<std::size_t>(u);
    const bool known = sendJob != nullptr && unit < sendJob->separation.size();
    // Colours and sides come from the send job when it has that unit; otherwise they are "Color"
    // and "front".
    readbackJob.separation.push_back(known ? sendJob->separation[unit] : "Color");
    const bool sided = sendJob != nullptr && unit < sendJob->side.size();
    readbackJob.side.push_back(sided ? sendJob->side[unit] : "front");
    readbackJob.keys.push_back(percentRow(std::string_view(*bytes).substr(r, keyCount)));
    // The record's last byte, read unsigned, gives a sweep of 0 to 255.
    readbackJob.inkSweep.push_back(static_cast<unsigned char>((*bytes)[r + kDuctorOffset]));
    ++read;
  }
  // A short file logs how many units it held, as in "2 of 4 units in press file ..."; reading even
  // one unit counts as success.
  if (read < pressUnits) {
    context.log.writeLine(platform::cformat("%d of %d units in press file ", read, pressUnits) +
                          std::string(pressFile));
  }
  return read > 0;
}

bool readMitsubishiRep(const ConversionContext& context, std::string_view pressFile,
                       jobs::InkKeyJob& readbackJob) {
  // Both readers take colours and sides from the context's send job.
  return readMitsubishi(context, kMitsubishiRep, pressFile, context.sendJob, readbackJob);
}

bool readMitsubishiKrp(const ConversionContext& context, std::string_view pressFile,
                       jobs::InkKeyJob& readbackJob) {
  return readMitsubishi(context, kMitsubishiKrp, pressFile, context.sendJob, readbackJob);
}

}  // namespace kestavo::formats
