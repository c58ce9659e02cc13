/*
 * Builds and reads the sectioned job text: unitSectionText puts the template's head (stripped of
 * its own "[Job]" and unit sections by headOf), a "[Job]" section and one section per unit
 * together. readUnitSectionText collects each unit section's entries into ReadUnit records, checks
 * them all, and only then appends them to the job. readUnitSectionFile and writeUnitSectionFile
 * wrap these two with the console's file reading, template loading and file writing from the
 * ConversionContext. Writer and reader share unitSectionNumber, so both count a section as a unit
 * by the same rule.
 */
#include "formats/job_sections.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/line_text.h"
#include "formats/output_files.h"
#include "formats/plain_numbers.h"
#include "formats/press_file_reading.h"
#include "formats/split_trimmed.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kJobSection = "[Job]";
// A console's job file is a few kilobytes; anything far beyond is not one.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Case-insensitive prefix test; a text shorter than the prefix never matches.
bool startsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && platform::equalsIgnoreCase(text.substr(0, start.size()), start);
}

// The unit number of a "[<unit section><n>]" line, or 0 when it is none.
int unitSectionNumber(std::string_view line, std::string_view unitSection) {
  // The "+ 3" makes room for both brackets and at least one digit. Example with "Unit": "[unit12]"
  // passes each check, since the prefix is matched case-insensitively, and its digits "12" give
  // 12; "[Unit0]", "[Unit]", "[Unit12345]" and "[UnitA]" all give 0, so they are not unit
  // sections.
  if (line.size() < unitSection.size() + 3 || line.front() != '[' || line.back() != ']') return 0;
  const std::string_view inner = line.substr(1, line.size() - 2);
  if (!startsWithIgnoringCase(inner, unitSection)) return 0;
  const std::string_view digits = inner.substr(unitSection.size());
  // At most four digits, so a unit number is never above 9999.
  if (digits.empty() || digits.size() > 4) return 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  }
  return platform::atoiC(std::string(digits));
}

// The template's lines without its "[Job]" and unit sections, each ending in CR LF.
std::string headOf(std::string_view head, std::string_view unitSection) {
  std::string kept;
  // Only a section header changes skipping. Lines before the first header are kept, lines under
  // "[Job]" or a unit section are dropped up to the next header, and any other section is kept
  // whole.
  bool skipping = false;
  for (const std::string& line : splitTrimmed(head, "\n")) {
    if (!line.empty() && line.front() == '[') {
      skipping = platform::equalsIgnoreCase(line, kJobSection) ||
                 unitSectionNumber(line, unitSection) > 0;
    }
    if (skipping) continue;
    kept += line;
    kept += kLineEnd;
  }
  // The piece after the last line end of the template is empty.
  while (kept.size() >= 2 * kLineEnd.size() &&
         kept.compare(kept.size() - 2 * kLineEnd.size(), 2 * kLineEnd.size(), "\r\n\r\n") == 0) {
    kept.resize(kept.size() - kLineEnd.size());
  }
  // An empty or fully skipped template leaves only the line end of its empty piece; the text then
  // starts right at "[Job]".
  if (kept == kLineEnd) kept.clear();
  return kept;
}

std::string entry(std::string_view name, std::string_view value) {
  std::string line(name);
  line += '=';
  line += value;
  line += kLineEnd;
  return line;
}

// Rounds the ductor to a whole number with "%.0f", so 12.6 gives "13". NaN, infinities and
// magnitudes above 1e9 are written as 0. A small negative value such as -0.3 gives "-0", which
// becomes "0".
std::string ductorText(double inkSweep) {
  if (!std::isfinite(inkSweep) || std::fabs(inkSweep) > 1e9) inkSweep = 0.0;
  std::string text = platform::cformat("%.0f", inkSweep);
  return text == "-0" ? "0" : text;
}

// Builds a row of exactly pressKeys key texts. A key takes the job's value only when the unit is
// not neutral and its piece exists and is not empty; that value is clamped to 0..1 before format,
// so 1.7 prints as full and -0.2 as closed. Every other key gets `unused`, or format(0.0) when
// that is empty. `separator` goes only between keys; the main row passes "" because its formatter
// adds the family's separator after each key.
std::string keyRow(const std::vector<std::string>& pieces, int pressKeys, bool neutral,
                   KeyTextFormatter format, std::string_view unused, std::string_view separator) {
  std::string row;
  for (int k = 0; k < pressKeys; ++k) {
    const std::size_t index = static_cast<std::size_t>(k);
    const bool given = !neutral && index < pieces.size() && !pieces[index].empty();
    if (k > 0) row += separator;
    if (given) {
      row += format(std::clamp(platform::atofC(pieces[index]), 0.0, 1.0));
    } else {
      row += unused.empty() ? format(0.0) : std::string(unused);
    }
  }
  return row;
}

// Maps back only the codes of the four process colours; any other code, spot codes included, reads
// as no colour.
std::string colourOfCode(std::string_view code) {
  if (code == "01") return "Black";
  if (code == "02") return "Cyan";
  if (code == "03") return "Magenta";
  if (code == "04") return "Yellow";
  return {};
}

// One unit as read, before any check. Side and ductor default to "front" and "0", so a unit
// lacking those entries still passes. keys is optional so a missing keys entry can be told apart
// from an empty one.
struct ReadUnit {
  std::string side = "front";
  std::string colour;
  std::string code;
  std::string ductor = "0";
  std::optional<std::string> keys;
};

}  // namespace

std::string unitSectionText(const UnitSectionLayout& layout, std::string_view head,
                            std::string_view jobName, const jobs::InkKeyJob& sendJob,
                            int pressUnits, int pressKeys) {
  // The unit count is the smaller of the press's units (negative taken as 0) and the job's. The
  // press key count is used whole, so a shorter key list is padded. Example: pressUnits 4 with a
  // three-unit job writes Units=3 and three unit sections.
  const std::size_t units =
      std::min(static_cast<std::size_t>(std::max(pressUnits, 0)), sendJob.unitCount());
  const int keys = std::max(pressKeys, 0);
  std::string text = headOf(head, layout.unitSection);
  text += kJobSection;
  text += kLineEnd;
  // oneLineText keeps a name with line breaks on its one line, so it cannot open a section of its
  // own.
  text += entry("Name", oneLineText(jobName));
  text += entry("Units", std::to_string(units));
  text += entry("Keys", std::to_string(keys));
  for (std::size_t u = 0; u < units; ++u) {
    const std::string colour = oneLineText(sendJob.separation[u]);
    // Neutral is judged on the one-line colour, the same text that goes into Colour=.
    const bool neutral = isDummyColour(colour);
    const std::vector<std::string> pieces = keyPieces(jobs::valueAt(sendJob.keys, u));
    // Section numbers count from 1, matching unitSectionNumber's rule that 0 is no unit.
    text += platform::cformat("[%s%zu]", std::string(layout.unitSection).c_str(), u + 1);
    text += kLineEnd;
    // Only the exact text "back" is written as back; every other side, empty included, becomes
    // front.
    text += entry("Side", jobs::valueAt(sendJob.side, u) == "back" ? "back" : "front");
    text += entry("Colour", colour);
    if (layout.colourCode) text += entry("Code", colourCode(colour, layout.numberedSpotColours));
    text += entry("Ductor", ductorText(jobs::valueAt(sendJob.inkSweep, u)));
    text += entry(layout.keysEntry,
                  keyRow(pieces, keys, neutral, layout.keyText, layout.unusedKeyText, ""));
    // The second row is written only when the layout names both its entry and its formatter. It
    // uses the same pieces and neutral rule, with its own separator and no unused-key text.
    if (!layout.extraEntry.empty() && layout.extraKeyText != nullptr) {
      text += entry(layout.extraEntry, keyRow(pieces, keys, neutral, layout.extraKeyText, {},
                                              layout.extraSeparator));
    }
  }
  return text;
}

bool readUnitSectionText(const UnitSectionLayout& layout, std::string_view text, int pressKeys,
                         jobs::InkKeyJob& readbackJob, std::string& why) {
  std::vector<ReadUnit> units;
  // Each "[...]" line resets both flags, so entries under any other section, such as a console's
  // own "[Status]", are ignored even when their names match.
  bool inUnit = false;
  bool inJob = false;
  // What the job section announces; a file cut short holds less than that.
  std::optional<std::string> announcedUnits, announcedKeys;
  for (const std::string& line : splitTrimmed(text, "\n")) {
    if (!line.empty() && line.front() == '[') {
      inUnit = unitSectionNumber(line, layout.unitSection) > 0;
      inJob = platform::equalsIgnoreCase(line, "[Job]");
      // Every unit header adds a record whatever its number. Units are taken in file order, so a
      // repeated or out-of-order number still counts as the next unit.
      if (inUnit) units.emplace_back();
      continue;
    }
    const std::size_t equals = line.find('=');
    // Lines without "=" are skipped, and entries before the first section are ignored; a repeated
    // entry overwrites the earlier value.
    if (equals == std::string::npos) continue;
    const std::string name = platform::trim(line.substr(0, equals));
    std::string value = platform::trim(line.substr(equals + 1));
    if (inJob && platform::equalsIgnoreCase(name, "Units")) announcedUnits = value;
    if (inJob && platform::equalsIgnoreCase(name, "Keys")) announcedKeys = value;
    // units.back() exists here because inUnit is only set on a header line that also added a
    // record.
    if (!inUnit) continue;
    ReadUnit& unit = units.back();
    if (platform::equalsIgnoreCase(name, "Side")) {
      unit.side = value;
    } else if (platform::equalsIgnoreCase(name, "Colour")) {
      unit.colour = value;
    } else if (platform::equalsIgnoreCase(name, "Code")) {
      unit.code = value;
    } else if (platform::equalsIgnoreCase(name, "Ductor")) {
      unit.ductor = value;
    } else if (platform::equalsIgnoreCase(name, layout.keysEntry)) {
      unit.keys = value;
    }
  }

  // The count check runs only when the job section gave Units= as a plain number; without it, any
  // number of unit sections is taken. Example: Units=3 with two unit sections fails with "2 of 3
  // units: file cut".
  if (announcedUnits && isPlainNumber(*announcedUnits) &&
      static_cast<std::size_t>(platform::atoiC(*announcedUnits)) != units.size()) {
    why = std::to_string(units.size()) + " of " + *announcedUnits + " units: file cut";
    return false;
  }
  // With no usable Keys= in the job section this is 0, and no row counts as cut short.
  const std::size_t keysInFile = announcedKeys && isPlainNumber(*announcedKeys)
                                     ? static_cast<std::size_t>(platform::atoiC(*announcedKeys))
                                     : 0;
  const std::size_t keyLimit = static_cast<std::size_t>(std::max(pressKeys, 0));
  std::vector<std::string> rows;
  for (std::size_t u = 0; u < units.size(); ++u) {
    const ReadUnit& unit = units[u];
    const std::string where = "unit " + std::to_string(u + 1);
    // Side is compared case-insensitively; a missing entry keeps the default "front".
    if (!platform::equalsIgnoreCase(unit.side, "front") &&
        !platform::equalsIgnoreCase(unit.side, "back")) {
      why = where + " side " + unit.side;
      return false;
    }
    if (!isPlainNumber(unit.ductor)) {
      why = where + " ductor " + unit.ductor;
      return false;
    }
    if (!unit.keys) {
      why = where + " without " + std::string(layout.keysEntry);
      return false;
    }
    std::vector<std::string> values = splitTrimmed(*unit.keys, ",");
    // Every key ends in "," in these files: the last piece is empty.
    while (!values.empty() && values.back().empty()) values.pop_back();
    // Whether a row is cut short is judged on all its values. Only the first keyLimit values are
    // checked and kept, so values beyond the press's keys are neither parsed nor rejected.
    if (values.size() < keysInFile) {
      why = where + " has " + std::to_string(values.size()) + " of " +
            std::to_string(keysInFile) + " keys: file cut";
      return false;
    }
    std::string row;
    for (std::size_t k = 0; k < values.size() && k < keyLimit; ++k) {
      if (!isPlainNumber(values[k])) {
        why = where + " key " + values[k];
        return false;
      }
      if (k > 0) row += ',';
      // Each value is clamped to 0..100 and given one decimal. Example: "012.5,100.0,050.0," with
      // pressKeys 2 gives "12.5,100.0".
      row += platform::cformat("%.1f", std::clamp(platform::atofC(values[k]), 0.0, 100.0));
    }
    rows.push_back(std::move(row));
  }
  // Nothing is appended until every unit has passed, so a failure leaves readbackJob as it was.
  for (std::size_t u = 0; u < units.size(); ++u) {
    const ReadUnit& unit = units[u];
    // An empty Colour falls back to the code's process colour, which is empty for any other code.
    const std::string colour = unit.colour.empty() ? colourOfCode(unit.code) : unit.colour;
    readbackJob.separation.push_back(colour);
    readbackJob.side.push_back(platform::equalsIgnoreCase(unit.side, "back") ? "back" : "front");
    readbackJob.keys.push_back(rows[u]);
    // The ductor text was checked as a plain number above.
    readbackJob.inkSweep.push_back(platform::atofC(unit.ductor));
  }
  return true;
}

bool readUnitSectionFile(const ConversionContext& context, const UnitSectionLayout& layout,
                         std::string_view pressFile, jobs::InkKeyJob& readbackJob) {
  const std::string where(pressFile);
  // The parse rejects text above kMaxFileBytes with its own log line before any section is read;
  // readPressFile is given one byte more than that as its limit.
  const auto parse = [&](std::string_view text) {
    if (text.size() > kMaxFileBytes) {
      context.log.writeLine("press file too large " + where);
      return false;
    }
    std::string why;
    if (!readUnitSectionText(layout, text, context.jobState.pressKeys, readbackJob, why)) {
      context.log.writeLine("not a job file layout (" + why + ") in press file " + where);
      return false;
    }
    return true;
  };
  return readPressFile(context, pressFile, readbackJob, parse, kMaxFileBytes + 1);
}

bool writeUnitSectionFile(const ConversionContext& context, const UnitSectionLayout& layout,
                          std::string_view templatePath, const TemplateFailureTexts& texts,
                          std::string_view path, const jobs::InkKeyJob& sendJob) {
  std::string head;
  // No template path means no head, and the text starts at "[Job]". A template that fails to load
  // stops the write before any text is built.
  if (!templatePath.empty()) {
    std::optional<std::string> templateText = loadTemplate(context, templatePath, texts);
    if (!templateText) return false;
    head = std::move(*templateText);
  }
  // The job name comes from sendJob; the unit and key counts come from the context's press.
  const std::string text = unitSectionText(layout, head, sendJob.name, sendJob,
                                           context.jobState.pressUnits, context.jobState.pressKeys);
  return writeConsoleText(context, path, text);
}

}  // namespace kestavo::formats
