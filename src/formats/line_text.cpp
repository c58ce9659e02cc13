/*
 * Keeps names from outside on one line of console text and splits console files into lines.
 */
#include "formats/line_text.h"

namespace kestavo::formats {

std::string oneLineText(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // Compared as unsigned, so bytes of 0x80 and above, as in UTF-8, are kept.
    if (byte < 0x20 || byte == 0x7f) c = '_';
  }
  return line;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Drops one CR before the LF, or at the very end; a lone "\r" line becomes empty.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // After a final LF, start equals the size and the loop ends; empty lines inside the text stay.
    start = end + 1;
  }
  return lines;
}

}  // namespace kestavo::formats
