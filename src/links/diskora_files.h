// The floppy-emulator program's script ("\Diskora\diskora.txt") and settings
// ("\Diskora\diskora.ini") below the data folder. Kestavo sets its own entries in them
// at each start-up; everything else in them belongs to the emulator and stays as it is.
// A file that is too short or lacks its marker entry is taken as damaged and replaced
// by its master copy in "\Log" before the entries are set.
#ifndef KESTAVO_LINKS_DISKORA_FILES_H_
#define KESTAVO_LINKS_DISKORA_FILES_H_

#include <string>
#include <string_view>

#include "log/activity_log.h"
#include "platform/file_system.h"

namespace kestavo::links {

// Sets the entry `key` of a script or settings text: the key is found ignoring letter
// case, and the text from the key's end up to the next ";" becomes `value`; the rest
// stays. Without a ";" after the key, the value and a ";" end the text. Answers whether
// the key was found.
bool setDiskoraEntry(std::string& text, std::string_view key, std::string_view value);

// What Kestavo puts into the emulator's settings besides its own folders.
struct DiskoraSettingValues {
  // The emulator's network address: IP_ADDRESS of Kestavo.cfg.
  std::string emulatorAddress;
  // From configcard.cfg: "RECEIVE TIMEOUT CARD=" and "NO TRYINGS=", 0 when missing.
  int connectionTimeout = 0;
  int connectionRetry = 0;
};

// The time-out and retry count of a configcard.cfg text (see card_side_settings.h).
DiskoraSettingValues diskoraSettingValues(std::string_view emulatorAddress,
                                          std::string_view cardSideSettings);

// Rewrites the script and the settings file of the emulator below `appDataPath`. A file
// that cannot be repaired (its master copy is missing too), or an entry that neither
// holds, is logged; a file is never replaced by an empty one.
void prepareDiskoraFiles(platform::FileSystem& files, log::ActivityLog& log,
                         std::string_view appDataPath, const DiskoraSettingValues& values);

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_DISKORA_FILES_H_
