#include "formats/line_text.h"

namespace kestavo::formats {

std::string oneLineText(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '_';
  }
  return line;
}

}  // namespace kestavo::formats
