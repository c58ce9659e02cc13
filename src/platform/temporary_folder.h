// Folders of the program's own that live only while it works, below the system's folder
// for temporary files.
#ifndef KESTAVO_PLATFORM_TEMPORARY_FOLDER_H_
#define KESTAVO_PLATFORM_TEMPORARY_FOLDER_H_

#include <optional>
#include <string>
#include <string_view>

namespace kestavo::platform {

// Creates a new, empty folder named `prefix` plus a unique ending below the system's
// temporary folder (TMPDIR or /tmp on Linux, the user's temporary folder on Windows),
// readable by its owner only where the system keeps permissions. Its path, or nothing.
std::optional<std::string> makeTemporaryFolder(std::string_view prefix);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_TEMPORARY_FOLDER_H_
