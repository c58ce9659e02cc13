/*
 * Builds the paths of the settings files from an application data path: installationDataFolder
 * drops a final Kestavo component, and pressSettingsPaths appends each file name to the folder it
 * returns.
 */
#include "config/press_settings_paths.h"

#include "platform/text.h"

namespace kestavo::config {

std::string installationDataFolder(std::string_view appDataPath) {
  const std::size_t separator = appDataPath.find_last_of("\\/");
  if (separator == std::string_view::npos) return std::string(appDataPath);
  // Only the part after the last separator is compared, in any letter case, so "/d/MyKestavo"
  // stays whole.
  if (!platform::equalsIgnoreCase(appDataPath.substr(separator + 1), "kestavo")) {
    return std::string(appDataPath);
  }
  return std::string(appDataPath.substr(0, separator));
}

PressSettingsPaths pressSettingsPaths(std::string_view appDataPath) {
  const std::string folder = installationDataFolder(appDataPath);
  return {folder + "\\config.cfg", folder + "\\machines.cfg", folder + "\\currentjob.cfg",
          folder + "/pressconnection.xml"};
}

}  // namespace kestavo::config
