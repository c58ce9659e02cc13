// Our floppy-emulator program placed in an installation's data folder as the link looks
// for it ("<data>/Diskora/Diskora"), with master copies of its script and settings in
// "<data>/Log", from which Kestavo makes the working files at start.
#ifndef KESTAVO_TESTS_DISKORA_PLACEMENT_H_
#define KESTAVO_TESTS_DISKORA_PLACEMENT_H_

#include <filesystem>
#include <string>

#include "installation.h"
#include "program_runner.h"

namespace kestavo::tests {

// The settings and script as a fresh emulator installation has them; Kestavo fills in
// the folders and the address.
inline constexpr const char* kDiskoraSettings =
    "; Diskora settings. Kestavo sets the entries of its folders and address at start.\r\n"
    "[current-config]=;\r\n[current-floppydir]=;\r\n[ip-emulator]=;\r\n[current-script]=;\r\n"
    "[connection-timeout]=;\r\n[connection-retry]=;\r\n"
    "; the folder that stands for the emulated floppy\r\n[emulated-floppy]=floppy;\r\n";
inline constexpr const char* kDiskoraScript =
    "; Diskora script: where loads come from and saves go to.\r\n"
    "[floppy]=1,LOADDIR,;\r\n[floppy]=2,SAVEDIR_OW,;\r\n[floppy]=3,SAVEDIR_ADD,;\r\n";

inline void placeDiskora(const Installation& installation) {
  namespace fs = std::filesystem;
  const std::string folder = installation.appData() + "/Diskora";
  fs::create_directories(folder);
  fs::copy_file(executableName(installation.programFolder() + "/diskora"),
                executableName(folder + "/Diskora"),
                fs::copy_options::overwrite_existing);
  Installation::writeText(installation.appData() + "/Log/diskora.ini", kDiskoraSettings);
  Installation::writeText(installation.appData() + "/Log/diskora.txt", kDiskoraScript);
}

}  // namespace kestavo::tests

#endif  // KESTAVO_TESTS_DISKORA_PLACEMENT_H_
