/*
 * Writes and reads text press files whose units stand in numbered sections. Writing copies the
 * template's lines with JobName, Units and Keys rewritten. It then appends, for each press unit, a
 * header from the format's unitSection pattern followed by colour, optional colour code, side,
 * ductor and key lines, and ends with kSectionFileEnd. Reading collects sections line by line,
 * requires them in numeric order and ending at the closing marker, then appends each to the
 * read-back job.
 */
#include "formats/unit_sections.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/line_text.h"
#include "formats/mitsubishi.h"
#include "formats/output_files.h"
#include "formats/plain_numbers.h"
#include "formats/press_file_reading.h"
#include "formats/split_trimmed.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

// Every line written, template lines included, ends in CR LF.
constexpr std::string_view kLineEnd = "\r\n";

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The template's lines with the three job lines given their values.
std::string fileHead(std::string_view templateText, std::string_view jobName, int pressUnits,
                     int pressKeys) {
  std::string head;
  for (std::string_view line : linesOf(templateText)) {
    // This is a prefix match, so a template line "JobName=old" is replaced whole by the given
    // name.
    if (startsWith(line, "JobName=")) {
      head += "JobName=" + oneLineText(jobName);
    } else if (startsWith(line, "Units=")) {
      head += platform::cformat("Units=%d", pressUnits);
    } else if (startsWith(line, "Keys=")) {
      head += platform::cformat("Keys=%d", pressKeys);
    } else {
      head += line;
    }
    head += kLineEnd;
  }
  return head;
}

std::optional<std::string_view> valueOf(std::string_view line, std::string_view key) {
  if (!startsWith(line, key)) return std::nullopt;
  // The value may be empty when the line holds only the key.
  return line.substr(key.size());
}

// The percent values of a key row, or nullopt when a piece is not a number.
std::optional<std::vector<double>> rowPercents(std::string_view row) {
  std::string commaForm(row);
  // Spaces become commas, so a row may separate its values either way. Empty pieces, such as the
  // one between two spaces, are skipped.
  std::replace(commaForm.begin(), commaForm.end(), ' ', ',');
  std::vector<double> percents;
  for (const std::string& piece : splitTrimmed(commaForm, ",")) {
    if (piece.empty()) continue;
    if (!isPlainNumber(piece)) return std::nullopt;
    percents.push_back(platform::atofC(piece));
  }
  return percents;
}

// A unit's values as read. A section without a ductor or keys line keeps 0 and no keys.
struct ReadSection {
  std::string colour;
  bool back = false;
  double ductor = 0;
  std::vector<double> keys;
};

}  // namespace

std::string sectionKeyRow(const SectionFileFormat& format, std::string_view keys,
                          std::string_view unusedKeys, int keyCount) {
  const std::vector<std::string> values =
      keys.empty() ? std::vector<std::string>{} : splitTrimmed(keys, ",");
  // Broken key numbers are 1-based, and numbers outside 1..keyCount are ignored.
  std::vector<bool> unused(static_cast<std::size_t>(std::max(keyCount, 0)), false);
  for (const std::string& piece : splitTrimmed(unusedKeys, ",")) {
    const int number = platform::atoiC(piece);
    if (number >= 1 && number <= keyCount) unused[static_cast<std::size_t>(number - 1)] = true;
  }
  std::string row;
  for (std::size_t k = 0; k < unused.size(); ++k) {
    // For example, keyCount 4, keys "10,20" and unused "2" give keyText(10) followed by
    // unusedKeyText three times.
    if (unused[k] || k >= values.size()) {
      row += format.unusedKeyText;
    } else {
      row += format.keyText(platform::atofC(values[k]));
    }
  }
  return row;
}

std::string sectionFileText(const SectionFileFormat& format, std::string_view templateText,
                            std::string_view jobName, const jobs::InkKeyJob& sendJob,
                            int pressUnits, int pressKeys,
                            const std::vector<std::string>& brokenKeys,
                            std::string_view colourCodeTable) {
  std::string text = fileHead(templateText, jobName, pressUnits, pressKeys);
  // One counter serves the whole file and is handed to kbaColourCode for each coloured unit in
  // unit order.
  int spotCounter = 0;
  for (int u = 0; u < pressUnits; ++u) {
    const jobs::UnitInk unit = sendJob.unit(static_cast<std::size_t>(u));
    const std::string colour = platform::trim(unit.separation.value_or(""));
    // A blank or dummy unit writes an empty colour, code 0, ductor 0 and an empty key text, so
    // each of its keys becomes unusedKeyText.
    const bool empty = colour.empty() || isDummyColour(colour);
    text += platform::cformat(format.unitSection, u + 1);
    text += kLineEnd;
    text += std::string(format.colourKey) + (empty ? std::string() : oneLineText(colour));
    text += kLineEnd;
    if (!format.colourCodeKey.empty()) {
      const int code = empty ? 0 : kbaColourCode(colour, colourCodeTable, spotCounter);
      text += std::string(format.colourCodeKey) + std::to_string(code);
      text += kLineEnd;
    }
    text +=
        std::string(format.sideKey) + (unit.side.value_or("front") == "back" ? "Back" : "Front");
    text += kLineEnd;
    const double sweep = empty ? 0.0 : unit.inkSweep.value_or(0.0);
    // A negative sweep is written as 0, and others are rounded to whole numbers.
    text += std::string(format.ductorKey) + platform::cformat("%.0f", std::max(sweep, 0.0));
    text += kLineEnd;
    // A unit beyond the end of the broken-key list has no broken keys.
    const std::string broken = static_cast<std::size_t>(u) < brokenKeys.size()
                                   ? brokenKeys[static_cast<std::size_t>(u)]
                                   : std::string();
    text += std::string(format.keysKey) +
            sectionKeyRow(format, empty ? "" : leftTrimmedKeyText(unit.keys.value_or("")), broken,
                          pressKeys);
    text += kLineEnd;
  }
  // The reader refuses a file without this marker.
  text += kSectionFileEnd;
  text += kLineEnd;
  return text;
}

std::string sectionFilePath(const ConversionContext& context, const SectionFileFormat& format,
                            const jobs::InkKeyJob& sendJob) {
  return outputPath(context.outputFolder, "//", sendJob.name, format.extension);
}

bool writeSectionFile(const ConversionContext& context, const SectionFileFormat& format,
                      const jobs::InkKeyJob& sendJob) {
  const std::optional<std::string> templateText = loadTemplate(
      context, templatePath(context.appPath, format.templateName, format.templatePlace),
      format.templateTexts);
  if (!templateText) return false;
  // A negative unit count writes the head and the closing marker with no sections.
  const int pressUnits = std::max(context.jobState.pressUnits, 0);
  const std::string text =
      sectionFileText(format, *templateText, context.jobState.jobName, sendJob, pressUnits,
                      context.jobState.pressKeys, readBrokenKeys(context, pressUnits),
                      context.pressPaths.colorsNumbering);
  return writeConsoleText(context, sectionFilePath(context, format, sendJob), text);
}

bool readSectionText(const ConversionContext& context, const SectionFileFormat& format,
                     std::string_view text, jobs::InkKeyJob& readbackJob) {
  std::vector<ReadSection> sections;
  // The first header's text up to its first digit marks a header line. If the pattern made
  // "[Unit1]", the prefix would be "[Unit".
  const std::string firstSection = platform::cformat(format.unitSection, 1);
  const std::string_view sectionStart =
      std::string_view(firstSection).substr(0, firstSection.find_first_of("0123456789"));
  bool ended = false;
  for (std::string_view line : linesOf(text)) {
    if (line == kSectionFileEnd) {
      ended = true;
      break;
    }
    if (startsWith(line, sectionStart) && line.size() > sectionStart.size()) {
      // A header must carry the next number: after one section only the text for 2 is accepted, so
      // a skipped or repeated section fails the read.
      if (platform::cformat(format.unitSection, static_cast<int>(sections.size()) + 1) != line) {
        context.log.writeLine("unit section out of order: " + oneLineText(line));
        return false;
      }
      sections.emplace_back();
      continue;
    }
    // Lines before the first section, which are the head copied from the template, are passed
    // over.
    if (sections.empty()) continue;
    ReadSection& section = sections.back();
    // Keys are tried in this order and the first prefix match wins, so a key that begins with an
    // earlier-listed key is never matched.
    if (auto colour = valueOf(line, format.colourKey)) {
      section.colour = std::string(*colour);
    } else if (auto side = valueOf(line, format.sideKey)) {
      section.back = *side == "Back";
    } else if (auto ductor = valueOf(line, format.ductorKey)) {
      if (!isPlainNumber(*ductor)) {
        context.log.writeLine("ductor is not a number: " + oneLineText(line));
        return false;
      }
      section.ductor = platform::atofC(*ductor);
    } else if (auto keys = valueOf(line, format.keysKey)) {
      std::optional<std::vector<double>> percents = rowPercents(*keys);
      if (!percents) {
        // Only the first 80 characters of the line are logged.
        context.log.writeLine("key row is not numbers: " + oneLineText(line.substr(0, 80)));
        return false;
      }
      section.keys = std::move(*percents);
    }
  }
  if (sections.empty()) {
    context.log.writeLine("no unit sections in press file");
    return false;
  }
  // The console writes its file whole; one without the closing marker is cut.
  if (!ended) {
    context.log.writeLine("press file ends before its closing marker");
    return false;
  }
  // With a current job, colour and side come from it by unit index, with an empty colour and
  // "front" beyond its units.
  const jobs::InkKeyJob* source = context.colourSource();
  const std::size_t keyCount = static_cast<std::size_t>(std::max(context.jobState.pressKeys, 0));
  for (std::size_t u = 0; u < sections.size(); ++u) {
    const ReadSection& section = sections[u];
    if (source != nullptr) {
      readbackJob.separation.push_back(u < source->separation.size() ? source->separation[u] : "");
      readbackJob.side.push_back(u < source->side.size() ? source->side[u] : "front");
    } else {
      readbackJob.separation.push_back(section.colour);
      readbackJob.side.push_back(section.back ? "back" : "front");
    }
    std::string row;
    // Rows are cut to the press's key count, so 36 values on a 32-key press keep 32, while a
    // shorter row stays short.
    for (std::size_t k = 0; k < section.keys.size() && k < keyCount; ++k) {
      if (k > 0) row += ',';
      row += platform::cformat("%.0f", section.keys[k]);
    }
    readbackJob.keys.push_back(std::move(row));
    // The ductor is kept as read, with no scale conversion.
    readbackJob.inkSweep.push_back(section.ductor);
  }
  return true;
}

bool readSectionFile(const ConversionContext& context, const SectionFileFormat& format,
                     std::string_view pressFile, jobs::InkKeyJob& readbackJob) {
  return readPressFile(context, pressFile, readbackJob, [&](std::string_view text) {
    return readSectionText(context, format, text, readbackJob);
  });
}

}  // namespace kestavo::formats
