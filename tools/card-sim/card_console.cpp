#include "card_console.h"

namespace card_sim {

namespace {
constexpr unsigned char kPreamble = 0xFE;

unsigned at(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

void put16(std::string& bytes, unsigned value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}
}  // namespace

std::string frame(std::uint8_t command, std::string_view data, bool wrongSum) {
  std::string bytes(6, static_cast<char>(kPreamble));
  std::string body;
  body.push_back(static_cast<char>(command));
  put16(body, static_cast<unsigned>(data.size()));
  body.append(data);
  unsigned sum = 0;
  for (char c : body) sum += static_cast<unsigned char>(c);
  if (wrongSum) sum += 1;
  bytes += body;
  put16(bytes, sum & 0xFFFF);
  return bytes;
}

std::optional<Frame> FrameReader::next() {
  for (;;) {
    std::size_t start = buffer_.find(std::string(3, static_cast<char>(kPreamble)));
    if (start == std::string::npos) {
      // Keep a possible beginning of a preamble.
      const std::size_t keep = std::min<std::size_t>(buffer_.size(), 2);
      buffer_.erase(0, buffer_.size() - keep);
      return std::nullopt;
    }
    std::size_t command = start;
    while (command < buffer_.size() && at(buffer_, command) == kPreamble) ++command;
    if (command + 3 > buffer_.size()) return std::nullopt;
    const std::size_t length = at(buffer_, command + 1) | (at(buffer_, command + 2) << 8);
    if (command + 3 + length + 2 > buffer_.size()) return std::nullopt;
    Frame result;
    result.command = static_cast<std::uint8_t>(at(buffer_, command));
    result.data = buffer_.substr(command + 3, length);
    unsigned sum = 0;
    for (std::size_t i = command; i < command + 3 + length; ++i) sum += at(buffer_, i);
    const unsigned given = at(buffer_, command + 3 + length) | (at(buffer_, command + 4 + length) << 8);
    result.sumOk = (sum & 0xFFFF) == given;
    buffer_.erase(0, command + 3 + length + 2);
    return result;
  }
}

void Console::take(const Frame& frame) {
  const std::string_view data = frame.data;
  switch (frame.command) {
    case 0x00:  // a new job
    case 0x01:  // clear
      units_.clear();
      name_.clear();
      break;
    case 0x03: {
      if (data.size() < 4) break;
      ConsoleUnit unit;
      unit.colour = static_cast<std::uint8_t>(at(data, 0));
      unit.unit = static_cast<std::uint8_t>(at(data, 1));
      unit.ductor = static_cast<std::uint16_t>(at(data, 2) | (at(data, 3) << 8));
      for (std::size_t i = 4; i + 1 < data.size(); i += 2) {
        unit.zones.push_back(static_cast<std::uint16_t>(at(data, i) | (at(data, i + 1) << 8)));
      }
      // The empty unit of a clear and the coater are no printing units.
      if (unit.colour != 0x1F && !unit.zones.empty()) units_[unit.unit] = unit;
      break;
    }
    case 0x04:
      name_.clear();
      for (std::size_t i = 2; i < data.size() && data[i] != '\0'; ++i) name_.push_back(data[i]);
      break;
    default:
      break;
  }
}

std::vector<std::string> Console::readback(int printerAdds, bool wrongSums) const {
  std::vector<std::string> frames;
  frames.push_back(frame(0x00, ""));
  for (const auto& [number, unit] : units_) {
    std::string data;
    data.push_back(static_cast<char>(unit.colour));
    data.push_back(static_cast<char>(unit.unit));
    put16(data, unit.ductor);
    for (std::uint16_t zone : unit.zones) {
      // Closed and unused zones stay as they are.
      const bool value = zone != 0x4000 && zone != 0xFFFF;
      const int corrected = value ? zone + printerAdds * 100 : zone;
      put16(data, static_cast<unsigned>(corrected < 0 ? 0 : corrected > 0xFFFF ? 0xFFFF : corrected));
    }
    frames.push_back(frame(0x03, data, wrongSums));
  }
  std::string name;
  put16(name, static_cast<unsigned>(name_.size() + 1));
  name += name_;
  name.push_back('\0');
  frames.push_back(frame(0x04, name, wrongSums));
  frames.push_back(frame(0x05, ""));
  return frames;
}

}  // namespace card_sim
