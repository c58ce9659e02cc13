/*
 * Splits the bytes from a console card into frames and turns unit, name and stop frames into
 * package texts. scan appends each block to pending_ and walks it from one preamble run to the
 * next. It then erases everything before a frame that is still incomplete, so the next call
 * resumes there. Unit frames are numbered either from their own byte or from runningUnit_, which a
 * header frame or reset sets back to zero.
 */
#include "links/card_frame_scanner.h"

#include "links/card_frame.h"
#include "platform/text.h"

namespace kestavo::links {

namespace {

constexpr std::size_t kMinPreamble = 3;
constexpr std::size_t kMaxMessage = 999;
constexpr double kMaxZoneText = 652.0;
constexpr unsigned kMaxRealDuctor = 65200;
constexpr unsigned kBackColour = 0x40;
constexpr unsigned kCoaterColour = 0x1F;
constexpr unsigned kNone = 0xFF;
constexpr int kHighestUnit = 12;

unsigned byteAt(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

unsigned littleEndian16(std::string_view bytes, std::size_t at) {
  return byteAt(bytes, at) | (byteAt(bytes, at + 1) << 8);
}

bool decodes(unsigned command) {
  return command == card_command::kUnit || command == card_command::kName ||
         command == card_command::kStop || command == card_command::kEndOfJob;
}

}  // namespace

std::string nameText(std::string_view data) {
  std::string name = "Name$";
  // Bytes 0 and 1 hold the length that jobNameFrame writes; the name runs to the first NUL or to
  // the end of the data.
  for (std::size_t i = 2; i < data.size() && data[i] != '\0'; ++i) name.push_back(data[i]);
  return name;
}

std::string messageText(std::string_view data) {
  std::string text;
  // Byte 0 is skipped; the text stops at a NUL, at the end of the data or at 999 characters.
  for (std::size_t i = 1; i < data.size() && text.size() < kMaxMessage && data[i] != '\0'; ++i) {
    text.push_back(data[i]);
  }
  return text.empty() ? " " : text;
}

void CardFrameScanner::reset() {
  pending_.clear();
  startReadback();
}

void CardFrameScanner::startReadback() {
  runningUnit_ = 0;
  sawRunningUnit = false;
  sawNoColour = false;
}

std::string CardFrameScanner::unitText(std::string_view data, CardScan& scan) {
  if (data.size() < 4) return "NoUnit";
  const unsigned colour = byteAt(data, 0);
  const unsigned unitByte = byteAt(data, 1);
  const unsigned ductor = littleEndian16(data, 2);
  if (colour == kNone) sawNoColour = true;
  // With coater handling on, colour 0x1F gives no unit text; a ductor of 1200 yields a coater
  // value of 12.
  if (decoding.coaterHandling && colour == kCoaterColour) {
    scan.coaterValue = static_cast<int>(ductor / 100);
    return "NoUnit";
  }
  int unit;
  bool back;
  // A unit byte of 0xFF takes its number from the running counter, so these units count 1, 2, 3 in
  // arrival order since the readback started.
  if (unitByte == kNone) {
    sawRunningUnit = true;
    unit = ++runningUnit_;
    back = !(colour < kBackColour || colour == kNone);
  } else {
    unit = static_cast<int>(unitByte);
    back = colour >= kBackColour && colour != kNone;
    const int offset = decoding.unitNumberOffset;
    // A number is dropped only without unitOffset, and only if it lies outside 1..12 and also
    // equals the offset or passes offset + 12. With offset 0, units 0 and 13 are "NoUnit"; with
    // offset 12, unit 13 is kept and unit 25 is not.
    if (!decoding.unitOffset && (unit == 0 || unit > kHighestUnit) &&
        (unit == offset || unit > offset + kHighestUnit)) {
      return "NoUnit";
    }
  }
  std::string zones;
  double zoneSum = 0;
  for (std::size_t at = 4; at + 1 < data.size(); at += 2) {
    double value = littleEndian16(data, at) / 100.0;
    if (value > kMaxZoneText) value = 0;
    zoneSum += value;
    if (!zones.empty()) zones.push_back(' ');
    zones += platform::cformat("%.2f", value);
  }
  // Back colours sit 0x40 above the front codes: 0x41 is back cyan, code 1.
  const unsigned code = (back && colour != kNone) ? colour - kBackColour : colour;
  static const char* const kProcess[] = {"BLK", "CYN", "MAG", "YEL"};
  std::string name;
  if (code < 4) {
    name = kProcess[code];
  } else {
    const unsigned dummyDuctor = ductor > kMaxRealDuctor ? 0 : ductor;
    // Codes from 4 up are spots numbered code - 3, so code 5 is SPOT2. The exception is a unit
    // whose ductor and zones are all zero, which becomes DUMMYCOLOR.
    name = (dummyDuctor == 0 && zoneSum == 0) ? std::string("DUMMYCOLOR")
                                              : platform::cformat("SPOT%u", code - 3);
  }
  return platform::cformat("%d;%s;", unit, back ? "back" : "front") + name +
         platform::cformat(";%.1f;", static_cast<double>(ductor)) + zones + ";";
}

CardScan CardFrameScanner::scan(std::string_view block) {
  pending_.append(block);
  const std::string_view bytes = pending_;
  CardScan scan;
  std::size_t pos = 0;
  std::size_t keepFrom = bytes.size();
  while (pos < bytes.size()) {
    const std::size_t runStart = bytes.find(static_cast<char>(kPreambleByte), pos);
    if (runStart == std::string_view::npos) break;
    std::size_t command = runStart;
    while (command < bytes.size() && byteAt(bytes, command) == kPreambleByte) ++command;
    if (command - runStart < kMinPreamble) {
      // A short run at the very end may grow into a preamble once the next block arrives, so it is
      // kept.
      if (command == bytes.size()) keepFrom = runStart;
      pos = command;
      continue;
    }
    // Of a long preamble run only its last bytes are kept: they still mark the frame, and
    // a card that sends nothing but preamble bytes cannot make the kept bytes grow.
    const std::size_t frameStart =
        command - runStart > kPreambleLength ? command - kPreambleLength : runStart;
    if (command + 3 > bytes.size()) {
      keepFrom = frameStart;
      break;
    }
    const std::size_t length = littleEndian16(bytes, command + 1);
    const std::size_t end = command + 3 + length + 2;
    if (end > bytes.size()) {
      // A length above kMaxAcceptedData is not waited for; the scan resumes at the command byte
      // and looks for the next preamble.
      if (length > kMaxAcceptedData) {
        pos = command;
        continue;
      }
      keepFrom = frameStart;
      break;
    }
    const unsigned code = byteAt(bytes, command);
    const std::string_view data = bytes.substr(command + 3, length);
    pos = end;
    if (code == card_command::kAcknowledge) {
      scan.ackSeen = true;
      continue;
    }
    // Every counted frame after the first gets the marker, even when the earlier frames gave no
    // text, as a header or a message does.
    if (scan.packageCount > 0) scan.text += "***NewPackage";
    ++scan.packageCount;
    if (code == card_command::kHeader) {
      scan.startPackageSeen = true;
      startReadback();
    }
    if (code == card_command::kMessage || code == card_command::kMessageAlternative) {
      scan.message = messageText(data);
    }
    // Only unit, name, stop and end-of-job frames have their sum checked. Header, message and
    // other frames are counted but can never cause a rejection.
    if (!decodes(code)) continue;
    const std::uint16_t sum = frameSum(bytes.substr(command, 3 + length));
    if (sum != littleEndian16(bytes, command + 3 + length)) scan.sumOk = false;
    std::string text;
    if (code == card_command::kUnit) {
      text = unitText(data, scan);
    } else if (code == card_command::kName) {
      text = nameText(data);
    } else {
      text = "STOP";
    }
    scan.text += text;
    scan.packages.push_back(std::move(text));
    ++scan.decodedCount;
  }
  pending_.erase(0, keepFrom);
  // A rejected scan loses its texts but keeps its counts, flags, message and coater value.
  if (!scan.accepted()) {
    scan.text.clear();
    scan.packages.clear();
  }
  return scan;
}

}  // namespace kestavo::links
