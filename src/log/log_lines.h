// The two kinds of line in the activity log, built as text so that callers and tests
// see exactly the bytes that go into the file.
#ifndef KESTAVO_LOG_LOG_LINES_H_
#define KESTAVO_LOG_LOG_LINES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace kestavo::log {

// "(2024-01-31 07:05:03.7) text" CR LF: milliseconds without leading zeros. Control
// characters in the text are escaped (escapeControls), so one call is always one line.
std::string textLine(const platform::CalendarTime& localTime, std::string_view text);

// As textLine, with one blank before CR LF: the text lines between traffic lines.
std::string trafficTextLine(const platform::CalendarTime& localTime, std::string_view text);

enum class TrafficDirection { kReceived, kSent };

// "(<time>.<ms>) S => C<2> (00<n> B) > " for up to 100 bytes, "(0<n> B)" above, "<=" for
// received bytes; then every byte as two upper-case hex digits and a blank; CR LF.
std::string trafficLine(const platform::CalendarTime& localTime, const std::uint8_t* bytes,
                        std::size_t count, TrafficDirection direction, bool backCard);

}  // namespace kestavo::log

#endif  // KESTAVO_LOG_LOG_LINES_H_
