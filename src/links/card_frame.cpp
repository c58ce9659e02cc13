/*
 * Builds the byte frames sent to the console card. cardFrame lays out the preamble, command,
 * length, data and sum, and each fixed frame is built once on its first call and then reused.
 */
#include "links/card_frame.h"

namespace kestavo::links {

std::uint16_t frameSum(std::string_view bytes) {
  std::uint16_t sum = 0;
  // Casting back to 16 bits after each add wraps the total modulo 65536.
  for (char byte : bytes) sum = static_cast<std::uint16_t>(sum + static_cast<std::uint8_t>(byte));
  return sum;
}

void appendLittleEndian16(std::string& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

std::string cardFrame(std::uint8_t command, std::string_view data) {
  if (data.size() > kMaxFrameData) data = data.substr(0, kMaxFrameData);
  std::string frame(kPreambleLength, static_cast<char>(kPreambleByte));
  // The sum starts after the preamble, so it covers only the command, length and data; the scanner
  // checks the same span.
  const std::size_t summed = frame.size();
  frame.push_back(static_cast<char>(command));
  appendLittleEndian16(frame, static_cast<std::uint16_t>(data.size()));
  frame.append(data);
  appendLittleEndian16(frame, frameSum(std::string_view(frame).substr(summed)));
  return frame;
}

const std::string& acknowledgeFrame() {
  static const std::string frame = cardFrame(card_command::kAcknowledge, "\x68");
  return frame;
}

const std::string& repeatRequestFrame() {
  static const std::string frame = cardFrame(card_command::kAcknowledge, "\x69");
  return frame;
}

const std::string& endOfJobFrame() {
  // With no data the frame is 11 bytes: six 0xFE, 0x07, 00 00, and a sum of 7 written as 07 00.
  static const std::string frame = cardFrame(card_command::kEndOfJob, "");
  return frame;
}

const std::string& readbackRequestFrame() {
  static const std::string frame = cardFrame(card_command::kReadbackRequest, "");
  return frame;
}

const std::string& keepAliveFrame() {
  static const std::string frame = cardFrame(card_command::kKeepAlive, "");
  return frame;
}

}  // namespace kestavo::links
