/*
 * Checks, character by character, whether a text is a plain decimal number as consoles print them.
 */
#include "formats/plain_numbers.h"

namespace kestavo::formats {

bool isPlainNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digit = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // Only a digit makes it a number, so "-", "." and "" fail.
  return digit;
}

}  // namespace kestavo::formats
