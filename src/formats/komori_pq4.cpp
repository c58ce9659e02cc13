/*
 * Writes a Komori pq4 job and its schedule (.sch) by patching templates in place, and reads a pq4
 * text back into a job. Both texts are INI-like. Sections and keys are found only at line starts,
 * and a section is cut out, patched and put back. For writing, komoriPq4Facts gathers the name,
 * the press size and the time. komoriJobText then plans the units, using the key-height factors
 * from "[KHS]" Upper= and whether each unit is empty, and rewrites the General, Key, Ink Feed and
 * Image sections. Reading divides the console values by the same factors.
 */
#include "formats/komori_pq4.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

#include "formats/colour_names.h"
#include "formats/line_text.h"
#include "formats/output_files.h"
#include "formats/press_file_reading.h"
#include "formats/split_trimmed.h"
#include "formats/template_files.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::formats {

namespace {

using platform::cformat;

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t npos = std::string::npos;

// ---- Finding keys and sections in an INI-like text -----------------------------------
// Keys and section names count only at the start of a line, so that "Color=" is not
// found inside "OriginalColor=" nor "Job=" inside another key.

std::size_t findAtLineStart(std::string_view text, std::string_view key, std::size_t from = 0,
                            std::size_t to = npos) {
  // A match counts only if the whole key ends by `to`, so a key that runs past a section's end is
  // not found inside that section.
  to = std::min(to, text.size());
  for (std::size_t at = text.find(key, from); at != npos && at + key.size() <= to;
       at = text.find(key, at + 1)) {
    if (at == 0 || text[at - 1] == '\n') return at;
  }
  return npos;
}

std::size_t lineEnd(std::string_view text, std::size_t from) {
  // Stops at CR as well as LF, so on CRLF lines a value never carries the '\r'.
  const std::size_t end = text.find_first_of("\r\n", from);
  return end == npos ? text.size() : end;
}

// The value after `key` up to the line end, or nullopt when the key is not there.
std::optional<std::string> valueOf(std::string_view text, std::string_view key) {
  const std::size_t at = findAtLineStart(text, key);
  if (at == npos) return std::nullopt;
  const std::size_t start = at + key.size();
  return std::string(text.substr(start, lineEnd(text, start) - start));
}

// Replaces the value after `key` (up to the line end, or up to `stop` when that comes
// first on the line) by `value`. Answers whether the key was there.
bool patchValue(std::string& text, std::string_view key, std::string_view value,
                char stop = '\n') {
  const std::size_t at = findAtLineStart(text, key);
  if (at == npos) return false;
  const std::size_t start = at + key.size();
  std::size_t end = lineEnd(text, start);
  // The stop lets "Units=" and "Keys=" change only the number before a ",": with the value 8,
  // "Units=6,x" becomes "Units=8,x".
  const std::size_t stopAt = text.find(stop, start);
  if (stopAt != npos && stopAt < end) end = stopAt;
  text.replace(start, end - start, value);
  return true;
}

struct Span {
  // Half-open: `end` is the first character after the section.
  std::size_t begin;
  std::size_t end;
};

// A section from its name to the end of the line that holds `endKey` (the first of the
// keys given that is there), or, without such a line, to the next section or the end.
std::optional<Span> sectionOf(std::string_view text, std::string_view name,
                              std::initializer_list<std::string_view> endKeys = {}) {
  const std::size_t begin = findAtLineStart(text, name);
  if (begin == npos) return std::nullopt;
  const std::size_t bodyStart = begin + name.size();
  // The next section is the next line that starts with "[".
  std::size_t next = findAtLineStart(text, "[", bodyStart);
  if (next == npos) next = text.size();
  // The end keys are tried in the order given, and the first one found ends the section at its
  // line end. Lines after it lie outside the section, and patches do not touch them.
  for (std::string_view endKey : endKeys) {
    const std::size_t at = findAtLineStart(text, endKey, bodyStart, next);
    if (at != npos) return Span{begin, lineEnd(text, at)};
  }
  return Span{begin, next};
}

// Runs `patch` on the section's text and puts the result back in its place.
template <typename Patch>
bool patchSection(std::string& text, std::string_view name,
                  std::initializer_list<std::string_view> endKeys, Patch patch) {
  const std::optional<Span> span = sectionOf(text, name, endKeys);
  if (!span) return false;
  // Patching a copy keeps every key search inside the section. The copy starts with the section
  // name, so its keys always follow a '\n'.
  std::string section = text.substr(span->begin, span->end - span->begin);
  patch(section);
  text.replace(span->begin, span->end - span->begin, section);
  return true;
}

std::string sectionText(std::string_view text, std::string_view name) {
  const std::optional<Span> span = sectionOf(text, name);
  // A missing section gives empty text, and any valueOf on it then answers nullopt.
  if (!span) return {};
  return std::string(text.substr(span->begin, span->end - span->begin));
}

// ---- Writing ------------------------------------------------------------------------

bool isEmptyUnit(std::string_view colour) {
  // A blank colour, or a dummy colour once leading blanks are dropped, marks the unit as empty.
  const std::size_t first = colour.find_first_not_of(" \t");
  if (first == npos) return true;
  return isDummyColour(colour.substr(first));
}

// The next value of a working key text ("v1,v2,...,"), taken off it; nullopt when the
// text holds no further value.
std::optional<std::string> takeValue(std::string& working) {
  // An empty value between two commas still counts as a value. nullopt comes only once the text is
  // used up: "v1,v2," gives "v1" and leaves "v2,".
  if (working.empty()) return std::nullopt;
  const std::size_t comma = working.find(',');
  std::string value = working.substr(0, comma);
  working.erase(0, comma == npos ? npos : comma + 1);
  return value;
}

std::string keyNumber(const char* prefix, int key) {
  // Key numbers below 10 get a leading zero: 7 gives "Key07=" and 12 gives "Key12=".
  return cformat(key < 10 ? "%s0%d=" : "%s%d=", prefix, key);
}

struct UnitPlan {
  std::vector<bool> empty;
  // Both vectors have one entry per listed unit; an empty unit keeps an empty working text.
  std::vector<std::string> working;  // key values, each followed by ","
  std::array<int, kKomoriMaxUnits> factors{};
};

UnitPlan planUnits(std::string_view jobTemplate, const jobs::InkKeyJob& sendJob, int jobUnits,
                   int listedUnits) {
  UnitPlan plan;
  plan.factors = komoriKeyHeightFactors(jobTemplate);
  plan.empty.assign(listedUnits, true);
  plan.working.assign(listedUnits, "");
  // Only units the job has are filled. Units past the listed count, and empty units, stay empty,
  // with no values and "BLANK" as the colour.
  for (int u = 0; u < jobUnits; ++u) {
    std::string keys = jobs::valueAt(sendJob.keys, static_cast<std::size_t>(u));
    std::replace(keys.begin(), keys.end(), ' ', ',');
    if (u >= listedUnits || isEmptyUnit(sendJob.separation[u])) continue;
    plan.empty[u] = false;
    // The trailing "," lets takeValue take the last value like the others.
    plan.working[u] = keys + ',';
  }
  return plan;
}

// The Key pass takes pressKeys values from each unit's working text. The Lock pass then takes from
// what is left, so the Key pass has to run first. Each key value is the fraction × factor × 100,
// rounded: 0.456 gives 46 with a factor of 1 and 456 with a factor of 10. A missing value writes
// 0.
std::string keyAndLockLines(UnitPlan& plan, const jobs::InkKeyJob& sendJob, int pressKeys) {
  const int units = static_cast<int>(plan.working.size());
  std::string lines;
  for (int key = 1; key <= pressKeys; ++key) {
    lines += keyNumber("Key", key);
    for (int u = 0; u < units; ++u) {
      const std::optional<std::string> value = takeValue(plan.working[u]);
      if (!value) {
        lines += "0,";
        continue;
      }
      lines += cformat("%.0f,", platform::atofC(*value) * plan.factors[u] * 100.0);
    }
    lines += kLineEnd;
  }
  // Values beyond the keys lock their key unless Solvane marked its status.
  for (int key = 1; key <= pressKeys; ++key) {
    lines += keyNumber("Lock", key);
    for (int u = 0; u < units; ++u) {
      if (!takeValue(plan.working[u])) {
        lines += "0,";
        continue;
      }
      lines += jobs::valueAt(sendJob.keyStatus, u).empty() ? "1," : "0,";
    }
    lines += kLineEnd;
  }
  // A blank line closes the generated lines before the next section.
  lines += kLineEnd;
  return lines;
}

std::string inkFeedList(const UnitPlan& plan, const jobs::InkKeyJob& sendJob, int jobUnits) {
  std::string list;
  for (int u = 0; u < static_cast<int>(plan.working.size()); ++u) {
    const double sweep = u < jobUnits ? jobs::valueAt(sendJob.inkSweep, u) : 0.0;
    // The sweep is scaled by the unit's key-height factor. Units past the job's units get 0, but
    // empty units within them still get their sweep.
    list += cformat("%.0f,", plan.factors[u] * sweep);
  }
  return list;
}

std::string colourList(const UnitPlan& plan, const jobs::InkKeyJob& sendJob) {
  std::string list;
  for (int u = 0; u < static_cast<int>(plan.empty.size()); ++u) {
    // Each entry is followed by ",", so the list ends with a comma; listEntries drops the
    // resulting empty entry when the file is read back.
    list += plan.empty[u] ? std::string("BLANK") : "(" + sendJob.separation[u] + ")";
    list += ',';
  }
  return list;
}

int jobUnitsOf(const jobs::InkKeyJob& sendJob, int pressUnits) {
  // A negative press unit count counts as 0, and the result never exceeds the job's separations,
  // so indexing separation below stays in range.
  return std::min(std::max(pressUnits, 0), static_cast<int>(sendJob.separation.size()));
}

bool writeFile(const ConversionContext& context, const std::string& path,
               std::string_view text) {
  // The log line is written only when the write fails and the output folder is missing.
  if (writeConsoleText(context, path, text)) return true;
  // The console's own words for a press folder that is not there.
  if (!context.files->directoryExists(context.outputFolder)) context.log.writeLine("missing template");
  return false;
}

// ---- Reading ------------------------------------------------------------------------

std::vector<std::string> listEntries(std::string_view value) {
  std::vector<std::string> entries = splitTrimmed(value, ",");
  if (!entries.empty() && entries.back().empty()) entries.pop_back();
  return entries;
}

// Reverses colourList: "(name)" gives name, "BLANK" gives an empty colour, and any other entry is
// kept as it stands.
std::string colourFromList(const std::vector<std::string>& colours, std::size_t unit) {
  if (unit >= colours.size()) return {};
  std::string_view entry = colours[unit];
  if (entry.size() >= 2 && entry.front() == '(' && entry.back() == ')') {
    return std::string(entry.substr(1, entry.size() - 2));
  }
  return entry == "BLANK" ? std::string() : std::string(entry);
}

std::string percentText(int consoleValue, int factor) {
  // A factor of 1 gives a whole number; any other factor gives one decimal: 456 with a factor of
  // 10 gives "45.6".
  if (factor == 1) return cformat("%d", consoleValue);
  return cformat("%.1f", static_cast<double>(consoleValue) / factor);
}

}  // namespace

KomoriPq4Facts komoriPq4Facts(const ConversionContext& context) {
  KomoriPq4Facts facts;
  const config::Configuration& configuration = context.configuration;
  // The fixed name is used only when the flag is set and the string is not empty; otherwise the
  // job's name is used. Either way the name is made into one line.
  const bool staticName = configuration.STATIC_NAME && !configuration.STATIC_NAME_STRING.empty();
  facts.name =
      oneLineText(staticName ? configuration.STATIC_NAME_STRING : context.jobState.jobName);
  facts.pressUnits = context.jobState.pressUnits;
  facts.pressKeys = context.jobState.pressKeys;
  facts.now = context.clock.localTime();
  return facts;
}

std::array<int, kKomoriMaxUnits> komoriKeyHeightFactors(std::string_view text) {
  std::array<int, kKomoriMaxUnits> factors;
  // Every unit defaults to a factor of 1. An empty or missing piece keeps that default, and pieces
  // beyond kKomoriMaxUnits are ignored.
  factors.fill(1);
  const std::optional<std::string> upper = valueOf(sectionText(text, "[KHS]"), "Upper=");
  if (!upper) return factors;
  const std::vector<std::string> pieces = splitTrimmed(*upper, ",");
  for (std::size_t u = 0; u < pieces.size() && u < factors.size(); ++u) {
    if (!pieces[u].empty()) factors[u] = platform::atoiC(pieces[u]);
  }
  return factors;
}

int komoriListedUnits(std::string_view jobTemplate, int pressUnits) {
  // When the [General] section has a "Units=" line before its "Coater=" line, the press's own unit
  // count is used; otherwise, or without that section, the full maximum is used.
  const std::optional<Span> general = sectionOf(jobTemplate, "[General]", {"Coater="});
  if (!general) return kKomoriMaxUnits;
  const std::string_view section =
      jobTemplate.substr(general->begin, general->end - general->begin);
  return findAtLineStart(section, "Units=") == npos ? kKomoriMaxUnits : std::max(pressUnits, 0);
}

std::string komoriScheduleText(std::string_view scheduleTemplate, const KomoriPq4Facts& facts) {
  std::string text(scheduleTemplate);
  // The schedule's keys are rewritten whole, with a blank after the "=".
  auto patchLine = [&text](std::string_view key, const std::string& value) {
    const std::size_t at = findAtLineStart(text, key);
    if (at == npos) return;
    // The whole line from the key onward is rewritten, so "jobname=old" becomes "jobname= NAME".
    // Only the first occurrence of the key at a line start changes.
    text.replace(at, lineEnd(text, at) - at, std::string(key) + " " + value);
  };
  patchLine("projectname=", facts.name);
  patchLine("jobname=", facts.name);
  patchLine("jobstart=", platform::formatTime("%d/%m/%Y %H:%M", facts.now));
  return text;
}

std::string komoriJobText(std::string_view jobTemplate, const jobs::InkKeyJob& sendJob,
                          const KomoriPq4Facts& facts) {
  const int jobUnits = jobUnitsOf(sendJob, facts.pressUnits);
  // The cap keeps the plan's vectors within the factor array, even though writeKomoriPq4 already
  // refuses larger counts.
  const int listedUnits =
      std::min(komoriListedUnits(jobTemplate, facts.pressUnits), kKomoriMaxUnits);
  UnitPlan plan = planUnits(jobTemplate, sendJob, jobUnits, listedUnits);
  std::string text(jobTemplate);

  patchSection(text, "[General]", {"Coater="}, [&](std::string& section) {
    patchValue(section, "Project=", facts.name);
    patchValue(section, "Job=", facts.name);
    patchValue(section, "Date[dd/mm/yy hh:mm:ss]=",
               platform::formatTime("%d/%m/%Y %H:%M:%S", facts.now));
    patchValue(section, "Units=", cformat("%d", facts.pressUnits), ',');
    patchValue(section, "Keys=", cformat("%d", facts.pressKeys), ',');
  });
  patchSection(text, "[Key:Upper]", {}, [&](std::string& section) {
    // Everything from "Key01=" to the next section is replaced, so the template's old Key and Lock
    // lines go. Without "Key01=", the generated lines are appended at the section's end.
    std::size_t from = findAtLineStart(section, "Key01=");
    if (from == npos) from = section.size();
    section.replace(from, npos, keyAndLockLines(plan, sendJob, facts.pressKeys));
  });
  patchSection(text, "[Ink Feed:Upper]", {"Sync="}, [&](std::string& section) {
    patchValue(section, "SET=", inkFeedList(plan, sendJob, jobUnits));
  });
  // "ImageJobName=" is tried first as the section's end. If it is missing, the section ends at the
  // "Color=" line, and an "OriginalColor=" line after that is left as it is.
  patchSection(text, "[Image:Upper]", {"ImageJobName=", "Color="}, [&](std::string& section) {
    patchValue(section, "Path=", "");
    const std::string colours = colourList(plan, sendJob);
    patchValue(section, "Color=", colours);
    patchValue(section, "OriginalColor=", colours);
    patchValue(section, "ImageJobName=", facts.name);
  });
  return text;
}

bool writeKomoriPq4(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  const KomoriPq4Facts facts = komoriPq4Facts(context);
  const int jobUnits = jobUnitsOf(sendJob, facts.pressUnits);
  // Both checks run before any file is written, so a refusal leaves the output folder untouched.
  if (jobUnits > kKomoriMaxUnits) {
    context.log.writeLine(
        cformat("Komori job has %d units, a pq4 file holds at most %d: not written", jobUnits,
                kKomoriMaxUnits));
    return false;
  }
  const std::optional<std::string> scheduleTemplate =
      loadTemplate(context, templatePath(context.appPath, kKomoriScheduleTemplate));
  const std::optional<std::string> jobTemplate =
      loadTemplate(context, templatePath(context.appPath, kKomoriJobTemplate));
  if (jobTemplate && komoriListedUnits(*jobTemplate, facts.pressUnits) > kKomoriMaxUnits) {
    context.log.writeLine(
        cformat("Komori press has %d units, a pq4 file holds at most %d: not written",
                facts.pressUnits, kKomoriMaxUnits));
    return false;
  }

  bool written = false;
  // The schedule is written before the job file. The answer is true only when both were written:
  // without a schedule template the pq4 file is still written, but the answer is false.
  if (scheduleTemplate) {
    written = writeFile(context, outputPath(context.outputFolder, "//", sendJob.name, ".sch"),
                        komoriScheduleText(*scheduleTemplate, facts));
  }
  if (!jobTemplate) return false;
  const std::string jobText = komoriJobText(*jobTemplate, sendJob, facts);
  return writeFile(context, outputPath(context.outputFolder, "//", sendJob.name, ".pq4"),
                   jobText) &&
         written;
}

// Reads "Key01=", "Key02=" and so on until the first missing line or pressKeys. The unit count
// comes from the entries of the first key line. Each unit's row, ink feed, colour and side are
// appended to readbackJob, and nothing there is cleared first. Without key lines the job is left
// unchanged.
void readKomoriPq4Text(std::string_view text, int pressKeys, const jobs::InkKeyJob* previewJob,
                       jobs::InkKeyJob& readbackJob) {
  const std::string keySection = sectionText(text, "[Key:Upper]");
  std::vector<std::vector<std::string>> keyLines;
  for (int key = 1; key <= pressKeys; ++key) {
    const std::optional<std::string> line = valueOf(keySection, keyNumber("Key", key));
    if (!line) break;
    keyLines.push_back(listEntries(*line));
  }
  if (keyLines.empty()) return;
  const std::size_t units =
      std::min(keyLines.front().size(), static_cast<std::size_t>(kKomoriMaxUnits));

  const std::array<int, kKomoriMaxUnits> factors = komoriKeyHeightFactors(text);
  const std::vector<std::string> inkFeeds =
      listEntries(valueOf(sectionText(text, "[Ink Feed:Upper]"), "SET=").value_or(""));
  const std::vector<std::string> colours =
      listEntries(valueOf(sectionText(text, "[Image:Upper]"), "Color=").value_or(""));

  for (std::size_t u = 0; u < units; ++u) {
    // A factor that would divide by zero or turn signs leaves the values as they are.
    const int factor = factors[u] > 0 ? factors[u] : 1;
    std::string row;
    for (const std::vector<std::string>& line : keyLines) {
      if (!row.empty()) row += ',';
      // A key line with fewer entries than the first gives 0 for the missing units.
      row += percentText(u < line.size() ? platform::atoiC(line[u]) : 0, factor);
    }
    readbackJob.keys.push_back(row);
    const double inkFeed = u < inkFeeds.size() ? platform::atofC(inkFeeds[u]) : 0.0;
    readbackJob.inkSweep.push_back(inkFeed / factor);
    if (previewJob != nullptr) {
      // A preview job, when given, supplies the colours in place of the file's Color= list.
      readbackJob.separation.push_back(previewJob->unit(u).separation.value_or(""));
    } else {
      readbackJob.separation.push_back(colourFromList(colours, u));
    }
    readbackJob.side.push_back("front");
  }
}

bool readKomoriPq4(const ConversionContext& context, std::string_view pressFile,
                   jobs::InkKeyJob& readbackJob) {
  // The callback always answers true, so the result depends only on readPressFile.
  return readPressFile(context, pressFile, readbackJob, [&](std::string_view text) {
    readKomoriPq4Text(text, context.jobState.pressKeys, context.colourSource(), readbackJob);
    return true;
  });
}

}  // namespace kestavo::formats
