/*
 * Derives the installation name and the per-installation data folder by string work alone, with no
 * file system access.
 */
#include "shell/working_folders.h"

#include "platform/text.h"

namespace kestavo::shell {

std::string installNameFrom(std::string_view workingDirectory) {
  std::string lower = platform::toLower(workingDirectory);
  const std::string word = "kestavo";
  bool removed = false;
  for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at)) {
    lower.erase(at, word.size());
    removed = true;
  }
  // Drops the final character of the whole lowered string once, however many occurrences went:
  // "c:\olvar\press7\kestavo" becomes "c:\olvar\press7\", then "c:\olvar\press7", giving "press7".
  if (removed && !lower.empty()) lower.pop_back();
  std::size_t separator = lower.find_last_of("\\/");
  if (separator == std::string::npos) return {};
  return lower.substr(separator + 1);
}

std::string appDataPathFor(std::string_view documentsPath, std::string_view installName) {
  // Backslashes join the parts whatever the platform, and an empty name leaves two of them side by
  // side.
  return std::string(documentsPath) + "\\Olvar\\" + std::string(installName) + "\\Kestavo";
}

}  // namespace kestavo::shell
