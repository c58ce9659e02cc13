/*
 * Splits text at a separator of any length and trims each piece.
 */
#include "formats/split_trimmed.h"

#include "platform/text.h"

namespace kestavo::formats {

std::vector<std::string> splitTrimmed(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  // An empty separator is found at every position without moving `start`, so the loop below would
  // never end; the whole trimmed text is returned instead.
  if (separator.empty()) {
    pieces.push_back(platform::trim(text));
    return pieces;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t found = text.find(separator, start);
    if (found == std::string_view::npos) break;
    pieces.push_back(platform::trim(text.substr(start, found - start)));
    // Skipping the whole separator keeps multi-character separators such as "$;" out of the next
    // piece.
    start = found + separator.size();
  }
  // Always pushed, so "a," gives "a" and "".
  pieces.push_back(platform::trim(text.substr(start)));
  return pieces;
}

}  // namespace kestavo::formats
