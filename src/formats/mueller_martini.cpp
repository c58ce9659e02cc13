#include "formats/mueller_martini.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/colour_names.h"
#include "formats/key_texts.h"
#include "formats/line_text.h"
#include "formats/output_files.h"
#include "formats/press_file_reading.h"
#include "formats/split_trimmed.h"
#include "jobs/inkkey_writer.h"
#include "platform/file_name.h"
#include "platform/files.h"
#include "platform/folder_clearing.h"
#include "platform/text.h"

namespace kestavo::formats {

namespace {

using platform::cformat;

constexpr char kLineEnd[] = "\r\n";
// A zone-array line carries at least this many entries, filled up with "0".
constexpr int kZoneArrayEntries = 32;
constexpr std::string_view kKeptSubfolderMark = ".olvar";

// Keys of the files, upper-cased: the reader searches the upper-cased text.
constexpr std::string_view kJobNameKey = "AUFTRAGNAME =";
constexpr std::string_view kUnitSectionPrefix = "[\\DRUCKMASCHINE\\DRUCKWERK";
constexpr std::string_view kSavedDuctorKey = "DUKTORBASISSOLLPROZ =";
constexpr std::string_view kSavedZonesKey = "FARBZONENARRAYSAVETOFILE =";

std::string leftTrimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

bool isEmptyUnit(std::string_view colour) {
  const std::string name = platform::toLower(leftTrimmed(colour));
  return name.empty() || name == "dummycolor";
}

// The zone entries of a unit: the first `pressKeys` values in per mille, then "0" up to
// `pressKeys` and up to 32 entries in all.
std::string zoneArrayLine(int unit, std::string_view keysText, bool empty, int pressKeys) {
  std::string line = cformat("FarbzonenArrayDW_%d = ", unit);
  if (empty) {
    line += '{';
    for (int i = 0; i < kZoneArrayEntries; ++i) line += ",0";
    return line + ",}";
  }
  std::string terminated(keysText);
  std::replace(terminated.begin(), terminated.end(), ' ', ',');
  if (terminated.empty() || terminated.back() != ',') terminated += ',';
  std::vector<std::string> values = splitTrimmed(terminated, ",");
  values.pop_back();  // the empty piece after the final ","

  line += "{,";
  int written = 0;
  for (; written < pressKeys && written < static_cast<int>(values.size()); ++written) {
    line += mullerMartiniZoneText(platform::atofC(values[written]));
    line += ',';
  }
  for (; written < std::max(pressKeys, kZoneArrayEntries); ++written) line += "0,";
  return line + '}';
}

bool writeNamedFile(const ConversionContext& context, const std::string& path,
                    std::string_view text) {
  if (context.files->writeFile(path, text)) return true;
  context.log.writeLine(std::string(kCouldNotCreateFileText) + path +
                        cformat(" %d", context.files->lastError()));
  return false;
}

// ---- Reading -------------------------------------------------------------------------

// The value after `key` up to the line end, trimmed, searched in `upper` between `from`
// and `to`; the value is taken from `original` at the same place, so names keep their
// letter case.
std::optional<std::string> valueAfter(std::string_view upper, std::string_view original,
                                      std::string_view key, std::size_t from, std::size_t to) {
  const std::size_t at = upper.substr(0, to).find(key, from);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  std::size_t end = upper.find_first_of("\r\n", start);
  if (end == std::string_view::npos || end > to) end = to;
  return platform::trim(original.substr(start, end - start));
}

// The entries of a zone array "{,e1,e2,...,}" after `key`, in percent with one decimal,
// at most `pressKeys` of them; nullopt when the key or a brace is missing or no entry
// is there.
std::optional<std::string> zoneRowAfter(std::string_view upper, std::string_view key,
                                        std::size_t from, std::size_t to, int pressKeys) {
  const std::string_view part = upper.substr(0, to);
  const std::size_t at = part.find(key, from);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t open = part.find('{', at + key.size());
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = part.find('}', open);
  if (close == std::string_view::npos) return std::nullopt;

  std::string_view entries = part.substr(open + 1, close - open - 1);
  const std::size_t first = entries.find_first_not_of(" \t");
  entries.remove_prefix(std::min(first, entries.size()));
  if (!entries.empty() && entries.front() == ',') entries.remove_prefix(1);
  std::vector<std::string> pieces = splitTrimmed(entries, ",");
  if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();

  std::string row;
  const std::size_t count = std::min(pieces.size(), static_cast<std::size_t>(pressKeys));
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) row += ',';
    row += cformat("%.1f", platform::atofC(pieces[i]) * 0.1);
  }
  if (count == 0) return std::nullopt;
  return row;
}

std::optional<double> ductorAfter(std::string_view upper, std::string_view key,
                                  std::size_t from, std::size_t to) {
  const std::optional<std::string> value = valueAfter(upper, upper, key, from, to);
  if (!value) return std::nullopt;
  return platform::atofC(cformat("%.1f", platform::atofC(*value)));
}

struct UnitValues {
  std::optional<std::string> zones;
  std::optional<double> ductor;
};

// The unit's part of a console save file: from its section to the next section of the
// same unit (the console writes several per unit), or, where there is no second one, to
// the next section of another unit or the end of the file.
std::optional<std::pair<std::size_t, std::size_t>> savedUnitPart(std::string_view upper,
                                                                 int unitNumber) {
  const std::string prefix = std::string(kUnitSectionPrefix) + cformat("%02d", unitNumber);
  const std::size_t begin = upper.find(prefix);
  if (begin == std::string_view::npos) return std::nullopt;
  std::size_t end = upper.find(prefix, begin + prefix.size());
  if (end == std::string_view::npos) {
    end = upper.size();
    for (std::size_t next = upper.find(kUnitSectionPrefix, begin + prefix.size());
         next != std::string_view::npos;
         next = upper.find(kUnitSectionPrefix, next + kUnitSectionPrefix.size())) {
      if (upper.compare(next, prefix.size(), prefix) != 0) {
        end = next;
        break;
      }
    }
  }
  return std::make_pair(begin, end);
}

UnitValues savedUnitValues(std::string_view upper, int unit, int pressKeys) {
  const auto part = savedUnitPart(upper, unit + 1);
  if (!part) return {};
  return {zoneRowAfter(upper, kSavedZonesKey, part->first, part->second, pressKeys),
          ductorAfter(upper, kSavedDuctorKey, part->first, part->second)};
}

// A job file of the writer's kind: the values stand on numbered lines, ductor and zones
// in the same scales as in a save file.
UnitValues jobFileUnitValues(std::string_view upper, int unit, int pressKeys) {
  return {zoneRowAfter(upper, cformat("FARBZONENARRAYDW_%d =", unit), 0, upper.size(), pressKeys),
          ductorAfter(upper, cformat("DUKTORSOLLWERTDW_%d =", unit), 0, upper.size())};
}

// The colour names the writer shortened, back to the names the job gives.
std::string fullColourName(const std::string& name) {
  const std::string upper = platform::toUpper(name);
  if (upper == "CYN") return "Cyan";
  if (upper == "MAG") return "Magenta";
  if (upper == "YEL") return "Yellow";
  if (upper == "BLK") return "Black";
  return name;
}

struct ColourAndSide {
  std::string colour;
  std::string side;
};

// Without Solvane's job: the colour order of the file, and "back" for the units after
// the one the sheet is turned behind.
std::vector<ColourAndSide> coloursFromFile(std::string_view upper, std::string_view original,
                                           int units) {
  std::vector<ColourAndSide> result(static_cast<std::size_t>(units), {"", "front"});
  int turningUnit = units;
  for (int u = 0; u < units; ++u) {
    const std::string key = cformat("FARBREIHENFOLGENAME_DW_%d =", u);
    result[u].colour =
        fullColourName(valueAfter(upper, original, key, 0, upper.size()).value_or(""));
    const std::optional<std::string> turning =
        valueAfter(upper, upper, cformat("WENDUNGDW_%d =", u), 0, upper.size());
    if (turning == "TRUE" && turningUnit == units) turningUnit = u;
  }
  for (int u = turningUnit + 1; u < units; ++u) result[u].side = "back";
  return result;
}

std::vector<ColourAndSide> coloursFromJob(const jobs::InkKeyJob& previewJob, int units) {
  std::vector<ColourAndSide> result;
  for (int u = 0; u < units; ++u) {
    const jobs::UnitInk unit = previewJob.unit(static_cast<std::size_t>(u));
    if (unit.separation) {
      result.push_back({*unit.separation, unit.side.value_or("front")});
    } else {
      result.push_back({"", "front"});
    }
  }
  return result;
}

}  // namespace

MuellerMartiniFacts muellerMartiniFacts(const ConversionContext& context) {
  MuellerMartiniFacts facts;
  facts.jobName = oneLineText(context.jobState.jobName);
  facts.pressUnits = context.jobState.pressUnits;
  facts.pressKeys = context.jobState.pressKeys;
  facts.frontUnitCount = context.jobState.frontUnitCount;
  facts.ductorFactor = context.configuration.DUCTOR_FACTORMM;
  return facts;
}

std::string muellerMartiniKonfigText(const jobs::InkKeyJob& sendJob, const MuellerMartiniFacts& facts) {
  const int units =
      std::min(std::max(facts.pressUnits, 0), static_cast<int>(sendJob.separation.size()));
  // A factor of 0 (or a damaged setting) would write "inf" set-points to the console.
  const double factor =
      std::isfinite(facts.ductorFactor) && facts.ductorFactor > 0.0 ? facts.ductorFactor : 1.0;
  std::vector<bool> empty;
  for (int u = 0; u < units; ++u) empty.push_back(isEmptyUnit(sendJob.separation[u]));

  std::string text = "[\\Druckmaschine\\AuftragsInterface]\r\n";
  text += "Olvar_Auftrag = TRUE\r\n";
  text += "AuftragName = " + facts.jobName + kLineEnd;
  for (int u = 0; u < units; ++u) {
    const double sweep = empty[u] ? 0.0 : jobs::valueAt(sendJob.inkSweep, u) / factor;
    text += cformat("DuktorSollWertDW_%d = %.2f", u, sweep) + kLineEnd;
  }
  for (int u = 0; u < units; ++u) {
    const std::uint32_t colour = empty[u] ? 0 : jobs::valueAt(sendJob.displayColor, u);
    text += cformat("FarbreihenfolgeRGB_DW_%d = %d", u, static_cast<std::int32_t>(colour)) +
            kLineEnd;
  }
  for (int u = 0; u < units; ++u) {
    text += cformat("FarbreihenfolgeName_DW_%d = ", u);
    if (!empty[u]) text += threeLetterColour(sendJob.separation[u]);
    text += kLineEnd;
  }
  for (int u = 0; u < units; ++u) {
    static const std::string noKeys;
    const std::string& keys =
        static_cast<std::size_t>(u) < sendJob.keys.size() ? sendJob.keys[u] : noKeys;
    text += zoneArrayLine(u, keys, empty[u], facts.pressKeys) + kLineEnd;
  }
  for (int u = 0; u < units; ++u) {
    text += cformat("WendungDW_%d = %s", u, u == facts.frontUnitCount - 1 ? "TRUE" : "FALSE") +
            kLineEnd;
  }
  return text;
}

std::string muellerMartiniInfoText(std::string_view machineType, int machineNumber) {
  std::string text = "[MaschinenTyp]\r\n";
  text += machineType;
  text += "\r\n\r\n[MaschinenNummer]\r\n";
  text += cformat("%d", machineNumber);
  text += "\r\n\r\n[Beschreibung]";
  return text;
}

bool writeMuellerMartini(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  // The "PRESS" and "PRESET" folders below the press folders are ours to make.
  context.files->makeDirectory(context.outputFolder);
  const std::string konfigText = muellerMartiniKonfigText(sendJob, muellerMartiniFacts(context));
  if (!writeNamedFile(context, context.outputFolder + "\\KonfigNT.cnt", konfigText)) return false;
  return writeNamedFile(context, context.outputFolder + "\\InfoNT.cnt",
                        muellerMartiniInfoText(context.configuration.MACHINE_TYPE,
                                               context.configuration.MACHINE_NO));
}

bool writeMuellerMartiniPreset(const ConversionContext& context, const jobs::InkKeyJob& sendJob,
                               const std::string& folder) {
  ConversionContext preset = context;
  preset.outputFolder = folder;
  return writeMuellerMartini(preset, sendJob);
}

void clearMuellerMartiniSendFolder(std::string_view folder,
                                   const platform::ClearingRoots& roots) {
  if (!roots.allow(folder)) return;
  for (const platform::FileInfo& entry : platform::findFiles(std::string(folder) + "/*")) {
    // A link goes itself; what it points to is outside the folder.
    if (!entry.isDirectory || entry.isLink) {
      platform::deleteFile(entry.path);
      continue;
    }
    if (platform::toLower(entry.name).find(kKeptSubfolderMark) != std::string::npos) continue;
    platform::deleteFilesIn(entry.path, roots);
    platform::removeDirectory(entry.path);
  }
}

std::string muellerMartiniSaveFilePath(std::string_view folder, std::string_view jobName,
                                       std::string_view extension) {
  std::string path(folder);
  path += '\\';
  // The job's name must stay one folder below `folder`.
  path += platform::safeFileNameComponent(jobName);
  path += ".mm\\KonfigNT.";
  path += extension;
  return path;
}

void readMuellerMartiniText(std::string_view text, const jobs::JobState& state,
                            const jobs::InkKeyJob* previewJob, jobs::InkKeyJob& readbackJob) {
  const std::string upper = platform::toUpper(text);
  const int units = std::clamp(state.pressUnits, 0, jobs::kMaxInkKeyFileUnits);
  const int pressKeys = std::clamp(state.pressKeys, 0, jobs::kMaxInkKeyFileKeys);

  const std::size_t nameAt = upper.find(kJobNameKey);
  if (nameAt != std::string::npos) {
    std::optional<std::string> name = valueAfter(upper, text, kJobNameKey, nameAt, upper.size());
    if (name && !name->empty()) readbackJob.name = std::move(*name);
  }

  const std::vector<ColourAndSide> colours =
      previewJob ? coloursFromJob(*previewJob, units) : coloursFromFile(upper, text, units);
  const bool saveFile = upper.find(kUnitSectionPrefix) != std::string::npos;
  std::vector<UnitValues> values;
  int unitsWithValues = 0;
  for (int u = 0; u < units; ++u) {
    readbackJob.separation.push_back(colours[u].colour);
    readbackJob.side.push_back(colours[u].side);
    values.push_back(saveFile ? savedUnitValues(upper, u, pressKeys)
                              : jobFileUnitValues(upper, u, pressKeys));
    if (values.back().zones || values.back().ductor) unitsWithValues = u + 1;
  }
  // Rows and ductor values stay beside their unit's colour: a unit without values before
  // one with values gets an empty row and ductor 0.
  for (int u = 0; u < unitsWithValues; ++u) {
    readbackJob.keys.push_back(values[u].zones.value_or(""));
    readbackJob.inkSweep.push_back(values[u].ductor.value_or(0.0));
  }
}

bool readMuellerMartini(const ConversionContext& context, std::string_view pressFile,
                        jobs::InkKeyJob& readbackJob) {
  context.log.writeLine("read file " + std::string(pressFile));
  return readPressFile(context, pressFile, readbackJob, [&](std::string_view text) {
    readMuellerMartiniText(text, context.jobState, context.colourSource(), readbackJob);
    return true;
  });
}

}  // namespace kestavo::formats
