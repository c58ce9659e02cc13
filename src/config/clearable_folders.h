// The one rule for which folders Kestavo may empty or delete files in.
//
// Kestavo.cfg and the settings page name folders too, but a folder that only they name
// proves nothing: a preset folder set to a home folder would have its files deleted at
// the next start. So the folders that may be emptied are those below the installation's
// own tree in the documents folder ("<documents>/Olvar/<installation>", the parent of
// the data folder) and those that Solvane's own settings files name: config.cfg's preset,
// output, input, scan and command folders, and pressconnection.xml's press console
// transfer, preset and readback folders. Within those, the folders that hold settings are
// never emptied: the data folder (Kestavo.cfg, the language and Diskora folders), the
// installation's folder (config.cfg, pressconnection.xml, configcard.cfg ...), any folder
// holding one of those files, and every folder above them. So the installation's tree
// itself is not emptied, only folders strictly below it. The settings page refuses any
// other folder that Kestavo empties; start-up logs such a folder from Kestavo.cfg and
// leaves it alone.
#ifndef KESTAVO_CONFIG_CLEARABLE_FOLDERS_H_
#define KESTAVO_CONFIG_CLEARABLE_FOLDERS_H_

#include <string_view>

#include "config/configuration.h"
#include "config/press_connection.h"
#include "platform/folder_clearing.h"

namespace kestavo::config {

// `settings` brings the folders config.cfg filled in (readPressPaths); the keys that
// Kestavo.cfg itself sets play no part. `connection` is what pressconnection.xml said.
platform::ClearingRoots clearableFolders(std::string_view appDataPath,
                                         const Configuration& settings,
                                         const PressConnection& connection);

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_CLEARABLE_FOLDERS_H_
