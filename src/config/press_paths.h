// Solvane's folders and colour settings from the key=value file "config.cfg" in the
// installation's data folder. The folders go into Configuration; the rest, which
// Kestavo.cfg does not hold, into PressPaths.
#ifndef KESTAVO_CONFIG_PRESS_PATHS_H_
#define KESTAVO_CONFIG_PRESS_PATHS_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "platform/file_system.h"

namespace kestavo::config {

// config.cfg is read up to this many bytes; keys beyond take their defaults.
inline constexpr std::size_t kPressPathsReadLimit = 20000;

inline constexpr std::size_t kWaterValueCount = 12;

// One entry of the KBA dynamic ductor table: a cycle length and its ductor value.
struct DynamicDuctorStep {
  int cycle = 0;
  double value = 0.0;

  bool operator==(const DynamicDuctorStep&) const = default;
};

struct PressPaths {
  std::string activate2CardsMitsubishi = "OFF";  // kept as text
  // Colour name to console colour number, "name:number;" pairs.
  std::string colorsNumbering =
      "BLK:3;CYN:1;YEL:4;MAG:2;SPOTCOLOR 1:5;SPOTCOLOR 2:6;SPOTCOLOR 3:7;SPOTCOLOR 4:8;"
      "SPOTCOLOR 5:9;SPOTCOLOR 6:10;SPOTCOLOR 7:11;SPOTCOLOR 8:12;";
  bool kbaColStandardColors = true;
  std::string kbaDynamicDuctorIntervalSetup = "CYCLE25:5;CYCLE33:10;CYCLE50:25";
  bool kbaDynamicDuctorInterval = false;
  // Parsed from the setup text while the dynamic ductor interval is on, empty otherwise.
  std::vector<DynamicDuctorStep> dynamicDuctorTable;
  // Also set by currentjob.cfg, which is read after config.cfg.
  bool borderKeyControlKba = false;
  int borderKeyKba = -1;
  // When on, the owner of the coater value (the card link) reads the coater value file
  // again after each read of config.cfg, and takes 0 when that fails.
  bool activateSendingCoater = false;
  bool activateSendSpecialChars = false;
  // Ductor interval per colour, "name:interval;" pairs.
  std::string ductorInterval =
      "BLK:25;CYN:25;MAG:25;YEL:25;SPOTCOLOR 1:25;SPOTCOLOR 2:25;SPOTCOLOR 3:25;"
      "SPOTCOLOR 4:25;SPOTCOLOR 5:25;SPOTCOLOR 6:25;SPOTCOLOR 7:25;SPOTCOLOR 8:25;";
  std::array<int, kWaterValueCount> waterValues = {50, 50, 50, 50, 50, 50,
                                                   50, 50, 50, 50, 50, 50};
  bool automatHotfolder = false;
  // From currentjob.cfg: the template last chosen for "GMI (*.xml)".
  std::string lastSelectedTemplate;

  bool operator==(const PressPaths&) const = default;
};

// Reads config.cfg at `path`, creating it empty when it is missing, and sets the folders
// of `configuration` (built on `documentsPath` by plain concatenation) and every field of
// `paths`. A file that cannot be created is read as empty, so every key takes its
// default. Answers false, changing nothing, when the file exists but cannot be read.
bool readPressPaths(std::string_view path, std::string_view documentsPath,
                    Configuration& configuration, PressPaths& paths,
                    platform::FileSystem& files = platform::realFileSystem());

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_PRESS_PATHS_H_
