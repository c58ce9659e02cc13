#include "links/card_side_settings.h"

namespace kestavo::links {

namespace {
constexpr std::string_view kTerminator = "$;";
// The file holds a handful of short entries; anything beyond this is not settings.
constexpr std::size_t kReadLimit = 64 * 1024;
}  // namespace

std::string cardSideSettingValue(std::string_view text, std::string_view key) {
  if (key.empty()) return {};
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + key.size();
  const std::size_t end = text.find(kTerminator, start);
  // A value without its terminator runs to the end of the text.
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

std::string readCardSideSettings(platform::FileSystem& files, std::string_view installationPath) {
  const std::string path = std::string(installationPath) + "\\..\\configcard.cfg";
  return files.readFile(path, kReadLimit).value_or(std::string());
}

}  // namespace kestavo::links
