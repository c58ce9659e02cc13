/*
 * Maps each separator or control byte to '_', then each non-overlapping ".." to "__", working left
 * to right.
 */
#include "platform/file_name.h"

namespace kestavo::platform {

std::string safeFileNameComponent(std::string_view name) {
  std::string safe;
  safe.reserve(name.size());
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool unsafe = c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    safe.push_back(unsafe ? '_' : c);
  }
  // Three dots give "__." because the search resumes at the replaced pair.
  for (std::size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..", at)) {
    safe.replace(at, 2, "__");
  }
  return safe;
}

}  // namespace kestavo::platform
