// Where the settings files shared with Solvane lie: in the installation's data folder,
// the parent of Kestavo's own data folder.
#ifndef KESTAVO_CONFIG_PRESS_SETTINGS_PATHS_H_
#define KESTAVO_CONFIG_PRESS_SETTINGS_PATHS_H_

#include <string>
#include <string_view>

namespace kestavo::config {

struct PressSettingsPaths {
  std::string configCfg;
  std::string machinesCfg;
  std::string currentJobCfg;
  std::string pressConnectionXml;
};

// `appDataPath` without its last component "Kestavo" (any letter case, after '\' or
// '/'); unchanged when it does not end so.
std::string installationDataFolder(std::string_view appDataPath);

PressSettingsPaths pressSettingsPaths(std::string_view appDataPath);

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_PRESS_SETTINGS_PATHS_H_
