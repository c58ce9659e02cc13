// Outside text (a job's contents, a server's answer, a name from a folder) as it may
// stand inside one log line.
#ifndef KESTAVO_LOG_LOG_EXCERPT_H_
#define KESTAVO_LOG_LOG_EXCERPT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kestavo::log {

// How much of an outside text a log line quotes: enough to recognise it.
inline constexpr std::size_t kLogExcerptBytes = 256;

// Control characters (below 0x20, and 0x7F) written as "\r", "\n", "\t" or "\xNN", so
// that no text can end its log line or start one of its own. Everything else is kept.
std::string escapeControls(std::string_view text);

// The first `limit` bytes of `text` (cut before a UTF-8 character that would not fit
// whole), with control characters escaped; a cut text ends with
// "...(<size of the whole> bytes)".
std::string logExcerpt(std::string_view text, std::size_t limit = kLogExcerptBytes);

}  // namespace kestavo::log

#endif  // KESTAVO_LOG_LOG_EXCERPT_H_
