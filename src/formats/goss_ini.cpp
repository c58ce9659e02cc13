/*
 * Fills the Goss INI template with a job's openings and reads the console's copy of that file
 * back. Both directions locate a unit's section by its couple number (gossSectionNumber) with
 * findSection, whose body ends at the section's "Enabled=" line. Key lines are found with
 * findKeyLine by both the patcher and keyRow. Writing patches each section of a copy of the
 * template in place, rewriting key values in whole percent and the switch, and writes nothing when
 * a switched-on unit has no section. Reading first looks up every press unit's section, then
 * appends one unit per press unit.
 */
#include "formats/goss_ini.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <vector>

#include "formats/colour_names.h"
#include "formats/key_rows.h"
#include "formats/output_files.h"
#include "formats/plain_numbers.h"
#include "formats/press_file_reading.h"
#include "formats/template_files.h"
#include "jobs/inkkey_writer.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::formats {

namespace {

// Ends a section's body and holds its switch; found by plain search from the body start.
constexpr std::string_view kEnabled = "Enabled=";
// The template of the largest console is some tens of kilobytes.
constexpr std::size_t kMaxFileBytes = 4 << 20;

// A couple's section: its body runs from the end of the section name to its "Enabled="
// line, which must lie before the next section starts; a section without one would
// otherwise reach into the next couple's keys.
struct Section {
  std::size_t bodyBegin = 0;
  std::size_t enabledAt = 0;
};

// 3 gives "[Inkey_G3]"; the closing bracket keeps "[Inkey_G1]" from matching "[Inkey_G12]".
std::string sectionName(int number) { return platform::cformat("[Inkey_G%d]", number); }

// Only the first occurrence of the name counts. The next section is taken to start at the next
// "\n[" after the name, or at the text end. An "Enabled=" found beyond that belongs to a later
// section, so this one is reported missing: in
// "[Inkey_G1]\r\nK1=0\r\n[Inkey_G3]\r\nK1=0\r\nEnabled=0", G1 gives nullopt.
std::optional<Section> findSection(std::string_view text, int number) {
  const std::string name = sectionName(number);
  const std::size_t at = text.find(name);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t bodyBegin = at + name.size();
  const std::size_t nextSection = std::min(text.find("\n[", bodyBegin), text.size());
  const std::size_t enabledAt = text.find(kEnabled, bodyBegin);
  if (enabledAt == std::string_view::npos || enabledAt > nextSection) return std::nullopt;
  return Section{bodyBegin, enabledAt};
}

// Where the line "K<k>=" of `body` starts and where its value ends (before the line
// end). Only a line that begins with the key counts, so "K1=" is never found inside
// another text; a line without a line end is not taken.
struct KeyLine {
  std::size_t begin = 0;
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;
};

std::optional<KeyLine> findKeyLine(std::string_view body, int key) {
  const std::string name = platform::cformat("K%d=", key);
  for (std::size_t at = body.find(name); at != std::string_view::npos;
       at = body.find(name, at + 1)) {
    // Blanks and tabs before the key are skipped. The key counts only at the body start or right
    // after a line feed, so "XK1=" is passed over.
    std::size_t before = at;
    while (before > 0 && (body[before - 1] == ' ' || body[before - 1] == '\t')) --before;
    if (before > 0 && body[before - 1] != '\n') continue;
    const std::size_t lineEnd = body.find('\n', at);
    // The first qualifying line decides; later occurrences are not tried.
    if (lineEnd == std::string_view::npos) return std::nullopt;
    std::size_t valueEnd = lineEnd;
    // A CR before the LF stays outside the value, so CR LF line ends survive patching.
    if (valueEnd > at && body[valueEnd - 1] == '\r') --valueEnd;
    // begin is the key name, not the skipped blanks, so a replacement keeps the indentation.
    return KeyLine{at, at + name.size(), valueEnd};
  }
  return std::nullopt;
}

// 0.25 gives "25"; 0.996 gives 99.6, printed as "100"; 1.2 is capped to "100". -0.1 and anything
// not above 0, NaN included, give "0".
std::string percentText(std::string_view piece) {
  double percent = platform::atofC(piece) * 100.0;
  if (!(percent > 0.0)) percent = 0.0;
  if (percent > 100.0) percent = 100.0;
  return platform::cformat("%.0f", percent);
}

// Precondition: unit < sendJob.separation.size(), which patchGossIni ensures. The colour is
// trimmed, so a blank-only colour counts as none.
bool switchedOn(const jobs::InkKeyJob& sendJob, std::size_t unit) {
  // A job that says nothing about updating a unit updates it.
  const bool update = unit < sendJob.update.size() ? sendJob.update[unit] : true;
  const std::string colour = platform::trim(sendJob.separation[unit]);
  return update && !colour.empty() && !isDummyColour(colour);
}

// Piece k goes to line K<k+1>. Each key is searched again in the body as already changed, so
// offsets stay valid. A piece whose key has no line is dropped without shifting later pieces. Key
// lines past the last piece keep their template values.
std::string patchedBody(std::string body, std::string_view keysText) {
  const std::vector<std::string> pieces = keyPieces(leftTrimmedKeyText(keysText));
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const int key = static_cast<int>(k) + 1;
    const std::optional<KeyLine> line = findKeyLine(body, key);
    if (!line) continue;
    body.replace(line->begin, line->valueEnd - line->begin,
                 platform::cformat("K%d=", key) + percentText(pieces[k]));
  }
  return body;
}

// The key row of one section: the values of K1 .. K<pressKeys> joined by ",", missing
// keys between present ones as 0, nothing after the last present one; nullopt when a
// value is not a number.
std::optional<std::string> keyRow(std::string_view body, int pressKeys) {
  // E.g. K5 is ignored when pressKeys is 4.
  const int keys = std::min(pressKeys, jobs::kMaxInkKeyFileKeys);
  std::vector<std::optional<std::string>> values;
  for (int key = 1; key <= keys; ++key) {
    const std::optional<KeyLine> line = findKeyLine(body, key);
    if (!line) {
      values.emplace_back();
      continue;
    }
    std::string value = platform::trim(
        body.substr(line->valueBegin, line->valueEnd - line->valueBegin));
    // One non-number rejects the whole section, so a unit never gets a partial row.
    if (!isPlainNumber(value)) return std::nullopt;
    values.emplace_back(std::move(value));
  }
  while (!values.empty() && !values.back()) values.pop_back();
  std::string row;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0) row += ',';
    row += values[k].value_or("0");
  }
  return row;
}

}  // namespace

int gossSectionNumber(int unit, int frontUnitCount) {
  const int front = std::max(frontUnitCount, 0);
  // A negative front count counts as 0. With two front units: unit 1 → 3, unit 2 (first back) → 2,
  // unit 4 → 6.
  return unit < front ? 2 * unit + 1 : 2 * (unit - front) + 2;
}

GossIniPatch patchGossIni(std::string_view templateText, const jobs::InkKeyJob& sendJob,
                          int pressUnits, int frontUnitCount) {
  GossIniPatch patch{std::string(templateText), 0};
  std::string& text = patch.text;
  // Bounded by the press (negative as 0) and by the job's colours, so switchedOn never indexes
  // past separation.
  const std::size_t units =
      std::min(static_cast<std::size_t>(std::max(pressUnits, 0)), sendJob.separation.size());
  for (std::size_t u = 0; u < units; ++u) {
    const int number = gossSectionNumber(static_cast<int>(u), frontUnitCount);
    const bool on = switchedOn(sendJob, u);
    const std::optional<Section> section = findSection(text, number);
    if (!section) {
      // Only the first missing couple of a switched-on unit is kept. Patching goes on regardless;
      // writeGossIni then refuses the result.
      if (on && patch.missingSection == 0) patch.missingSection = number;
      continue;
    }
    // Static, so the reference stays valid when the job has fewer key texts than colours; such a
    // unit keeps its template keys.
    static const std::string noKeys;
    const std::string& keys = u < sendJob.keys.size() ? sendJob.keys[u] : noKeys;
    std::string body = patchedBody(
        text.substr(section->bodyBegin, section->enabledAt - section->bodyBegin), keys);
    body += kEnabled;
    body += on ? '1' : '0';
    // The old switch value runs to the end of its line.
    const std::size_t valueEnd =
        std::min(text.find_first_of("\r\n", section->enabledAt), text.size());
    // Later text shifts, which is harmless because each unit's section is searched again in the
    // changed text.
    text.replace(section->bodyBegin, valueEnd - section->bodyBegin, body);
  }
  return patch;
}

std::string gossIniPath(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const config::Configuration& configuration = context.configuration;
  const std::string& name =
      configuration.STATIC_NAME ? configuration.STATIC_NAME_STRING : sendJob.name;
  return outputPath(context.outputFolder, "//", name, ".INI");
}

// The template is patched in memory first, so a missing section leaves no output file.
bool writeGossIni(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const std::optional<std::string> templateText = loadTemplate(
      context, templatePath(context.appDataPath, kGossIniTemplateName));
  if (!templateText) return false;
  const GossIniPatch patch = patchGossIni(*templateText, sendJob, context.jobState.pressUnits,
                                          context.jobState.frontUnitCount);
  if (patch.missingSection != 0) {
    context.log.writeLine("no section " + sectionName(patch.missingSection) +
                          " with Enabled= in template " + kGossIniTemplateName);
    return false;
  }
  return writeConsoleText(context, gossIniPath(context, sendJob), patch.text);
}

bool readGossIniWithJobs(const ConversionContext& context, std::string_view pressFile,
                         const jobs::InkKeyJob& sendJob, const jobs::InkKeyJob& previewJob,
                         jobs::InkKeyJob& readbackJob) {
  const std::string where(pressFile);
  const auto parse = [&](std::string_view text) {
    if (text.size() > kMaxFileBytes) {
      context.log.writeLine("press file too large " + where);
      return false;
    }
    const int units = std::min(context.jobState.pressUnits, jobs::kMaxInkKeyFileUnits);
    const int frontUnitCount = context.jobState.frontUnitCount;
    std::vector<std::optional<Section>> sections;
    bool anySection = false;
    for (int u = 0; u < units; ++u) {
      sections.push_back(findSection(text, gossSectionNumber(u, frontUnitCount)));
      anySection = anySection || sections.back().has_value();
    }
    // A file with none of the press's sections leaves readbackJob unchanged.
    if (!anySection) return true;

    for (int u = 0; u < units; ++u) {
      const std::size_t unit = static_cast<std::size_t>(u);
      const bool previewed = unit < previewJob.separation.size();
      // Colour and side fall back to "" and "front", so the unit vectors stay in step.
      readbackJob.separation.push_back(previewed ? previewJob.separation[unit] : "");
      readbackJob.side.push_back(unit < previewJob.side.size() ? previewJob.side[unit]
                                                               : "front");
      const std::string name = sectionName(gossSectionNumber(u, frontUnitCount));
      std::optional<std::string> row;
      if (!sections[unit]) {
        context.log.writeLine("no section " + name + " with Enabled= in press file " + where);
      } else {
        const Section& section = *sections[unit];
        row = keyRow(text.substr(section.bodyBegin, section.enabledAt - section.bodyBegin),
                     context.jobState.pressKeys);
        if (!row) context.log.writeLine("bad key value in " + name + " of press file " + where);
      }
      // Never the row of another unit: the keys would go to the wrong couple.
      readbackJob.keys.push_back(row.value_or(""));
      // inkSweep grows only while sendJob has sweeps, so it can be shorter than keys.
      if (unit < sendJob.inkSweep.size()) readbackJob.inkSweep.push_back(sendJob.inkSweep[unit]);
    }
    return true;
  };
  return readPressFile(context, pressFile, readbackJob, parse, kMaxFileBytes + 1);
}

bool readGossIni(const ConversionContext& context, std::string_view pressFile,
                 jobs::InkKeyJob& readbackJob) {
  const jobs::InkKeyJob none;
  // Missing jobs become an empty job: colours "", sides "front", no sweeps.
  return readGossIniWithJobs(context, pressFile, context.sendJob ? *context.sendJob : none,
                      context.previewJob ? *context.previewJob : none, readbackJob);
}

}  // namespace kestavo::formats
