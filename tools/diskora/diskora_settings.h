// The texts the emulator reads: its command line ("name=Machinery; action=1;
// message=0;"), its settings file "diskora.ini" and its script "diskora.txt". An entry
// of the two files is a key (letter case ignored) followed by its value up to the next
// ";" or line end.
#ifndef KESTAVO_TOOLS_DISKORA_SETTINGS_H_
#define KESTAVO_TOOLS_DISKORA_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>

namespace diskora {

// The value after `key`, trimmed; nothing when the key is missing.
std::optional<std::string> entryValue(std::string_view text, std::string_view key);

// A path as the files hold it: "\" separates like "/"; a relative path is taken from
// `base`.
std::string localPath(std::string_view path, std::string_view base);

struct Command {
  int action = 0;  // 1 load, 2 save
  bool message = false;
  bool checkEmulator = false;
};

// Nothing for a command line without a valid action.
std::optional<Command> parseCommand(std::string_view text);

struct Script {
  std::string loadFolder;           // "[floppy]=1,LOADDIR,"
  std::string saveFolder;           // "[floppy]=2,SAVEDIR_OW,": files replaced
  std::string saveAddFolder;        // "[floppy]=3,SAVEDIR_ADD,": files added, none replaced
};

// Nothing when the script holds no "[floppy]=" entry.
std::optional<Script> parseScript(std::string_view text, std::string_view base);

struct Settings {
  std::string scriptPath = "diskora.txt";
  std::string floppyFolder = "floppy";  // "[emulated-floppy]=": the emulated floppy
  std::string emulatorAddress;          // "[ip-emulator]="
  int emulatorPort = 5000;              // "[emulator-port]="
  int connectionTimeout = 0;            // "[connection-timeout]=", seconds
  int connectionRetry = 0;              // "[connection-retry]="
  bool checkEmulator = false;           // "[check-emulator]=1"
  // Test entries: end with this code, sleep this many seconds first, or never end.
  std::optional<int> testFailWith;      // "[test-fail-with]="
  int testSleepSeconds = 0;             // "[test-sleep]="
  bool testNeverEnd = false;            // "[test-never-end]=1"
};

Settings parseSettings(std::string_view text, std::string_view base);

}  // namespace diskora

#endif  // KESTAVO_TOOLS_DISKORA_SETTINGS_H_
