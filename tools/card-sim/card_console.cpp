/*
 * Builds and parses the card's frames and keeps the console values that card-sim reads back. A
 * frame is six 0xFE bytes, a command byte, a little-endian 16-bit data length, the data, and a
 * little-endian 16-bit sum of the command, length and data bytes. FrameReader cuts frames out of a
 * growing buffer as they complete. Console::take applies job frames to the units and name, load
 * replaces both from a console file, and readback turns them back into frames, adding the
 * printer's correction only to values that came from a job.
 */
#include "card_console.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace card_sim {

namespace {
constexpr unsigned char kPreamble = 0xFE;

// Gives the byte as 0..255; without the cast a byte above 0x7F would be negative where char is
// signed and would spoil the shifts and sums.
unsigned at(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// Low byte first: 0x1234 becomes 0x34, 0x12; bits above 16 are dropped.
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
  // The preamble is not summed. Example: command 0x03 with data 01 02 gives the body 03 02 00 01
  // 02, sum 8, sent as 08 00; wrongSum makes it 09 00.
  unsigned sum = 0;
  for (char c : body) sum += static_cast<unsigned char>(c);
  if (wrongSum) sum += 1;
  bytes += body;
  put16(bytes, sum & 0xFFFF);
  return bytes;
}

std::optional<Frame> FrameReader::next() {
  for (;;) {
    // Three preamble bytes are enough to find a frame, so one whose preamble lost some bytes is
    // still taken.
    std::size_t start = buffer_.find(std::string(3, static_cast<char>(kPreamble)));
    if (start == std::string::npos) {
      // Keep a possible beginning of a preamble.
      const std::size_t keep = std::min<std::size_t>(buffer_.size(), 2);
      buffer_.erase(0, buffer_.size() - keep);
      return std::nullopt;
    }
    std::size_t command = start;
    while (command < buffer_.size() && at(buffer_, command) == kPreamble) ++command;
    // A frame whose header or data has not fully arrived leaves the buffer as it is, for the next
    // feed to complete.
    if (command + 3 > buffer_.size()) return std::nullopt;
    const std::size_t length = at(buffer_, command + 1) | (at(buffer_, command + 2) << 8);
    if (command + 3 + length + 2 > buffer_.size()) return std::nullopt;
    Frame result;
    result.command = static_cast<std::uint8_t>(at(buffer_, command));
    result.data = buffer_.substr(command + 3, length);
    unsigned sum = 0;
    for (std::size_t i = command; i < command + 3 + length; ++i) sum += at(buffer_, i);
    const unsigned given = at(buffer_, command + 3 + length) | (at(buffer_, command + 4 + length) << 8);
    // A frame with a wrong sum is still returned and consumed, with sumOk false; the caller
    // decides what to do with it.
    result.sumOk = (sum & 0xFFFF) == given;
    // Removes everything up to the frame's end, including any bytes before its preamble.
    buffer_.erase(0, command + 3 + length + 2);
    return result;
  }
}

void Console::take(const Frame& frame) {
  const std::string_view data = frame.data;
  switch (frame.command) {
    case 0x00:  // a new job
    case 0x01:  // clear
      // Setting printerCorrects_ makes readback add the printer's percentage to the units the job
      // sends next.
      units_.clear();
      name_.clear();
      printerCorrects_ = true;
      break;
    case 0x03: {
      // A unit frame is colour, unit number, 16-bit ductor, then 16-bit zones; shorter data is
      // ignored, and an odd last byte is left out.
      if (data.size() < 4) break;
      ConsoleUnit unit;
      unit.colour = static_cast<std::uint8_t>(at(data, 0));
      unit.unit = static_cast<std::uint8_t>(at(data, 1));
      unit.ductor = static_cast<std::uint16_t>(at(data, 2) | (at(data, 3) << 8));
      for (std::size_t i = 4; i + 1 < data.size(); i += 2) {
        unit.zones.push_back(static_cast<std::uint16_t>(at(data, i) | (at(data, i + 1) << 8)));
      }
      // The empty unit of a clear and the coater are no printing units.
      if (unit.colour == 0x1F || unit.zones.empty()) break;
      // Keeps units_ ordered by unit number: with units 1 and 3, a frame for 2 is inserted between
      // them, and a second frame for 3 replaces the first.
      auto at = std::find_if(units_.begin(), units_.end(),
                             [&](const ConsoleUnit& u) { return u.unit >= unit.unit; });
      if (at != units_.end() && at->unit == unit.unit) {
        *at = unit;
      } else {
        units_.insert(at, unit);
      }
      break;
    }
    case 0x04:
      name_.clear();
      // The first two data bytes are skipped (readback puts the length there); the name runs to
      // the first NUL or the end.
      for (std::size_t i = 2; i < data.size() && data[i] != '\0'; ++i) name_.push_back(data[i]);
      break;
    default:
      break;
  }
}

namespace {

// A number of a console file: decimal, or hexadecimal after "0x".
bool number(const std::string& word, unsigned highest, unsigned& value) {
  // strtoul with base 0 also reads a leading 0 as octal, so "010" is 8 and "08" stops at the 8 and
  // fails; '-' is refused because strtoul would otherwise wrap a negative number into a large
  // value.
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long parsed = std::strtoul(word.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || word[0] == '-' || parsed > highest) return false;
  value = static_cast<unsigned>(parsed);
  return true;
}

}  // namespace

bool Console::load(std::string_view text, std::string& error) {
  // Parsed into locals and stored only at the end, so a file with an error leaves the console's
  // units and name unchanged.
  std::vector<ConsoleUnit> units;
  std::string name;
  std::istringstream lines{std::string(text)};
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    // Lines ending in CR LF are read like LF lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword;
    // Blank lines and lines whose first word starts with '#' are skipped.
    if (!(words >> keyword) || keyword[0] == '#') continue;
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(lineNumber) + ": " + what;
      return false;
    };
    if (keyword == "name") {
      // The rest of the line, spaces included, becomes the name; a later name line replaces an
      // earlier one.
      std::getline(words >> std::ws, name);
      continue;
    }
    if (keyword != "unit") return fail("neither \"name\" nor \"unit\"");
    std::string unitWord, side, colourWord, ductorWord;
    if (!(words >> unitWord >> side >> colourWord >> ductorWord)) {
      return fail("a unit needs its number, side, colour, ductor and zones");
    }
    unsigned unitNumber = 0, colour = 0, ductor = 0;
    if (!number(unitWord, 0xFF, unitNumber)) return fail("unit number not 0..255");
    if (side != "front" && side != "back") return fail("side not front or back");
    if (!number(colourWord, 0xFF, colour)) return fail("colour code not 0..255");
    if (!number(ductorWord, 0xFFFF, ductor)) return fail("ductor not 0..65535");
    ConsoleUnit unit;
    // The back side's mark; the coater and "no colour" have none.
    if (side == "back" && colour < 0x40 && colour != 0x1F) colour += 0x40;
    unit.unit = static_cast<std::uint8_t>(unitNumber);
    unit.colour = static_cast<std::uint8_t>(colour);
    unit.ductor = static_cast<std::uint16_t>(ductor);
    for (std::string zoneWord; words >> zoneWord;) {
      unsigned zone = 0;
      if (!number(zoneWord, 0xFFFF, zone)) return fail("zone value not 0..65535");
      unit.zones.push_back(static_cast<std::uint16_t>(zone));
    }
    if (unit.zones.empty()) return fail("a unit needs at least one zone value");
    units.push_back(std::move(unit));
  }
  units_ = std::move(units);
  name_ = std::move(name);
  // Values from a file are read back as they stand, whatever printerAdds is.
  printerCorrects_ = false;
  return true;
}

std::vector<Package> Console::readback(int printerAdds, bool wrongSums) const {
  std::vector<Package> packages;
  // The start and the stop are no data: their sums are always right.
  auto add = [&](std::uint8_t command, const std::string& data) {
    // Each package carries the right frame and the frame sent first, which differs only when its
    // sum is made wrong.
    const bool wrong = wrongSums && command != 0x00 && command != 0x05;
    packages.push_back({frame(command, data), frame(command, data, wrong)});
  };
  add(0x00, "");
  const int adds = printerCorrects_ ? printerAdds : 0;
  for (const ConsoleUnit& unit : units_) {
    std::string data;
    data.push_back(static_cast<char>(unit.colour));
    data.push_back(static_cast<char>(unit.unit));
    put16(data, unit.ductor);
    for (std::uint16_t zone : unit.zones) {
      // Closed and unused zones stay as they are.
      const bool value = zone != 0x4000 && zone != 0xFFFF;
      // Percent becomes hundredths: zone 2500 with adds 3 gives 2800; the result is clamped to
      // 0..0xFFFF, so 65000 plus 1000 gives 65535.
      const int corrected = value ? zone + adds * 100 : zone;
      put16(data, static_cast<unsigned>(corrected < 0 ? 0 : corrected > 0xFFFF ? 0xFFFF : corrected));
    }
    add(0x03, data);
  }
  std::string name;
  // The length counts the name and its NUL: "AB" is sent as 03 00 'A' 'B' 00.
  put16(name, static_cast<unsigned>(name_.size() + 1));
  name += name_;
  name.push_back('\0');
  add(0x04, name);
  add(0x05, "");
  return packages;
}

}  // namespace card_sim
