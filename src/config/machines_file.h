// The machine identity that the installation keeps in "machines.cfg".
#ifndef KESTAVO_CONFIG_MACHINES_FILE_H_
#define KESTAVO_CONFIG_MACHINES_FILE_H_

#include <string_view>

#include "config/main_window_settings.h"
#include "platform/file_system.h"

namespace kestavo::config {

// Sets the main window's MACHINE_NO to 0 and MACHINE_TYPE to empty, then takes
// "MACHINE NUMBER =" and "MACHINE TYPE =" where they are not empty. A file that cannot be
// read changes nothing and answers false. Kestavo.cfg, read afterwards, has the last word.
bool readMachines(std::string_view path, MainWindowSettings& mainWindow,
                  platform::FileSystem& files = platform::realFileSystem());

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_MACHINES_FILE_H_
