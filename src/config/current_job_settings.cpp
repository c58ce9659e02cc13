/*
 * Reads the job settings file and copies each of its three settings into `paths` only when the raw
 * value is non-empty, so absent or empty keys keep whatever earlier files set.
 */
#include "config/current_job_settings.h"

#include <optional>
#include <string>

#include "config/key_value.h"
#include "platform/read_limits.h"
#include "platform/text.h"

namespace kestavo::config {

bool readCurrentJobSettings(std::string_view path, PressPaths& paths,
                            platform::FileSystem& files) {
  const std::optional<std::string> text = files.readWholeFile(path, platform::kSettingsFileLimit);
  if (!text) return false;
  const std::string borderKeyControl = keyValueRaw(*text, "BORDER KEY CONTROL KBA=");
  // Any non-empty value other than exactly "ON", such as "OFF" or " ON", switches border key
  // control off.
  if (!borderKeyControl.empty()) paths.borderKeyControlKba = borderKeyControl == "ON";
  const std::string borderKey = keyValueRaw(*text, "BODER KEY KBA=");
  if (!borderKey.empty()) paths.borderKeyKba = platform::atoiC(borderKey);
  std::string lastTemplate = keyValueRaw(*text, "LAST SELECTED TEMPLATE=");
  if (!lastTemplate.empty()) paths.lastSelectedTemplate = std::move(lastTemplate);
  return true;
}

}  // namespace kestavo::config
