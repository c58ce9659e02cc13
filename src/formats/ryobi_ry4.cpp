/*
 * Writes and reads the RY4 console file. It has a header of the key count, the job name and one
 * colour-code byte per unit, then one fixed-size record per press unit with two-byte little-endian
 * key values, a console byte and a ductor byte. A write builds these from the send job and copies
 * each console byte from the console's last file, else from the template. It then pads the result
 * to the template's length. A read checks the header, copies the file into the data folder's Temp,
 * where the next write finds it, and turns each record into a percent row and a sweep.
 */
#include "formats/ryobi_ry4.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/line_text.h"
#include "formats/output_files.h"
#include "formats/press_file_reading.h"
#include "formats/template_files.h"
#include "jobs/sibling_notifications.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::formats {

namespace {

// Six key-count digits and " R" fill bytes 0..7, the name bytes 8..15, and the colour codes start
// at 16.
constexpr std::size_t kNameOffset = 8;
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kColourCodeOffset = 16;
constexpr std::size_t kConsoleByte = 194;
constexpr std::size_t kDuctorByte = 196;
// Codes from 5 up are spot colours, renumbered in unit order by header.
constexpr int kFirstSpotCode = 5;
// The largest two-byte key value; only openings far beyond 100 % come near it.
constexpr double kMaxKeyValue = 65535.0;

// Only leading white space is dropped, so a colour of blanks trims to empty and counts as none.
std::string leftTrimmed(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  return std::string(text.substr(first));
}

bool withoutColour(std::string_view colour) {
  const std::string trimmed = leftTrimmed(colour);
  return trimmed.empty() || isDummyColour(trimmed);
}

// The data folder's "Temp": where the console's last file waits for the next write and
// what a send of the Ryobi formats empties first.
std::string tempFolder(const ConversionContext& context) { return context.appDataPath + "\\Temp"; }

// Cuts longer text and pads shorter text: ("32", 6, '0', left) gives "000032", and a ten-letter
// name at width 8 keeps its first eight letters.
std::string fixedWidth(std::string text, std::size_t width, char pad, bool padLeft) {
  if (text.size() >= width) return text.substr(0, width);
  const std::string padding(width - text.size(), pad);
  return padLeft ? padding + text : text + padding;
}

// Units at or beyond pressUnits get code 0 whatever their colour. Spot codes are handed out in
// unit order, so two spot units get 5 and 6 whatever codes colourCode gave them.
std::string header(const jobs::InkKeyJob& sendJob, std::string_view jobName, int pressUnits,
                   int pressKeys) {
  std::string bytes = fixedWidth(std::to_string(pressKeys), 6, '0', true);
  bytes += " R";
  bytes += fixedWidth(platform::trim(jobName), kNameLength, '0', false);
  int nextSpotCode = kFirstSpotCode;
  for (int u = 0; u < kRy4MaxUnits; ++u) {
    const std::string colour = jobs::valueAt(sendJob.separation, static_cast<std::size_t>(u));
    int code = 0;
    if (u < pressUnits && !withoutColour(colour)) {
      code = platform::atoiC(colourCode(leftTrimmed(colour), false));
      if (code >= kFirstSpotCode) code = nextSpotCode++;
    }
    bytes += static_cast<char>(code);
  }
  return bytes;
}

// The byte at `offset` of the console's last file, else of the template, else 0.
char consoleByte(std::size_t offset, std::string_view earlierConsoleFile,
                 std::string_view templateBytes) {
  if (offset < earlierConsoleFile.size()) return earlierConsoleFile[offset];
  if (offset < templateBytes.size()) return templateBytes[offset];
  return 0;
}

// A unit without colour gets an all-zero record, console and ductor bytes included. Key i sits at
// bytes 2i and 2i + 1, low byte first: 50 % is value 201, bytes 0xC9 then 0x00.
std::string unitRecord(const jobs::InkKeyJob& sendJob, std::size_t u, std::size_t recordOffset,
                       std::string_view templateBytes, std::string_view earlierConsoleFile) {
  std::string record(kRy4RecordSize, '\0');
  if (withoutColour(jobs::valueAt(sendJob.separation, u))) return record;
  if (u < sendJob.keys.size() && !sendJob.keys[u].empty()) {
    const std::vector<std::string> pieces = keyPieces(sendJob.keys[u]);
    const std::size_t count = std::min(pieces.size(), kRy4KeysPerRecord);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint16_t value = ry4KeyValue(pieces[i]);
      record[2 * i] = static_cast<char>(value & 0xFF);
      record[2 * i + 1] = static_cast<char>(value >> 8);
    }
  }
  // recordOffset is the record's start in the whole file, so the byte comes from the same position
  // of the earlier file or the template.
  record[kConsoleByte] =
      consoleByte(recordOffset + kConsoleByte, earlierConsoleFile, templateBytes);
  // A damaged sweep must not overflow the conversion; only the low byte is kept anyway.
  const double doubled = std::clamp(jobs::valueAt(sendJob.inkSweep, u) * 2.0, -1e9, 1e9);
  // The ductor byte holds twice the sweep: 40 gives 80, while 130 gives 260 and keeps 4.
  record[kDuctorByte] = static_cast<char>(static_cast<long long>(doubled) & 0xFF);
  return record;
}

// The console's last file: of the "*.ry4" files in "Temp" the last one read.
std::string earlierConsoleFile(const ConversionContext& context) {
  std::string kept;
  // Of several matches, the last one read in findFiles order wins. With none, the result is empty
  // and consoleByte falls back to the template.
  for (const platform::FileInfo& file : context.files->findFiles(tempFolder(context) + "\\*.ry4")) {
    if (file.isDirectory) continue;
    if (std::optional<std::string> bytes = context.files->readFile(file.path, kRy4ReadLimit)) {
      kept = std::move(*bytes);
    }
  }
  return kept;
}

// The last '/' decides; a backslash is looked for only when the path has no '/'.
std::string_view fileNameOf(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) slash = path.find_last_of('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Only the six digits and " R" are checked, not the name or the codes.
bool hasHeader(std::string_view bytes) {
  if (bytes.size() < kRy4HeaderSize || bytes[6] != ' ' || bytes[7] != 'R') return false;
  return std::all_of(bytes.begin(), bytes.begin() + 6,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Spot names are not in the file, so code 5 reads as "S1", 6 as "S2" and so on.
std::string colourOfCode(int code) {
  switch (code) {
    case 0:
      return "";
    case 1:
      return "Black";
    case 2:
      return "Cyan";
    case 3:
      return "Magenta";
    case 4:
      return "Yellow";
    default:
      return "S" + std::to_string(code - kFirstSpotCode + 1);
  }
}

// Inverts ry4KeyValue: 201 gives (201 - 1) / 4 = 50.00, 1 (a closed key) gives 0.00, and values
// above 401 are capped at 100.00.
std::string keyRowText(std::string_view record, std::size_t keyCount) {
  std::string text;
  for (std::size_t k = 0; k < keyCount; ++k) {
    const unsigned low = static_cast<unsigned char>(record[2 * k]);
    const unsigned high = static_cast<unsigned char>(record[2 * k + 1]);
    const unsigned value = low + 256 * high;
    // 0 is a key the writer left without a value; anything beyond a full opening is
    // not a key position the console can have.
    const double percent = value == 0 ? 0.0 : std::min((value - 1) / 4.0, 100.0);
    if (k > 0) text += ',';
    text += platform::cformat("%.2f", percent);
  }
  return text;
}

// A path ending in a separator gives no name, and then nothing is copied.
void keepInTemp(const ConversionContext& context, std::string_view pressFile) {
  const std::string folder = tempFolder(context);
  purgeOldFiles(context, folder, "ry4", 0);
  const std::string_view name = fileNameOf(pressFile);
  if (!name.empty()) context.files->copyFile(pressFile, folder + "\\" + std::string(name));
}

}  // namespace

// Percent is fraction x 100 and the value is 4 x percent + 1, so 0 gives 1 and 0.5 gives 201.
// Going through %f text lets atoiC truncate: 100.0 up to below 101 becomes 99, giving 397, while 2
// (200 %) gives 801.
std::uint16_t ry4KeyValue(std::string_view piece) {
  double percent = platform::atofC(piece) * 100.0;
  if (!(percent >= 0.0)) percent = 0.0;  // negative or not a number: a closed key
  std::string text = platform::cformat("%f", percent);
  if (platform::atoiC(text) == 100) text = "99.0";
  const double value = std::min(platform::atofC(text) * 4.0 + 1.0, kMaxKeyValue);
  return static_cast<std::uint16_t>(static_cast<unsigned>(value));
}

// Template bytes past the records are appended unchanged, so the file is never shorter than the
// template.
std::string ry4FileBytes(const jobs::InkKeyJob& sendJob, std::string_view jobName, int pressUnits,
                         int pressKeys, std::string_view templateBytes,
                         std::string_view earlierConsoleFile) {
  const std::size_t units = static_cast<std::size_t>(std::clamp(pressUnits, 0, kRy4MaxUnits));
  std::string bytes = header(sendJob, jobName, pressUnits, pressKeys);
  for (std::size_t u = 0; u < units; ++u) {
    bytes += unitRecord(sendJob, u, bytes.size(), templateBytes, earlierConsoleFile);
  }
  if (bytes.size() < templateBytes.size()) bytes += templateBytes.substr(bytes.size());
  return bytes;
}

std::string ry4Path(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const config::Configuration& configuration = context.configuration;
  const std::string& name =
      configuration.RY4_STATIC_NAME ? configuration.RY4_STATIC_NAME_STRING : sendJob.name;
  return outputPath(context.outputFolder, "//", name, ".RY4");
}

// The unit count is checked before any file is touched, and a missing template ends the write with
// false and no output.
bool writeRyobiRy4(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const int pressUnits = context.jobState.pressUnits;
  if (pressUnits < 0 || pressUnits > kRy4MaxUnits) {
    context.log.writeLine(platform::cformat("RY4 file holds at most %d units, press has %d",
                                            kRy4MaxUnits, pressUnits));
    return false;
  }
  const std::string earlier = earlierConsoleFile(context);
  const std::optional<std::string> templateBytes = loadTemplate(
      context, templatePath(context.appPath, kRy4TemplateName), {}, kRy4ReadLimit);
  if (!templateBytes) return false;

  const std::string path = ry4Path(context, sendJob);
  // The header name is the job state's name made into one line, while the path may use the send
  // job's name.
  const std::string bytes =
      ry4FileBytes(sendJob, oneLineText(context.jobState.jobName), pressUnits,
                   context.jobState.pressKeys, *templateBytes, earlier);
  if (!writeConsoleText(context, path, bytes)) return false;

  const config::Configuration& configuration = context.configuration;
  // Screen control hears only after a successful write: "transfer" under the fixed name, else the
  // output's file name.
  if (configuration.PELLAM_CONTROL || configuration.PELLAM_CONTROL_V1) {
    const std::string jobName =
        configuration.RY4_STATIC_NAME ? std::string("transfer") : std::string(fileNameOf(path));
    jobs::notifyScreenControl(configuration.PATH_PELLAM_COMMANDSDIR, jobName, "Transfer",
                              context.clock);
  }
  return true;
}

bool readRyobiRy4(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob) {
  const std::size_t recordsEnd = kRy4HeaderSize + kRy4RecordSize * kRy4MaxUnits;
  const std::optional<std::string> bytes = openPressFile(context, pressFile, recordsEnd);
  if (!bytes) return false;
  if (!hasHeader(*bytes)) {
    context.log.writeLine("no RY4 header in press file " + std::string(pressFile));
    return false;
  }
  // The file is kept in Temp as soon as its header passes, even if records turn out to be missing.
  keepInTemp(context, pressFile);

  // A header count of 1..kRy4KeysPerRecord is used as it stands, so "000032" gives 32 keys.
  // Anything else, such as "000000", falls back to the press's key count, clamped.
  const int headerKeys = platform::atoiC(std::string_view(*bytes).substr(0, 6));
  const int keys =
      headerKeys >= 1 && headerKeys <= static_cast<int>(kRy4KeysPerRecord)
          ? headerKeys
          : std::clamp(context.jobState.pressKeys, 0, static_cast<int>(kRy4KeysPerRecord));
  // The unit count comes from the press; a short file stops at its first incomplete record.
  const int units = std::clamp(context.jobState.pressUnits, 0, kRy4MaxUnits);
  const jobs::InkKeyJob* colourSource = context.colourSource();
  int read = 0;
  for (int u = 0; u < units; ++u) {
    const std::size_t offset = kRy4HeaderSize + kRy4RecordSize * static_cast<std::size_t>(u);
    if (offset + kRy4RecordSize > bytes->size()) break;
    const std::string_view record = std::string_view(*bytes).substr(offset, kRy4RecordSize);
    // The header code decides even when names come from the colour source: code 0 gives an empty
    // key row.
    const int code = static_cast<unsigned char>((*bytes)[kColourCodeOffset + u]);
    const std::size_t unit = static_cast<std::size_t>(u);
    if (colourSource != nullptr) {
      // Solvane's names and sides: the file knows neither a spot colour's name nor
      // which units print the back.
      readbackJob.separation.push_back(jobs::valueAt(colourSource->separation, unit));
      const bool hasUnit =
          unit < colourSource->separation.size() && unit < colourSource->side.size();
      readbackJob.side.push_back(hasUnit ? colourSource->side[unit] : "front");
    } else {
      readbackJob.separation.push_back(colourOfCode(code));
      readbackJob.side.push_back("front");
    }
    readbackJob.keys.push_back(code == 0 ? std::string()
                                         : keyRowText(record, static_cast<std::size_t>(keys)));
    // 80 reads as 40, and one byte can show at most 127.5.
    readbackJob.inkSweep.push_back(static_cast<unsigned char>(record[kDuctorByte]) / 2.0);
    ++read;
  }
  // The shortfall is logged, but the read still succeeds if at least one unit was read.
  if (read < units) {
    context.log.writeLine(platform::cformat("RY4 press file holds %d of %d units ", read, units) +
                          std::string(pressFile));
  }
  return read > 0;
}

}  // namespace kestavo::formats
