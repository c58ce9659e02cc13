// The frames that Kestavo and the console card exchange: six 0xFE bytes, a command byte,
// a 16-bit little-endian data length N, N data bytes and a 16-bit little-endian sum of
// the command, length and data bytes (modulo 65536). A frame is 11 + N bytes.
#ifndef KESTAVO_LINKS_CARD_FRAME_H_
#define KESTAVO_LINKS_CARD_FRAME_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestavo::links {

namespace card_command {
inline constexpr std::uint8_t kHeader = 0x00;  // to the card; from it: start of a readback
inline constexpr std::uint8_t kClear = 0x01;
inline constexpr std::uint8_t kUnit = 0x03;
inline constexpr std::uint8_t kName = 0x04;
inline constexpr std::uint8_t kStop = 0x05;
inline constexpr std::uint8_t kMeasurement = 0x06;
inline constexpr std::uint8_t kEndOfJob = 0x07;
inline constexpr std::uint8_t kReadbackRequest = 0x08;
inline constexpr std::uint8_t kMessage = 0x0D;
inline constexpr std::uint8_t kMessageAlternative = 0x0E;
inline constexpr std::uint8_t kAcknowledge = 0x66;
inline constexpr std::uint8_t kKeepAlive = 0xFF;
}  // namespace card_command

inline constexpr std::uint8_t kPreambleByte = 0xFE;
inline constexpr std::size_t kPreambleLength = 6;
inline constexpr std::size_t kFrameOverhead = 11;
inline constexpr std::size_t kMaxFrameData = 0xFFFF;

// The sum of the bytes, modulo 65536.
std::uint16_t frameSum(std::string_view bytes);

// A whole frame; data beyond kMaxFrameData bytes is cut off, since the length field
// cannot say more.
std::string cardFrame(std::uint8_t command, std::string_view data);

// The fixed frames.
const std::string& acknowledgeFrame();    // 0x66 with 0x68: received
const std::string& repeatRequestFrame();  // 0x66 with 0x69: the expected package is missing
const std::string& endOfJobFrame();
const std::string& readbackRequestFrame();
const std::string& keepAliveFrame();

// Little-endian 16-bit value as two bytes.
void appendLittleEndian16(std::string& bytes, std::uint16_t value);

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_CARD_FRAME_H_
