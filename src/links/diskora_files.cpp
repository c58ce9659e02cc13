/*
 * Rewrites the floppy emulator's script and settings files in place and sets only the entries
 * Kestavo owns. prepareDiskoraFiles passes each file's description and its entry list to rewrite.
 * rewrite reads the file, falls back to the master copy under "\Log" when the file is too short or
 * lacks its marker, applies setDiskoraEntry to each entry and writes the text back.
 * diskoraSettingValues turns card side-settings text into the time-out and retry numbers that go
 * into the settings file.
 */
#include "links/diskora_files.h"

#include <optional>
#include <utility>
#include <vector>

#include "links/card_side_settings.h"
#include "platform/read_limits.h"
#include "platform/text.h"

namespace kestavo::links {
namespace {

struct DiskoraFile {
  std::string_view name;
  // Shorter than this, or without the marker, the file is damaged.
  std::size_t minimumLength;
  std::string_view marker;
};

constexpr DiskoraFile kScript{"diskora.txt", 60, "[floppy]="};
constexpr DiskoraFile kSettings{"diskora.ini", 200, "[current-config]="};

// The text and the marker are both lowercased before the search, so "[FLOPPY]=" counts as the
// script's marker. A file that could not be read (no value) is never usable.
bool usable(const std::optional<std::string>& text, const DiskoraFile& file) {
  return text && text->size() >= file.minimumLength &&
         platform::toLower(*text).find(platform::toLower(file.marker)) != std::string::npos;
}

void rewrite(platform::FileSystem& files, log::ActivityLog& log, std::string_view appDataPath,
             const DiskoraFile& file,
             const std::vector<std::pair<std::string_view, std::string>>& entries) {
  const std::string path =
      std::string(appDataPath) + "\\Diskora\\" + std::string(file.name);
  std::optional<std::string> text = files.readWholeFile(path, platform::kSettingsFileLimit);
  if (!usable(text, file)) {
    const std::string masterPath = std::string(appDataPath) + "\\Log\\" + std::string(file.name);
    std::optional<std::string> master =
        files.readWholeFile(masterPath, platform::kSettingsFileLimit);
    // An empty master copy counts as none. A file that exists but is unusable is kept only when it
    // is non-empty, so an empty text is never written over it.
    if (master && !master->empty()) {
      text = std::move(master);
    } else if (!text || text->empty()) {
      log.writeLine("diskora file missing, no master copy:" + path);
      return;
    } else {
      // What is there may still be the emulator's own; keep it rather than lose it.
      log.writeLine("diskora file looks damaged, no master copy:" + path);
    }
  }
  // Each entry is set on its own: a key that is not found is logged and the loop goes on, so one
  // missing key does not stop the write.
  for (const auto& [key, value] : entries) {
    if (!setDiskoraEntry(*text, key, value)) {
      log.writeLine("diskora entry missing:" + std::string(key) + " in " + path);
    }
  }
  if (!files.writeFile(path, *text)) {
    log.writeLine("diskora file not written:" + std::to_string(files.lastError()) + " " + path);
  }
}

}  // namespace

bool setDiskoraEntry(std::string& text, std::string_view key, std::string_view value) {
  // The position is found in a lowercased copy and then used on the original text. For example,
  // key "[ip-emulator]=" in "[ip-emulator]=old;x" replaces "old" and leaves ";x".
  const std::size_t keyAt = platform::toLower(text).find(platform::toLower(key));
  if (keyAt == std::string::npos) return false;
  const std::size_t valueAt = keyAt + key.size();
  const std::size_t end = text.find(';', valueAt);
  if (end == std::string::npos) {
    text.replace(valueAt, std::string::npos, std::string(value) + ";");
  } else {
    text.replace(valueAt, end - valueAt, value);
  }
  return true;
}

DiskoraSettingValues diskoraSettingValues(std::string_view emulatorAddress,
                                          std::string_view cardSideSettings) {
  DiskoraSettingValues values;
  values.emulatorAddress = std::string(emulatorAddress);
  // Unlike cardSettingsFrom, there is no positive check here: a zero or negative number reaches
  // the emulator as it stands.
  values.connectionTimeout =
      platform::atoiC(cardSideSettingValue(cardSideSettings, "RECEIVE TIMEOUT CARD="));
  values.connectionRetry = platform::atoiC(cardSideSettingValue(cardSideSettings, "NO TRYINGS="));
  return values;
}

void prepareDiskoraFiles(platform::FileSystem& files, log::ActivityLog& log,
                         std::string_view appDataPath, const DiskoraSettingValues& values) {
  const std::string data(appDataPath);
  // The keys include the script's fixed prefixes, so only the folder after "LOADDIR," or
  // "SAVEDIR_...," is replaced and the slot numbers stay.
  rewrite(files, log, appDataPath, kScript,
          {{"[floppy]=1,LOADDIR,", data + "\\send"},
           {"[floppy]=2,SAVEDIR_OW,", data + "\\rcv"},
           {"[floppy]=3,SAVEDIR_ADD,", data + "\\rcv"}});
  rewrite(files, log, appDataPath, kSettings,
          {{"[current-config]=", data + "\\Diskora\\std.cfg"},
           {"[current-floppydir]=", data + "\\send"},
           {"[ip-emulator]=", values.emulatorAddress},
           {"[current-script]=", data + "\\Diskora\\diskora.txt"},
           {"[connection-timeout]=", platform::cformat("%d", values.connectionTimeout)},
           {"[connection-retry]=", platform::cformat("%d", values.connectionRetry)}});
}

}  // namespace kestavo::links
