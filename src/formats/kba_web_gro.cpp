/*
 * Writes the web COL file and the GRO file, and reads GRO files back into a job. The web COL text
 * is the v2 COL text from kbaColText with a marker laid over the 20 blanks of its fourth line. The
 * GRO text is built line by line with CR LF endings: seven header lines, a line of colour codes,
 * then ten FW rows. Both writers reject a job the file can't hold, take their settings from
 * kbaColSettings for the selected press, name the file through fileStem, and hand the text to
 * writeText. The reader validates the header and all ten rows before it appends anything to the
 * readback job.
 */
#include "formats/kba_web_gro.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/line_text.h"
#include "formats/output_files.h"
#include "formats/plain_numbers.h"
#include "formats/press_file_reading.h"
#include "jobs/sibling_notifications.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEmptyColumn = "   0";
constexpr int kEmptyRowColumns = 42;
constexpr std::string_view kGroUnitNumbers = "  1  2  3  4  5  6  7  8  9 10";
constexpr std::size_t kGroHeaderLines = 8;

// With COL_GRO_STATIC_NAME on, every send goes to the same "transfer" stem and overwrites the last
// file; otherwise the job name is the stem.
std::string fileStem(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return context.configuration.COL_GRO_STATIC_NAME ? std::string("transfer") : sendJob.name;
}

// A unit past the job's separations counts as empty, as does a blank or dummy colour. Empty units
// get code 0 and a row of zero columns.
bool isEmptyUnit(const jobs::InkKeyJob& job, std::size_t unit) {
  if (unit >= job.separation.size()) return true;
  const std::string colour = platform::trim(job.separation[unit]);
  return colour.empty() || isDummyColour(colour);
}

// Adds 0.5 before truncating, so values round half up into a four-character column: 20.4 gives "
// 20" and 20.5 gives "  21".
std::string whole(double value) {
  const int number = static_cast<int>(value + 0.5);
  return platform::cformat("%4d", number);
}

// The screen-control notice goes out only after the file is written. It uses the same stem rule as
// fileStem.
bool writeText(const ConversionContext& context, const std::string& path, std::string_view text,
               const jobs::InkKeyJob& sendJob) {
  if (!context.files->writeFile(path, text)) {
    context.log.writeLine(std::string(kCouldNotCreateFileText) + path);
    return false;
  }
  const config::Configuration& configuration = context.configuration;
  if (configuration.PELLAM_CONTROL || configuration.PELLAM_CONTROL_V1) {
    jobs::notifyScreenControl(configuration.PATH_PELLAM_COMMANDSDIR,
                              configuration.COL_GRO_STATIC_NAME ? "transfer" : sendJob.name,
                              "Transfer", context.clock);
  }
  return true;
}

// Runs of blanks count as one separator, so "  1  2" gives the words "1" and "2".
std::vector<std::string> wordsOf(std::string_view line) {
  std::istringstream stream{std::string(line)};
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// The colour a console's number stands for in the code table.
std::string colourOfNumber(std::string_view table, int number) {
  if (number <= 0) return {};
  for (const auto& [key, name] : {std::pair{"BLK", "Black"}, std::pair{"CYN", "Cyan"},
                                  std::pair{"MAG", "Magenta"}, std::pair{"YEL", "Yellow"}}) {
    if (codeTableNumber(table, key) == number) return name;
  }
  for (int spot = 1; spot <= 32; ++spot) {
    if (codeTableNumber(table, platform::cformat("SPOTCOLOR %d", spot)) == number) {
      return platform::cformat("S%d", spot);
    }
  }
  return {};
}

}  // namespace

std::string kbaWebColText(const jobs::InkKeyJob& sendJob, const KbaColSettings& settings,
                          const platform::CalendarTime& today) {
  KbaColSettings v2 = settings;
  v2.version = KbaColVersion::kV2;
  std::string text = kbaColText(sendJob, v2, today);
  // The fourth line holds 20 blanks in the sheet-fed file.
  std::size_t at = 0;
  // Steps past the first three CR LF pairs to the start of the fourth line. If there are fewer
  // than three, `at` ends as npos and the text is left as it is.
  for (int line = 0; line < 3 && at != std::string::npos; ++line) {
    at = text.find(kLineEnd, at);
    if (at != std::string::npos) at += kLineEnd.size();
  }
  // The marker replaces the line only when exactly 20 blanks are there, so any other fourth line
  // passes through unchanged.
  if (at != std::string::npos && text.compare(at, 20, std::string(20, ' ')) == 0) {
    std::string marker = "Logotronic";
    marker.resize(20, ' ');
    text.replace(at, 20, marker);
  }
  return text;
}

std::string kbaGroText(const jobs::InkKeyJob& sendJob, const KbaColSettings& settings,
                       const platform::CalendarTime& today) {
  std::string text;
  auto line = [&text](std::string_view content) {
    text += content;
    text += kLineEnd;
  };
  // The year modulo 100 keeps two digits, and %02d pads day and month to two digits.
  line(platform::cformat("%02d.%02d.%02d", today.day, today.month, today.year % 100));
  line(settings.jobName);
  line(settings.pressName);
  line("1");
  line(platform::cformat("%d", settings.pressUnits));
  line(platform::cformat("%d", settings.pressKeys));
  line(kGroUnitNumbers);
  // One counter serves all ten units in unit order, so the spot numbering depends on the order of
  // the units.
  int spotCounter = 0;
  std::string codes;
  // Always ten codes of three characters each. Units past the job's size are written as 0.
  for (std::size_t u = 0; u < kKbaGroUnits; ++u) {
    const int code = isEmptyUnit(sendJob, u)
                         ? 0
                         : kbaColourCode(sendJob.separation[u], settings.colourTable, spotCounter);
    codes += platform::cformat("%3d", code);
  }
  line(codes);
  for (std::size_t u = 0; u < kKbaGroUnits; ++u) {
    std::string row = platform::cformat("FW%zu", u + 1);
    if (isEmptyUnit(sendJob, u)) {
      // An empty unit gets the same 42 columns that the reader demands of every row.
      for (int c = 0; c < kEmptyRowColumns; ++c) row += kEmptyColumn;
    } else {
      row += whole(settings.waterValues[u]);
      // The ductor is clamped at 0 from below before rounding, so a negative sweep is written as "
      // 0".
      row += whole(std::max(jobs::valueAt(sendJob.inkSweep, u), 0.0));
      row += kbaColKeyColumns(jobs::valueAt(sendJob.keys, u), settings.borderKeyControl,
                              settings.borderKey);
    }
    line(row);
  }
  return text;
}

bool writeKbaWebCol(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  if (!kbaColJobFits(sendJob)) {
    context.log.writeLine(platform::cformat("job has more units than the COL file holds: %zu of %d",
                                            sendJob.separation.size(), kKbaColUnits));
    return false;
  }
  const KbaColSettings settings = kbaColSettings(context, selectedPressName(context));
  const std::string path =
      outputPath(context.outputFolder, "\\", fileStem(context, sendJob), ".COL");
  return writeText(context, path, kbaWebColText(sendJob, settings, context.clock.localTime()),
                   sendJob);
}

bool writeKbaGro(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  // Units past the tenth are allowed only when they are empty. The first non-empty one fails the
  // write before any file is made.
  for (std::size_t u = kKbaGroUnits; u < sendJob.separation.size(); ++u) {
    if (!isEmptyUnit(sendJob, u)) {
      context.log.writeLine(
          platform::cformat("job has more units than the GRO file holds: %zu of %d",
                            sendJob.separation.size(), kKbaGroUnits));
      return false;
    }
  }
  const KbaColSettings settings = kbaColSettings(context, selectedPressName(context));
  const std::string path =
      outputPath(context.outputFolder, "\\", fileStem(context, sendJob), ".GRO");
  return writeText(context, path, kbaGroText(sendJob, settings, context.clock.localTime()),
                   sendJob);
}

bool readKbaGroText(const ConversionContext& context, std::string_view text,
                    jobs::InkKeyJob& readbackJob) {
  const std::vector<std::string_view> lines = linesOf(text);
  if (lines.size() < kGroHeaderLines || lines[6] != kGroUnitNumbers) {
    context.log.writeLine("no GRO header in press file");
    return false;
  }
  const int units = std::clamp(platform::atoiC(lines[4]), 0, kKbaGroUnits);
  const std::vector<std::string> codes = wordsOf(lines[7]);
  // The file always has its ten rows, whatever the press.
  if (lines.size() < kGroHeaderLines + kKbaGroUnits) {
    context.log.writeLine("GRO file cut before its last row");
    return false;
  }
  struct Row {
    double ductor = 0;
    std::string keys;
  };
  std::vector<Row> rows;
  // A negative press key count counts as zero, so no key columns are kept.
  const std::size_t keyCount = static_cast<std::size_t>(std::max(context.jobState.pressKeys, 0));
  for (int u = 0; u < kKbaGroUnits; ++u) {
    const std::vector<std::string> words =
        wordsOf(lines[kGroHeaderLines + static_cast<std::size_t>(u)]);
    // Every row has its 42 columns at least; a shorter one was cut.
    if (words.size() < 1 + kEmptyRowColumns || words[0] != platform::cformat("FW%d", u + 1) ||
        !std::all_of(words.begin() + 1, words.end(),
                     [](const std::string& word) { return isPlainNumber(word); })) {
      context.log.writeLine(platform::cformat("damaged row FW%d in GRO file", u + 1));
      return false;
    }
    Row row;
    // Word 1 is water and is skipped. Word 2 is the ductor. Keys start at word 3 and are joined by
    // commas, at most keyCount of them: with keyCount 2 and keys "25 50 75", the result is
    // "25,50".
    row.ductor = platform::atofC(words[2]);
    for (std::size_t k = 3; k < words.size() && k - 3 < keyCount; ++k) {
      if (k > 3) row.keys += ',';
      row.keys += words[k];
    }
    // All ten rows are checked, but only the first `units` of them are kept.
    if (u < units) rows.push_back(std::move(row));
  }
  const jobs::InkKeyJob* source = context.colourSource();
  for (std::size_t u = 0; u < rows.size(); ++u) {
    if (source != nullptr) {
      readbackJob.separation.push_back(jobs::valueAt(source->separation, u));
      readbackJob.side.push_back(u < source->side.size() ? source->side[u] : "front");
    } else {
      const int code = u < codes.size() ? platform::atoiC(codes[u]) : 0;
      readbackJob.separation.push_back(colourOfNumber(context.pressPaths.colorsNumbering, code));
      readbackJob.side.push_back("front");
    }
    readbackJob.keys.push_back(rows[u].keys);
    readbackJob.inkSweep.push_back(rows[u].ductor);
  }
  return true;
}

bool readKbaGro(const ConversionContext& context, std::string_view pressFile,
                jobs::InkKeyJob& readbackJob) {
  // readPressFile loads the press file; the callback parses its text into the readback job.
  return readPressFile(context, pressFile, readbackJob, [&](std::string_view text) {
    return readKbaGroText(context, text, readbackJob);
  });
}

}  // namespace kestavo::formats
