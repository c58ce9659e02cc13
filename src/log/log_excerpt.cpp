/*
 * Makes outside text fit one log line. escapeControls rewrites control bytes as visible escapes.
 * logExcerpt cuts long text at a UTF-8 boundary, escapes it and appends the byte count of the
 * whole.
 */
#include "log/log_excerpt.h"

namespace kestavo::log {
namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string escapeControls(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!isControl(byte)) {
      escaped.push_back(c);
    } else if (c == '\r') {
      escaped.append("\\r");
    } else if (c == '\n') {
      escaped.append("\\n");
    } else if (c == '\t') {
      escaped.append("\\t");
    } else {
      escaped.append("\\x");
      // High nibble, then low nibble: 0x1B gives "1B".
      escaped.push_back(kHexDigits[byte >> 4]);
      escaped.push_back(kHexDigits[byte & 0x0F]);
    }
  }
  return escaped;
}

std::string logExcerpt(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return escapeControls(text);
  // text[cut] is the first byte dropped; it exists because text is longer than limit. For
  // "abcdefghi" followed by a two-byte character and limit 10, that byte is a continuation byte,
  // so cut falls to 9. Escaping comes after the cut, so the result can exceed limit.
  std::size_t cut = limit;
  // Back off the continuation bytes of a character that straddles the limit.
  while (cut > 0 && isContinuationByte(static_cast<unsigned char>(text[cut]))) --cut;
  return escapeControls(text.substr(0, cut)) + "...(" + std::to_string(text.size()) +
         " bytes)";
}

}  // namespace kestavo::log
