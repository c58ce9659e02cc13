#include "config/clearable_folders.h"

#include <string>

#include "config/press_settings_paths.h"

namespace kestavo::config {

platform::ClearingRoots clearableFolders(std::string_view appDataPath,
                                         const Configuration& settings,
                                         const PressConnection& connection) {
  platform::ClearingRoots roots;
  // The data folder itself stays allowed should its parent not be the installation's.
  roots.add(installationDataFolder(appDataPath));
  roots.add(appDataPath);
  for (const std::string* folder :
       {&settings.PATH_PRESETDIR, &settings.PATH_TOPRESSDIR, &settings.PATH_FROMPRESSDIR,
        &settings.PATH_SCANDIR, &settings.PATH_SCANTMPDIR, &settings.PATH_COMMANDSDIR,
        &connection.pressConsoleTransferPath, &connection.pressConsolePresetPath,
        &connection.pressConsoleReadBackPath}) {
    roots.add(*folder);
  }
  // Whatever a root says, the folders that hold the settings of Kestavo and Solvane are
  // never emptied, nor any folder above them: the next start would otherwise delete
  // Kestavo.cfg, config.cfg or pressconnection.xml.
  const std::string data(appDataPath);
  for (const std::string& folder : {data, installationDataFolder(appDataPath),
                                    data + "/Language", data + "/Diskora"}) {
    roots.protect(folder);
  }
  roots.protectFoldersHolding({"Kestavo.cfg", "config.cfg", "machines.cfg", "currentjob.cfg",
                               "pressconnection.xml", "configcard.cfg"});
  return roots;
}

}  // namespace kestavo::config
