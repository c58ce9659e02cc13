/*
 * Builds the folder with mkdtemp, which swaps the trailing XXXXXX for a unique ending and creates
 * it with owner-only permissions.
 */
#include "platform/temporary_folder.h"

#include <stdlib.h>

namespace kestavo::platform {

std::optional<std::string> makeTemporaryFolder(std::string_view prefix) {
  // An unset or empty TMPDIR falls back to /tmp.
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" +
                        std::string(prefix) + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return pattern;
}

}  // namespace kestavo::platform
