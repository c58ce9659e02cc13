// "currentjob.cfg": the KBA border key settings and the template last chosen for
// "GMI (*.xml)". Read after config.cfg, so its border key settings win.
#ifndef KESTAVO_CONFIG_CURRENT_JOB_SETTINGS_H_
#define KESTAVO_CONFIG_CURRENT_JOB_SETTINGS_H_

#include <string_view>

#include "config/press_paths.h"
#include "platform/file_system.h"

namespace kestavo::config {

// Takes "BORDER KEY CONTROL KBA=", "BODER KEY KBA=" and "LAST SELECTED TEMPLATE=" as
// written (untrimmed). A key that is missing or empty leaves its setting alone, so a file
// without the border key does not turn "no border key" (-1) into key 0. A file that
// cannot be read changes nothing and answers false.
bool readCurrentJobSettings(std::string_view path, PressPaths& paths,
                            platform::FileSystem& files = platform::realFileSystem());

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_CURRENT_JOB_SETTINGS_H_
