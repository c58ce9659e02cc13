/*
 * Writes and reads the column-aligned COL job file. kbaColText lays out a fixed header (date, job
 * name, press name, unit and key counts), then colour-code rows, then two blocks of "FW<n>" rows
 * holding each unit's water, ductor and key columns. For reading, kbaColRow finds a unit's FW row
 * after the header, and readKbaColText stops at the first unit without one. readKbaCol also copies
 * each file it reads into the Temp folder. With USE_WATER_FROM_CONSOLE set, earlierConsoleFile
 * later finds that copy, and a write takes its water values from it.
 */
#include "formats/kba_col.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>

#include "config/press_settings_paths.h"
#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/key_texts.h"
#include "formats/line_text.h"
#include "formats/output_files.h"
#include "formats/press_file_reading.h"
#include "jobs/sibling_notifications.h"
#include "platform/files.h"
#include "platform/read_limits.h"
#include "platform/text.h"
#include "xml/xml_node.h"

namespace kestavo::formats {

namespace {

constexpr std::string_view kTempFolder = "\\Temp";
constexpr std::string_view kColExtension = "col";
constexpr std::string_view kEmptyColumn = "   0";
constexpr std::string_view kLineEnd = "\r\n";
// A unit with nothing to print fills its FW row with this many "   0" columns.
constexpr int kEmptyRowColumns = 42;
constexpr int kMinKeyColumns = 40;
constexpr std::size_t kMaxKeyPieces = 100;
// Lines of the header and the colour rows, counting from 0.
constexpr std::size_t kKeyCountLine = 7;
// Job and press names stand in the header; no row is looked for there.
constexpr std::size_t kHeaderLines = 8;
constexpr std::size_t kFirstCodeRowLine = 10;
constexpr std::size_t kSecondCodeRowLine = 11;

// Only leading white space goes; isEmptyUnit trims the rest itself.
std::string leftTrimmed(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  return std::string(text.substr(first));
}

std::string colourOf(const jobs::InkKeyJob& job, int unit) {
  return jobs::valueAt(job.separation, static_cast<std::size_t>(unit));
}

// A unit without colour gets the neutral columns everywhere in the file.
bool isEmptyUnit(const jobs::InkKeyJob& job, int unit) {
  // A colour of only white space counts as empty, like no colour at all or the dummy marker.
  const std::string colour = leftTrimmed(colourOf(job, unit));
  return colour.empty() || isDummyColour(platform::trim(colour));
}

// Codes are right-aligned in three characters: 5 gives "  5", 12 gives " 12".
std::string codeColumn(int code) {
  return platform::cformat(code < 10 ? "  %d" : " %d", code);
}

// The code columns of units first .. first + count - 1. The spot counter runs on
// through every row of the file.
std::string codeColumns(const jobs::InkKeyJob& job, const KbaColSettings& settings, int first,
                        int count, int& spotCounter) {
  std::string row;
  // Empty units write "  0" and leave spotCounter alone; every other unit's code comes from
  // kbaColourCode with the counter the caller passes.
  for (int unit = first; unit < first + count; ++unit) {
    if (isEmptyUnit(job, unit)) {
      row += "  0";
    } else {
      row += codeColumn(kbaColourCode(colourOf(job, unit), settings.colourTable, spotCounter));
    }
  }
  return row;
}

std::string numberColumn(double value) {
  if (value < 9.5) return platform::cformat("   %1.f", value);
  if (value < 99.5) return platform::cformat("  %2.f", value);
  return platform::cformat(" %3.f", value);
}

// The same right-aligned four-character column for whole water values: 7 gives "   7", 120 gives "
// 120".
std::string waterColumn(int water) {
  if (water < 10) return platform::cformat("   %d", water);
  if (water < 100) return platform::cformat("  %d", water);
  return platform::cformat(" %d", water);
}

// The water of the console's last file wins over the configured value, but only when that file has
// a readable row for this unit.
int waterOf(const KbaColSettings& settings, int unit) {
  if (settings.earlierConsoleFile) {
    if (std::optional<KbaColRow> row = kbaColRow(*settings.earlierConsoleFile, unit)) {
      return row->water;
    }
  }
  return settings.waterValues[static_cast<std::size_t>(unit)];
}

std::string fwRow(const jobs::InkKeyJob& job, const KbaColSettings& settings, int unit,
                  int rowNumber) {
  std::string row = platform::cformat("FW%d", rowNumber);
  // A unit past the file's units, or one without colour, writes kEmptyRowColumns closed columns
  // after its FW name.
  if (unit >= kKbaColUnits || isEmptyUnit(job, unit)) {
    for (int column = 0; column < kEmptyRowColumns; ++column) row += kEmptyColumn;
    return row;
  }
  const std::size_t index = static_cast<std::size_t>(unit);
  row += waterColumn(waterOf(settings, unit));
  row += numberColumn(jobs::valueAt(job.inkSweep, index));
  // A unit without a key row gets the columns of an empty one.
  static const std::string noKeys;
  const std::string& keys = index < job.keys.size() ? job.keys[index] : noKeys;
  row += kbaColKeyColumns(keys, settings.borderKeyControl, settings.borderKey);
  return row;
}

void addLine(std::string& text, std::string_view line) {
  text += line;
  text += kLineEnd;
}

// Like linesOf, but a line end at the very end is followed by an empty line, which the
// COL reader counts.
std::vector<std::string_view> colLinesOf(std::string_view text) {
  // Example: "a\r\nb\r\n" gives "a", "b" and a final "", and an empty text gives one empty line; a
  // CR before each LF is dropped.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> wordsOf(std::string_view line) {
  // Splits on any run of white space, so the COL's padded columns come out as bare words.
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    const std::size_t start = at;
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    if (at > start) words.emplace_back(line.substr(start, at - start));
  }
  return words;
}

// A plain decimal number: an optional sign, digits, optionally a point and digits.
bool isNumber(std::string_view word) {
  // Accepts "12", "-3." and "+0.50"; rejects ".5", "1e3" and "".
  std::size_t at = 0;
  if (at < word.size() && (word[at] == '-' || word[at] == '+')) ++at;
  const std::size_t digitsStart = at;
  while (at < word.size() && std::isdigit(static_cast<unsigned char>(word[at]))) ++at;
  if (at == digitsStart) return false;
  if (at < word.size() && word[at] == '.') {
    ++at;
    while (at < word.size() && std::isdigit(static_cast<unsigned char>(word[at]))) ++at;
  }
  return at == word.size();
}

// The colour whose number in the code table is `code`, spelled as a colour name where
// it is a process colour ("SPOTCOLOR 2" for a spot colour); empty for 0 or no entry.
std::string colourOfCode(std::string_view colourTable, int code) {
  // colourTable is read as ";"-separated "name:code" pairs. The first pair whose code matches
  // wins, and pairs without ":" are passed over. Example: with "BLK:1;CYN:2", code 2 gives "Cyan"
  // and code 7 gives "".
  if (code == 0) return {};
  std::size_t start = 0;
  while (start < colourTable.size()) {
    std::size_t end = colourTable.find(';', start);
    if (end == std::string_view::npos) end = colourTable.size();
    const std::string_view pair = colourTable.substr(start, end - start);
    const std::size_t colon = pair.find(':');
    if (colon != std::string_view::npos && platform::atoiC(pair.substr(colon + 1)) == code) {
      const std::string key = platform::trim(pair.substr(0, colon));
      if (key == "BLK") return "Black";
      if (key == "CYN") return "Cyan";
      if (key == "MAG") return "Magenta";
      if (key == "YEL") return "Yellow";
      return key;
    }
    start = end + 1;
  }
  return {};
}

std::string colourFromCodeRows(const std::vector<std::string_view>& lines,
                               std::string_view colourTable, int unit) {
  const std::size_t line = unit < kKbaColFirstBlockUnits ? kFirstCodeRowLine : kSecondCodeRowLine;
  if (line >= lines.size()) return {};
  const std::vector<std::string> codes = wordsOf(lines[line]);
  const std::size_t column = static_cast<std::size_t>(unit % kKbaColFirstBlockUnits);
  if (column >= codes.size() || !isNumber(codes[column])) return {};
  return colourOfCode(colourTable, platform::atoiC(codes[column]));
}

// The key count of line 8, when it is a sensible cut for `columns` key columns.
std::size_t keyColumnsToRead(const std::vector<std::string_view>& lines, std::size_t columns) {
  // Example: a key count line "36" with 40 key columns reads 36 keys; "0", "41", two words or no
  // such line read all columns.
  if (kKeyCountLine >= lines.size()) return columns;
  const std::vector<std::string> words = wordsOf(lines[kKeyCountLine]);
  if (words.size() != 1 || !isNumber(words[0])) return columns;
  const int count = platform::atoiC(words[0]);
  if (count < 1 || static_cast<std::size_t>(count) > columns) return columns;
  return static_cast<std::size_t>(count);
}

std::string joined(const std::vector<std::string>& values, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += values[i];
  }
  return text;
}

std::string tempFolder(std::string_view appDataPath) {
  return std::string(appDataPath) + std::string(kTempFolder);
}

std::string fileNameOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool screenControlInUse(const config::Configuration& configuration) {
  // Either version of the screen control setting turns the notification on.
  return configuration.PELLAM_CONTROL || configuration.PELLAM_CONTROL_V1;
}

bool writeWholeFile(const ConversionContext& context, const std::string& path,
                    std::string_view text) {
  // Each failure gets one log line, told apart by the error code of the failed write.
  if (context.files->writeFile(path, text)) return true;
  const int error = context.files->lastError();
  if (platform::isRefusedLink(error)) {
    context.log.writeLine("refused link " + path);
  } else if (platform::isOutOfSpace(error)) {
    // The file could be made but not filled; the old one is still whole.
    context.log.writeLine("savecol catch error: " + platform::errorText(error));
  } else {
    context.log.writeLine(std::string(kCouldNotCreateFileText) + path +
                          platform::cformat(" error%d", error));
  }
  return false;
}

}  // namespace

KbaColSettings kbaColSettings(const ConversionContext& context, std::string pressName,
                              KbaColVersion version) {
  const config::PressPaths& paths = context.pressPaths;
  KbaColSettings settings;
  settings.version = version;
  // Job and press names are forced onto one line because each has a header line of its own.
  settings.jobName = oneLineText(context.jobState.jobName);
  settings.pressName = oneLineText(pressName);
  settings.pressUnits = context.jobState.pressUnits;
  settings.pressKeys = context.jobState.pressKeys;
  settings.standardColours = paths.kbaColStandardColors;
  settings.colourTable = paths.colorsNumbering;
  std::copy(paths.waterValues.begin(), paths.waterValues.end(), settings.waterValues.begin());
  settings.borderKeyControl = paths.borderKeyControlKba;
  settings.borderKey = paths.borderKeyKba;
  // The console's last file is looked up only when water is to come from the console.
  if (context.configuration.USE_WATER_FROM_CONSOLE) {
    settings.earlierConsoleFile = earlierConsoleFile(context);
  }
  return settings;
}

std::string kbaColKeyColumns(std::string_view keysText, bool borderKeyControl, int borderKey) {
  std::vector<std::string> pieces = keyPieces(keysText);
  // At most kMaxKeyPieces keys are taken. Each value goes through kbaColKeyText and back to a
  // number, so a column shows the value as that key text gives it.
  if (pieces.size() > kMaxKeyPieces) pieces.resize(kMaxKeyPieces);
  std::vector<double> values;
  values.reserve(pieces.size());
  for (const std::string& piece : pieces) {
    values.push_back(platform::atofC(kbaColKeyText(platform::atofC(piece))));
  }
  // Border keys are written as configured, with the number formats.
  std::vector<bool> border(values.size(), false);
  // From both ends inward, pairs of keys are set to borderKey while both ends are closed, stopping
  // at the first open end. Example: values 0, 0.4, 25, 0 with borderKey 5 turn keys 1 and 4 into
  // 5, key 2 is open, and the columns read "   5   1  25   5" followed by 36 closed ones.
  if (borderKeyControl && !values.empty()) {
    for (std::size_t left = 0, right = values.size() - 1;
         left <= right && values[left] == 0.0 && values[right] == 0.0; ++left, --right) {
      values[left] = borderKey;
      values[right] = borderKey;
      border[left] = border[right] = true;
      // With left and right both at 0, the break stops --right from wrapping round and the loop
      // from reading past the row.
      if (right == 0) break;
    }
  }
  std::string columns;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double value = values[i];
    if (border[i]) {
      columns += numberColumn(value);
    } else if (value > 0.0 && value <= 1.0) {
      columns += "   1";  // every open key shows at least 1
    } else if (value > 1.0) {
      columns += numberColumn(value);
    } else {
      columns += kEmptyColumn;  // closed, or a negative opening that no key can have
    }
  }
  // Rows shorter than kMinKeyColumns are padded with closed keys; longer ones keep all their
  // columns.
  for (std::size_t column = values.size(); column < kMinKeyColumns; ++column) {
    columns += kEmptyColumn;
  }
  return columns;
}

bool kbaColJobFits(const jobs::InkKeyJob& sendJob) {
  // A job fits when every unit past the file's units is empty or the dummy colour.
  for (std::size_t unit = kKbaColUnits; unit < sendJob.separation.size(); ++unit) {
    if (!isEmptyUnit(sendJob, static_cast<int>(unit))) return false;
  }
  return true;
}

std::string kbaColText(const jobs::InkKeyJob& sendJob, const KbaColSettings& settings,
                       const platform::CalendarTime& today) {
  const bool v2 = settings.version == KbaColVersion::kV2;
  // Only a press of exactly 10 units fills the "9 10" row and the second code row with the units
  // past the first block.
  const bool tenUnits = settings.pressUnits == 10;
  std::string text;
  // V2 writes the date as dd.mm.yy and a "." after the job name; V1 writes dd.mm.yyyy and the bare
  // name.
  if (v2) {
    addLine(text, platform::cformat("%02d.%02d.%02d", today.day, today.month, today.year % 100));
    addLine(text, settings.jobName + ".");
  } else {
    addLine(text, platform::cformat("%02d.%02d.%04d", today.day, today.month, today.year));
    addLine(text, settings.jobName);
  }
  addLine(text, settings.pressName);
  addLine(text, std::string(20, ' '));
  addLine(text, std::string(80, ' '));
  addLine(text, "1");
  // The count is right-aligned in two characters: 8 gives " 8", 10 gives "10".
  addLine(text, platform::cformat(settings.pressUnits <= 9 ? " %d" : "%d", settings.pressUnits));
  addLine(text, platform::cformat("%d", settings.pressKeys));

  // One counter serves all code rows of this file, in the order they are written.
  int spotCounter = 0;
  if (settings.standardColours) {
    addLine(text, "  1  2  3  4  5  6  7  8");
  } else {
    addLine(text, codeColumns(sendJob, settings, 0, kKbaColFirstBlockUnits, spotCounter));
  }
  addLine(text, tenUnits ? "  9 10  0  0  0  0  0  0" : "  0  0  0  0  0  0  0  0");
  addLine(text, codeColumns(sendJob, settings, 0, kKbaColFirstBlockUnits, spotCounter));
  if (tenUnits) {
    addLine(text, codeColumns(sendJob, settings, kKbaColFirstBlockUnits,
                              kKbaColUnits - kKbaColFirstBlockUnits, spotCounter) +
                      "  0  0  0  0");
  } else {
    addLine(text, "  0  0  0  0  0  0  0  0");
  }

  addLine(text, "  0");
  addLine(text, "  0");
  // Both blocks number their rows from FW1, which is why kbaColRow looks for the second occurrence
  // of a name for units of the second block.
  for (int row = 1; row <= kKbaColFirstBlockUnits; ++row) {
    addLine(text, fwRow(sendJob, settings, row - 1, row));
  }
  addLine(text, "  0");
  addLine(text, "  0");
  for (int row = 1; row <= kKbaColFirstBlockUnits; ++row) {
    addLine(text, fwRow(sendJob, settings, kKbaColFirstBlockUnits + row - 1, row));
  }
  // V2 ends with this column and no line end.
  if (v2) text += "       0";
  return text;
}

std::string kbaColPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return outputPath(context.outputFolder, "\\", sendJob.name, ".COL");
}

std::string selectedPressName(const ConversionContext& context) {
  const std::optional<std::string> text =
      context.files->readWholeFile(
          config::pressSettingsPaths(context.appDataPath).pressConnectionXml,
          platform::kSettingsFileLimit);
  if (!text) return {};
  // A read or parse failure, or a document without a Press holding a PressName, gives an empty
  // name.
  xml::XmlNode document("", "", xml::kDocument);
  xml::XmlParseOptions options;
  options.escapeChar = '\0';
  if (!document.load(*text, options) || options.errorOccurred) return {};
  const xml::XmlNode* press = document.findDescendant("Press");
  const xml::XmlNode* name = press ? press->findDescendant("PressName") : nullptr;
  return name ? name->value : std::string();
}

std::optional<std::string> earlierConsoleFile(const ConversionContext& context) {
  std::optional<std::string> last;
  const std::string pattern = tempFolder(context.appDataPath) + "\\*." + std::string(kColExtension);
  // Directories are skipped, and the last readable file in the listing's order is the one
  // returned; with none, the result is nullopt.
  for (const platform::FileInfo& file : context.files->findFiles(pattern)) {
    if (file.isDirectory) continue;
    if (std::optional<std::string> text = context.files->readWholeFile(file.path, platform::kConsoleFileLimit)) last = std::move(text);
  }
  return last;
}

bool writeKbaCol(const ConversionContext& context, const jobs::InkKeyJob& sendJob,
                 KbaColVersion version) {
  // The fit check comes first, so nothing is written for a job with colours past the file's units.
  if (!kbaColJobFits(sendJob)) {
    context.log.writeLine(platform::cformat(
        "job has more units than the COL file holds: %zu of %d", sendJob.separation.size(),
        kKbaColUnits));
    return false;
  }
  const KbaColSettings settings =
      kbaColSettings(context, selectedPressName(context), version);
  const std::string path = kbaColPath(context, sendJob);
  if (!writeWholeFile(context, path, kbaColText(sendJob, settings, context.clock.localTime()))) {
    return false;
  }
  // The screen control hears of the transfer only after the file was written.
  if (screenControlInUse(context.configuration)) {
    jobs::notifyScreenControl(context.configuration.PATH_PELLAM_COMMANDSDIR, sendJob.name,
                              "Transfer", context.clock);
  }
  return true;
}

bool writeKbaColV1(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeKbaCol(context, sendJob, KbaColVersion::kV1);
}

bool writeKbaColV2(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeKbaCol(context, sendJob, KbaColVersion::kV2);
}

std::optional<KbaColRow> kbaColRow(std::string_view text, int unit) {
  if (unit < 0 || unit >= kKbaColUnits) return std::nullopt;
  const bool firstBlock = unit < kKbaColFirstBlockUnits;
  const std::string name =
      platform::cformat("FW%d", firstBlock ? unit + 1 : unit - kKbaColFirstBlockUnits + 1);
  // Second-block units share their FW names with the first block, so their row is the second line
  // with that name.
  int occurrencesLeft = firstBlock ? 1 : 2;
  const std::vector<std::string_view> lines = colLinesOf(text);
  for (std::size_t at = kHeaderLines; at < lines.size(); ++at) {
    std::vector<std::string> words = wordsOf(lines[at]);
    // The pre-decrement skips every match before the wanted one.
    if (words.empty() || words[0] != name || --occurrencesLeft > 0) continue;
    // A damaged row stands for its unit all the same: the next one is another unit's.
    if (words.size() < 3 || !std::all_of(words.begin() + 1, words.end(), isNumber)) {
      return std::nullopt;
    }
    // After the name come the water, the ductor and then the key columns; a row of exactly three
    // words has no keys.
    KbaColRow row;
    row.water = platform::atoiC(words[1]);
    row.ductor = platform::atofC(words[2]);
    row.keys.assign(std::make_move_iterator(words.begin() + 3),
                    std::make_move_iterator(words.end()));
    return row;
  }
  return std::nullopt;
}

int readKbaColText(std::string_view text, const jobs::InkKeyJob* colourSource,
                   std::string_view colourTable, jobs::InkKeyJob& readbackJob) {
  const std::vector<std::string_view> lines = colLinesOf(text);
  int units = 0;
  // Units are read in order up to the first without a valid row, so a damaged row also drops every
  // unit after it.
  for (int unit = 0; unit < kKbaColUnits; ++unit) {
    const std::optional<KbaColRow> row = kbaColRow(text, unit);
    if (!row) break;
    const std::size_t index = static_cast<std::size_t>(unit);
    // With a colour source, the colour comes from it, and so does the side when the source has
    // both a colour and a side for the unit. Without a source, colours come from the code rows and
    // every side is front.
    if (colourSource != nullptr) {
      readbackJob.separation.push_back(jobs::valueAt(colourSource->separation, index));
      const bool hasUnit = index < colourSource->separation.size() &&
                           index < colourSource->side.size();
      readbackJob.side.push_back(hasUnit ? colourSource->side[index] : "front");
    } else {
      readbackJob.separation.push_back(colourFromCodeRows(lines, colourTable, unit));
      readbackJob.side.push_back("front");
    }
    // Key columns are cut to the header's key count when that count is sensible.
    readbackJob.keys.push_back(joined(row->keys, keyColumnsToRead(lines, row->keys.size())));
    readbackJob.inkSweep.push_back(row->ductor);
    ++units;
  }
  return units;
}

bool readKbaCol(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob) {
  return readPressFile(context, pressFile, readbackJob, [&](std::string_view text) {
    // Every earlier copy goes, whatever the clocks say, so the next write cannot take
    // its water values from an older file than this one.
    const std::string temp = tempFolder(context.appDataPath);
    purgeOldFiles(context, temp, kColExtension, std::numeric_limits<std::int64_t>::min());
    context.files->makeDirectory(temp);
    context.files->copyFile(pressFile, temp + "\\" + fileNameOf(pressFile));

    const int units = readKbaColText(text, context.colourSource(),
                                     context.pressPaths.colorsNumbering, readbackJob);
    // A file holding some units but fewer than kKbaColUnits gets a log line; the parse answers
    // true either way.
    if (units > 0 && units < kKbaColUnits) {
      context.log.writeLine(platform::cformat("press file holds %d of %d units ", units,
                                              kKbaColUnits) +
                            std::string(pressFile));
    }
    return true;
  });
}

}  // namespace kestavo::formats
