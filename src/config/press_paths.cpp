#include "config/press_paths.h"

#include <optional>

#include "config/key_value.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace kestavo::config {
namespace {

// The pieces of `text` between `separator`s, empty pieces dropped.
std::vector<std::string_view> splitSkippingEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// "a:b" into its two parts (either may be empty); nullopt unless there is exactly one ':'.
std::optional<std::pair<std::string_view, std::string_view>> splitPair(std::string_view piece) {
  const std::size_t colon = piece.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  if (piece.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  return std::make_pair(piece.substr(0, colon), piece.substr(colon + 1));
}

std::vector<DynamicDuctorStep> parseDynamicDuctorTable(std::string_view setup) {
  std::vector<DynamicDuctorStep> table;
  for (std::string_view entry : splitSkippingEmpty(setup, ';')) {
    const auto parts = splitPair(entry);
    if (!parts) continue;  // not "CYCLEn:value": nothing to take from it
    std::string cycle(parts->first);
    for (std::size_t at = cycle.find("CYCLE"); at != std::string::npos; at = cycle.find("CYCLE")) {
      cycle.erase(at, 5);
    }
    table.push_back({platform::atoiC(cycle), platform::atofC(parts->second)});
  }
  return table;
}

// Fewer than all twelve pieces is taken as a damaged list and changes nothing.
void applyWaterValues(std::string_view text, std::array<int, kWaterValueCount>& waterValues) {
  const std::vector<std::string_view> pieces = splitSkippingEmpty(text, ';');
  if (pieces.size() < kWaterValueCount) return;
  for (std::size_t i = 0; i < kWaterValueCount; ++i) {
    const auto parts = splitPair(pieces[i]);
    if (!parts) continue;
    waterValues[i] = parts->second.empty() ? 50 : platform::atoiC(parts->second);
  }
}

// The text of config.cfg, created empty when missing; nullopt when the file is there but
// cannot be read (a folder, no permission).
std::optional<std::string> readSettingsText(std::string_view path, platform::FileSystem& files) {
  if (!files.fileInfo(path)) {
    // Appending nothing makes the file, and leaves alone one that appeared meanwhile.
    files.appendFile(path, "");
  }
  if (std::optional<std::string> text = files.readFile(path, kPressPathsReadLimit)) {
    return text;
  }
  const int error = files.lastError();
  if (platform::isNotFound(error) || error == platform::kErrorNotAFolder) return std::string();
  return std::nullopt;
}

bool isOn(std::string_view value) { return value == "ON"; }

}  // namespace

bool readPressPaths(std::string_view path, std::string_view documentsPath,
                    Configuration& configuration, PressPaths& paths,
                    platform::FileSystem& files) {
  const std::optional<std::string> file = readSettingsText(path, files);
  if (!file) return false;
  const std::string_view text = *file;
  const std::string documents(documentsPath);
  auto value = [&](std::string_view key, std::string_view defaultValue) {
    return keyValue(text, key, defaultValue);
  };

  configuration.PATH_PRESETDIR = documents + value("KSV PRESET PATH=", "\\press1\\xml\\preset");
  configuration.PATH_TOPRESSDIR = documents + value("KSV OUTPUT PATH=", "\\press1\\xml\\keyout");
  configuration.PATH_SCANDIR = documents + value("KSV SCAN PATH=", "\\press1\\xmldensity");
  configuration.PATH_SCANTMPDIR = configuration.PATH_SCANDIR + "\\TMP";
  configuration.PATH_FROMPRESSDIR = documents + value("KSV INPUT PATH=", "\\press1\\xml\\keyin");
  configuration.PATH_COMMANDSDIR =
      platform::toLower(documents) + value("KSV COMMAND PATH=", "\\commands");
  if (configuration.PATH_PELLAM_COMMANDSDIR.empty()) {
    configuration.PATH_PELLAM_COMMANDSDIR = configuration.PATH_COMMANDSDIR;
  }

  const PressPaths defaults;
  paths.activate2CardsMitsubishi = value("ACTIVATE_2CARDS_MITSUBISHI=", "OFF");
  paths.colorsNumbering = value("COLORS NUMBERING=", defaults.colorsNumbering);
  paths.kbaColStandardColors = isOn(value("KBA COL STANDARD COLORS=", "ON"));
  paths.kbaDynamicDuctorIntervalSetup =
      value("SETUP_KBA_DYNAMIC_DUCTOR_INTERVAL=", defaults.kbaDynamicDuctorIntervalSetup);
  // Rebuilt on every read: reading the file again after a save must not add the steps twice.
  paths.dynamicDuctorTable.clear();
  paths.kbaDynamicDuctorInterval = isOn(value("ACTIVATE_KBA_DYNAMIC_DUCTOR_INTERVAL=", "OFF"));
  if (paths.kbaDynamicDuctorInterval) {
    paths.dynamicDuctorTable = parseDynamicDuctorTable(paths.kbaDynamicDuctorIntervalSetup);
  }
  paths.borderKeyControlKba = isOn(value("BORDER KEY CONTROL KBA=", "OFF"));
  paths.borderKeyKba = platform::atoiC(value("BODER KEY KBA=", "-1"));
  paths.activateSendingCoater = isOn(value("ACTIVATE_SENDING_COATER=", "OFF"));
  paths.activateSendSpecialChars = isOn(value("ACTIVATE_SENDSPECIALCHARS=", "OFF"));
  paths.ductorInterval = value("DUCTOR INTERVAL=", defaults.ductorInterval);
  applyWaterValues(value("WATER VALUES=", "1:50;2:50;3:50;4:50;5:50;6:50;7:50;8:50;9:50;10:50;"
                                          "11:50;12:50;"),
                   paths.waterValues);
  paths.automatHotfolder = isOn(value("AUTOMAT HOTFOLDER=", "OFF"));
  return true;
}

}  // namespace kestavo::config
