/*
 * Builds the activity log's text lines and byte-traffic lines. Each starts with the same local
 * time stamp and ends with CR LF. Text goes through escapeControls so it cannot break its line.
 */
#include "log/log_lines.h"

#include "log/log_excerpt.h"
#include "platform/text.h"

namespace kestavo::log {
namespace {

// "(%s.%hu) " with the local date and time and the milliseconds of the second.
std::string timeStamp(const platform::CalendarTime& localTime) {
  const std::string dateTime = platform::formatTime("%Y-%m-%d %H:%M:%S", localTime);
  // %hu prints the milliseconds unpadded: 7 ms gives ".7" and 70 ms gives ".70".
  return platform::cformat("(%s.%hu) ", dateTime.c_str(),
                           static_cast<unsigned short>(localTime.millisecond));
}

}  // namespace

std::string textLine(const platform::CalendarTime& localTime, std::string_view text) {
  std::string line = timeStamp(localTime);
  line.append(escapeControls(text));
  line.append("\r\n");
  return line;
}

std::string trafficTextLine(const platform::CalendarTime& localTime, std::string_view text) {
  std::string line = timeStamp(localTime);
  line.append(escapeControls(text));
  line.append(" \r\n");
  return line;
}

std::string trafficLine(const platform::CalendarTime& localTime, const std::uint8_t* bytes,
                        std::size_t count, TrafficDirection direction, bool backCard) {
  // A null buffer is printed as zero bytes instead of being read.
  if (bytes == nullptr) count = 0;
  std::string line = timeStamp(localTime);
  line.append(direction == TrafficDirection::kSent ? "S => C" : "S <= C");
  // A back-card line reads "S => C2" or "S <= C2".
  if (backCard) line.append("2");
  // The count is padded with a fixed "00" or "0", not to a width: 100 bytes print as 00100.
  line.append(count < 101 ? " (00" : " (0");
  line.append(std::to_string(count));
  line.append(" B) > ");
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  // Three characters per byte plus CR LF. Each byte, 0xA7 say, becomes "A7 ", which leaves a blank
  // before the line end.
  line.reserve(line.size() + count * 3 + 2);
  for (std::size_t i = 0; i < count; ++i) {
    line.push_back(kHexDigits[bytes[i] >> 4]);
    line.push_back(kHexDigits[bytes[i] & 0x0F]);
    line.push_back(' ');
  }
  line.append("\r\n");
  return line;
}

}  // namespace kestavo::log
