/*
 * Builds and reads the Eltromat sectioned text file. writeEltromat loads the template and refuses
 * a press with more keys than kEltromatMaxSteps. It gathers an EltromatStamp from the job state,
 * the colour table and the clock. eltromatText then patches the header date and the machine's job
 * name, restamping each section's CRC line, and replaces the unit section with new unit blocks
 * that carry their own CRC. readEltromatText walks the unit blocks back, refills units the writer
 * left out as empty places, and takes colours and sides from the preview job when the context has
 * one.
 */
#include "formats/eltromat.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/key_texts.h"
#include "formats/line_text.h"
#include "formats/output_files.h"
#include "formats/press_file_reading.h"
#include "formats/template_files.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::formats {

namespace {

// Every written line ends in CRLF, also inside checksummed bodies, so both bytes count in the CRC.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeaderBegin = "[HEADER_BEGIN]";
constexpr std::string_view kHeaderEnd = "[HEADER_END]";
constexpr std::string_view kMachineBegin = "[MACHINE_BEGIN]";
constexpr std::string_view kMachineEnd = "[MACHINE_END]";
constexpr std::string_view kUnitsBegin = "[PRUNIT_BEGIN]";
constexpr std::string_view kUnitsEnd = "[PRUNIT_END]";
constexpr std::string_view kUnitBegin = "[UNIT_BEGIN]";
constexpr std::string_view kUnitEnd = "[UNIT_END]";
constexpr std::string_view kChecksumKey = "CRC=";
// The JOB= value is cut to this many bytes.
constexpr std::size_t kJobNameLength = 20;
// A unit number beyond this is not taken as a place: filling the gap up to it would
// turn one damaged number into thousands of empty units.
constexpr int kMaxUnitNumber = 64;

// Where `key` starts a line of `text`, or npos: a key inside another key's value (a
// job named "CRC=1") is not the key.
std::size_t findKeyAtLineStart(std::string_view text, std::string_view key,
                               std::size_t from = 0) {
  // The search restarts one past each hit. In "JOB=CRC=1\r\nCRC= 5" the first "CRC=" follows '='
  // and is skipped; the second follows '\n' and is returned.
  for (std::size_t at = text.find(key, from); at != std::string_view::npos;
       at = text.find(key, at + 1)) {
    if (at == 0 || text[at - 1] == '\n') return at;
  }
  return std::string_view::npos;
}

std::size_t lineEndFrom(std::string_view text, std::size_t from) {
  // A value ends at either CR or LF, so CRLF and bare-LF files both work; a value on a last line
  // with no line end runs to the end of the text.
  const std::size_t end = text.find_first_of("\r\n", from);
  return end == std::string_view::npos ? text.size() : end;
}

// The value after `key` up to the line end, or nullopt when the key is missing.
std::optional<std::string_view> valueOf(std::string_view text, std::string_view key) {
  const std::size_t at = findKeyAtLineStart(text, key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  // The view points into `text` and must not outlive it.
  return text.substr(start, lineEndFrom(text, start) - start);
}

void replaceValue(std::string& text, std::string_view key, std::string_view value) {
  const std::size_t at = findKeyAtLineStart(text, key);
  // A body without the key is left as it is; no key line is added.
  if (at == std::string::npos) return;
  const std::size_t start = at + key.size();
  text.replace(start, lineEndFrom(text, start) - start, value);
}

// The body of a section runs from the line after its begin marker to its end marker.
// `patch` changes it; then everything from its checksum key on is replaced by the
// checksum line of what stands before it.
void stampSection(std::string& text, std::string_view beginMarker, std::string_view endMarker,
                  const std::function<void(std::string&)>& patch) {
  const std::size_t begin = text.find(beginMarker);
  // When the begin or end marker is missing, the text stays unchanged and no CRC is written.
  if (begin == std::string::npos) return;
  std::size_t bodyStart = begin + beginMarker.size();
  // The line end after the begin marker is skipped, CRLF or bare LF, so the body starts on the
  // first key line.
  if (text.compare(bodyStart, kLineEnd.size(), kLineEnd) == 0) {
    bodyStart += kLineEnd.size();
  } else if (bodyStart < text.size() && text[bodyStart] == '\n') {
    ++bodyStart;
  }
  const std::size_t end = text.find(endMarker, bodyStart);
  if (end == std::string::npos) return;
  std::string body = text.substr(bodyStart, end - bodyStart);
  patch(body);
  // The old CRC line and everything after it in the body are dropped; a body without one simply
  // gets a CRC line appended. The sum covers every byte before it, line ends included.
  const std::size_t checksumAt = findKeyAtLineStart(body, kChecksumKey);
  if (checksumAt != std::string::npos) body.resize(checksumAt);
  body += eltromatChecksumLine(body);
  text.replace(bodyStart, end - bodyStart, body);
}

// At most `length` bytes of `text`, never ending inside a UTF-8 sequence.
std::string cutToLength(std::string_view text, std::size_t length) {
  if (text.size() <= length) return std::string(text);
  std::size_t cut = length;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

bool isColouredUnit(std::string_view colour) {
  // Blank names and "dummycolor" in any case are not coloured; unitSection writes no block for
  // them.
  const std::string lower = platform::toLower(platform::trim(colour));
  return !lower.empty() && lower != "dummycolor";
}

std::string consoleColourName(std::string_view colour) {
  // The name is trimmed, upper-cased and cut at "**", so "Cyan**2" becomes "CYAN".
  std::string name = platform::toUpper(platform::trim(colour));
  const std::size_t marker = name.find("**");
  if (marker != std::string::npos) name.resize(marker);
  return name;
}

std::string unitBlock(const jobs::InkKeyJob& job, std::size_t unit, const EltromatStamp& stamp,
                      int& spotCounter) {
  const std::string name = consoleColourName(job.separation[unit]);
  const std::uint32_t colour = jobs::valueAt(job.displayColor, unit);
  // NR is the unit's place in the job, not its count among written blocks, so skipped units leave
  // gaps that the reader refills.
  const int number = static_cast<int>(unit) + 1;
  static const std::string noKeys;
  // A unit without a key text still gets a full STEP_VALUE of unused-key texts, up to pressKeys.
  const std::string& keys = unit < job.keys.size() ? job.keys[unit] : noKeys;

  std::string body;
  const auto line = [&body](std::string_view text) {
    body += text;
    body += kLineEnd;
  };
  line(platform::cformat("NR=%d", number));
  line("UPPER_LOWER=u");
  // spotCounter is held by unitSection and passed by reference. It starts at 0 for each file, so
  // kbaColourCode can go on counting spot colours across blocks.
  line(platform::cformat("COLOR_CODE=%d",
                         kbaColourCode(name, stamp.colourTable, spotCounter)));
  line("COLOR_NAME=" + name);
  // The colour is written low byte first: 0x00336699 gives "153, 102, 51, ".
  line(platform::cformat("COLOR_VIEW=%d, %d, %d, ", static_cast<int>(colour & 0xFF),
                         static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>((colour >> 16) & 0xFF)));
  line("STEP_VALUE=" + eltromatStepValues(keys, stamp.pressKeys));
  line("STATUS_VALUE=0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,");
  // The ink sweep is rounded to a whole number, so 20 gives "DUKTOR=20".
  line(platform::cformat("DUKTOR=%.0f", jobs::valueAt(job.inkSweep, unit)));
  line("WATER=0");
  line("VIBRATOR=0");
  line("ASSIGNED_UL=u");
  line(platform::cformat("ASSIGNED_NR=%d", number));

  std::string block(kUnitBegin);
  block += kLineEnd;
  block += body;
  // The block's CRC covers its key lines only, not the UNIT_BEGIN marker.
  block += eltromatChecksumLine(body);
  block += kUnitEnd;
  block += kLineEnd;
  return block;
}

std::string unitSection(const jobs::InkKeyJob& job, const EltromatStamp& stamp) {
  std::string section(kUnitsBegin);
  section += kLineEnd;
  // A negative pressUnits counts as 0. Units beyond the press's unit count or beyond the
  // separation list are not written.
  const std::size_t units = std::min(static_cast<std::size_t>(std::max(stamp.pressUnits, 0)),
                                     job.separation.size());
  int spotCounter = 0;
  for (std::size_t unit = 0; unit < units; ++unit) {
    if (isColouredUnit(job.separation[unit])) section += unitBlock(job, unit, stamp, spotCounter);
  }
  // The section is returned without PRUNIT_END, because eltromatText replaces only up to that
  // marker and keeps it.
  return section;
}

// The step values of a block in percent with one decimal, and their sum. Only pieces
// that a "," closes are values.
std::pair<std::string, double> readStepValues(std::string_view values) {
  std::string row;
  double sum = 0.0;
  std::size_t start = 0;
  for (std::size_t comma = values.find(','); comma != std::string_view::npos;
       comma = values.find(',', start)) {
    const double value = platform::atofC(values.substr(start, comma - start));
    row += platform::cformat("%.1f,", value);
    sum += value;
    start = comma + 1;
  }
  // Drops the last comma of the row.
  if (!row.empty()) row.pop_back();
  return {row, sum};
}

void appendColourAndSide(const jobs::InkKeyJob* colourSource, std::size_t index,
                         std::string_view blockColour, jobs::InkKeyJob& readbackJob) {
  // Without a colour source, the colour comes from the block itself, trimmed, and the side is
  // "front".
  if (colourSource == nullptr) {
    readbackJob.separation.push_back(platform::trim(blockColour));
    readbackJob.side.push_back("front");
    return;
  }
  readbackJob.separation.push_back(jobs::valueAt(colourSource->separation, index));
  // The side is taken from the source only where both of its lists reach this index; otherwise it
  // is "front".
  const bool hasUnit = index < colourSource->separation.size() &&
                       index < colourSource->side.size();
  readbackJob.side.push_back(hasUnit ? colourSource->side[index] : "front");
}

}  // namespace

double eltromatChecksum(std::string_view body) {
  double sum = 0.0;
  // Bytes are summed as signed char, so a byte above 0x7F counts negative: 0xC3 adds -61.
  for (char byte : body) sum += static_cast<signed char>(byte);
  return sum;
}

std::string eltromatChecksumLine(std::string_view body) {
  // The sum is written rounded to a whole number after "CRC= ", closed by CRLF.
  return platform::cformat("CRC= %.0f", eltromatChecksum(body)) + std::string(kLineEnd);
}

std::string eltromatStepValues(std::string_view keysText, int pressKeys) {
  std::vector<std::string> pieces = keyPieces(keysText);
  // Blanks before the first value are no keys; a text of blanks alone has none.
  const auto firstValue =
      std::find_if(pieces.begin(), pieces.end(), [](const std::string& p) { return !p.empty(); });
  pieces.erase(pieces.begin(), firstValue);
  // Values beyond kEltromatMaxSteps are cut. Padding with the unused-key text then fills up to
  // pressKeys; there is none when the values already reach it.
  if (pieces.size() > static_cast<std::size_t>(kEltromatMaxSteps)) {
    pieces.resize(kEltromatMaxSteps);
  }
  std::string values;
  for (const std::string& piece : pieces) values += eltromatKeyText(platform::atofC(piece));
  for (int key = static_cast<int>(pieces.size()); key < pressKeys; ++key) {
    values += kEltromatUnusedKeyText;
  }
  return values;
}

std::string eltromatText(std::string_view templateText, const jobs::InkKeyJob& sendJob,
                         const EltromatStamp& stamp) {
  std::string text(templateText);
  stampSection(text, kHeaderBegin, kHeaderEnd, [&stamp](std::string& body) {
    // The date is day, month and four-digit year, zero-padded and with no separators.
    replaceValue(body, "DATE_SAVE=",
                 platform::cformat("%02d%02d%04d", stamp.today.day, stamp.today.month,
                                   stamp.today.year));
  });
  stampSection(text, kMachineBegin, kMachineEnd, [&stamp](std::string& body) {
    replaceValue(body, "JOB=", cutToLength(stamp.jobName, kJobNameLength));
  });
  // Without both PRUNIT markers, the template's unit part stays as it is and no units are written.
  // The unit section gets no section CRC; only its blocks carry one.
  const std::size_t unitsBegin = text.find(kUnitsBegin);
  const std::size_t unitsEnd =
      unitsBegin == std::string::npos ? std::string::npos : text.find(kUnitsEnd, unitsBegin);
  if (unitsEnd != std::string::npos) {
    text.replace(unitsBegin, unitsEnd - unitsBegin, unitSection(sendJob, stamp));
  }
  return text;
}

std::string eltromatPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return outputPath(context.outputFolder, "//", sendJob.name, ".eltromat");
}

bool writeEltromat(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const std::optional<std::string> templateText =
      loadTemplate(context, templatePath(context.appPath, kEltromatTemplate));
  if (!templateText) return false;
  // The check comes after the template load. A press with more keys than STEP_VALUE can hold fails
  // with a log line, and nothing is written.
  if (context.jobState.pressKeys > kEltromatMaxSteps) {
    context.log.writeLine(platform::cformat("press has more keys than the Eltromat file holds: "
                                            "%d of %d",
                                            context.jobState.pressKeys, kEltromatMaxSteps));
    return false;
  }
  EltromatStamp stamp;
  // The JOB= value comes from the job state, while sendJob.name names the file.
  stamp.jobName = oneLineText(context.jobState.jobName);
  stamp.pressUnits = context.jobState.pressUnits;
  stamp.pressKeys = context.jobState.pressKeys;
  stamp.colourTable = context.pressPaths.colorsNumbering;
  stamp.today = context.clock.localTime();
  return writeConsoleText(context, eltromatPath(context, sendJob),
                          eltromatText(*templateText, sendJob, stamp));
}

int readEltromatText(std::string_view text, const jobs::InkKeyJob* colourSource,
                     jobs::InkKeyJob& readbackJob) {
  // Without both unit-section markers, the whole text is searched for blocks.
  std::string_view units = text;
  const std::size_t unitsBegin = text.find(kUnitsBegin);
  const std::size_t unitsEnd =
      unitsBegin == std::string_view::npos ? unitsBegin : text.find(kUnitsEnd, unitsBegin);
  if (unitsEnd != std::string_view::npos) {
    const std::size_t start = unitsBegin + kUnitsBegin.size();
    units = text.substr(start, unitsEnd - start);
  }

  int blocks = 0;
  std::size_t nextIndex = 0;
  std::size_t begin = units.find(kUnitBegin);
  while (begin != std::string_view::npos) {
    // A block that the file ends in is cut off; what it holds is not trusted.
    const std::size_t end = units.find(kUnitEnd, begin);
    // Reading stops at the first block without an end marker; blocks after it are not read either.
    if (end == std::string_view::npos) break;
    const std::string_view block = units.substr(begin, end - begin);

    // Units the writer left out (no colour) keep their places as empty units.
    const int number = platform::atoiC(valueOf(block, "NR=").value_or(""));
    const std::size_t place = static_cast<std::size_t>(number - 1);
    // An NR of 0 or one that does not parse fails number >= 1, so the wrapped place is never used.
    // A block numbered 3 that comes first gets two empty units before it and lands at index 2. A
    // duplicate or lower number does not move back: that block is appended at nextIndex.
    if (number >= 1 && number <= kMaxUnitNumber && place >= nextIndex) {
      for (; nextIndex < place; ++nextIndex) {
        appendColourAndSide(colourSource, nextIndex, "", readbackJob);
        readbackJob.keys.emplace_back();
        readbackJob.inkSweep.push_back(0.0);
      }
    }

    const auto [row, sum] = readStepValues(valueOf(block, "STEP_VALUE=").value_or(""));
    const std::optional<std::string_view> ductor = valueOf(block, "DUKTOR=");
    appendColourAndSide(colourSource, nextIndex, valueOf(block, "COLOR_NAME=").value_or(""),
                        readbackJob);
    readbackJob.keys.push_back(row);
    // A DUKTOR line gives the ink sweep as a whole number; without one, the sum of the step values
    // is used.
    readbackJob.inkSweep.push_back(ductor ? platform::atoiC(*ductor) : sum);
    ++nextIndex;
    ++blocks;
    begin = units.find(kUnitBegin, end + kUnitEnd.size());
  }
  // Counts the blocks read, not the units; refilled gaps are not counted.
  return blocks;
}

bool readEltromat(const ConversionContext& context, std::string_view pressFile,
                  jobs::InkKeyJob& readbackJob) {
  return readPressFile(context, pressFile, readbackJob, [&](std::string_view text) {
    // The block count is dropped, so a file with no block still reports success to readPressFile.
    readEltromatText(text, context.colourSource(), readbackJob);
    return true;
  });
}

}  // namespace kestavo::formats
