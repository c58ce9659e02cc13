// What the emulator does with the files: loading the load folder into the emulated
// floppy and saving the floppy's files for the PC, and the check of the emulator's
// network address. Each answers 0 or one of the documented negative exit codes.
#ifndef KESTAVO_TOOLS_DISKORA_ACTIONS_H_
#define KESTAVO_TOOLS_DISKORA_ACTIONS_H_

#include <string>

#include "diskora_settings.h"

namespace diskora {

enum ExitCode {
  kSuccess = 0,
  kBadCommandLine = -1,
  kBadScript = -2,
  kUserStop = -3,
  kNoSocket = -4,
  kCannotConnect = -8,
  kLoadFailed = -10,
  kSaveFailed = -11,
};

// The floppy gets exactly the plain files of the load folder.
int loadFloppy(const Script& script, const Settings& settings, std::string& problem);
// The floppy's plain files go into the save folder (replacing files of the same name)
// and into the add folder (beside what is there, replacing nothing).
int saveFloppy(const Script& script, const Settings& settings, std::string& problem);
// Connects to the emulator's address, with the settings' time-out and retries.
int checkEmulator(const Settings& settings, std::string& problem);

}  // namespace diskora

#endif  // KESTAVO_TOOLS_DISKORA_ACTIONS_H_
