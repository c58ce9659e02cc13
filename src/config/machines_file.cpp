/*
 * Reads the machine number and type from a key=value file; both fields are reset before the keys
 * are looked up, so a readable file without the keys yields 0 and empty.
 */
#include "config/machines_file.h"

#include <optional>
#include <string>

#include "config/key_value.h"
#include "platform/read_limits.h"
#include "platform/text.h"

namespace kestavo::config {

bool readMachines(std::string_view path, MainWindowSettings& mainWindow,
                  platform::FileSystem& files) {
  const std::optional<std::string> text = files.readWholeFile(path, platform::kSettingsFileLimit);
  if (!text) return false;
  // The reset comes only after a successful read, so a missing file keeps the previous values.
  mainWindow.MACHINE_NO = 0;
  mainWindow.MACHINE_TYPE.clear();
  // The key texts carry a space before the "=".
  const std::string number = keyValueRaw(*text, "MACHINE NUMBER =");
  if (!number.empty()) mainWindow.MACHINE_NO = platform::atoiC(number);
  std::string type = keyValueRaw(*text, "MACHINE TYPE =");
  if (!type.empty()) mainWindow.MACHINE_TYPE = std::move(type);
  return true;
}

}  // namespace kestavo::config
