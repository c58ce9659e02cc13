/*
 * Checks the Win32 serial port: name mapping, settings validation, the DCB fields setLineSettings
 * writes, and the reasons open gives for failing. The remaining tests need a null-modem pair.
 * FarEnd opens COM42 with the same default settings, and the port under test opens COM41. Those
 * tests skip when COM42 cannot be opened, so without the pair only the pure checks run.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/serial_port.h"
#include "platform/serial_port_win32.h"

namespace kestavo::platform {
namespace {

TEST(SerialDevicePath, ComNamesOpenAsDevicesOtherNamesAsTheyStand) {
  struct Case {
    const char* name;
    std::optional<std::string> device;
  };
  const Case cases[] = {
      {"COM1", "\\\\.\\COM1"},
      {"com12", "\\\\.\\COM12"},
      {"COM10", "\\\\.\\COM10"},
      {"\\\\.\\COM3", "\\\\.\\COM3"},
      {"COM0", "COM0"},
      {"COM1:", "COM1:"},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(serialDevicePath(c.name), c.device) << c.name;
}

TEST(SerialSettingsProblem, UnsupportedValuesAreNamedNotReplaced) {
  struct Case {
    SerialSettings settings;
    const char* problem;
  };
  // Unlike termios, 14400 and one and a half stop bits (code 1) are accepted here; 14401 and
  // stop-bits code 3 are not.
  const Case cases[] = {
      {{9600, 8, 0, 0}, ""},
      {{14400, 7, 4, 2}, ""},
      {{9600, 5, 0, 1}, ""},
      {{14401, 8, 0, 0}, "baud rate 14401 not supported"},
      {{9600, 9, 0, 0}, "data bits 9 not supported"},
      {{9600, 8, 5, 0}, "parity code 5 not supported"},
      {{9600, 8, 0, 3}, "stop bits code 3 not supported"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serialSettingsProblem(c.settings), c.problem) << c.settings.baudRate;
  }
}

TEST(SetLineSettings, SettingsFileCodesBecomeDcbFields) {
  struct Case {
    SerialSettings settings;
    BYTE parity;
    BYTE stopBits;
  };
  const Case cases[] = {
      {{9600, 8, 0, 0}, NOPARITY, ONESTOPBIT},
      {{19200, 7, 1, 2}, ODDPARITY, TWOSTOPBITS},
      {{4800, 7, 2, 0}, EVENPARITY, ONESTOPBIT},
      {{115200, 6, 3, 0}, MARKPARITY, ONESTOPBIT},
      {{1200, 5, 4, 1}, SPACEPARITY, ONE5STOPBITS},
  };
  for (const Case& c : cases) {
    DCB line{};
    // Whatever the device had before: flow control both ways, a parity check, replacement.
    line.fOutxCtsFlow = TRUE;
    line.fOutxDsrFlow = TRUE;
    line.fOutX = TRUE;
    line.fInX = TRUE;
    line.fParity = TRUE;
    line.fErrorChar = TRUE;
    line.fNull = TRUE;
    line.fRtsControl = RTS_CONTROL_HANDSHAKE;
    line.fAbortOnError = TRUE;
    setLineSettings(line, c.settings);
    EXPECT_EQ(line.BaudRate, static_cast<DWORD>(c.settings.baudRate));
    EXPECT_EQ(line.ByteSize, c.settings.dataBits);
    EXPECT_EQ(line.Parity, c.parity) << c.settings.parity;
    EXPECT_EQ(line.StopBits, c.stopBits) << c.settings.stopBits;
    EXPECT_TRUE(line.fBinary);
    EXPECT_FALSE(line.fParity || line.fOutxCtsFlow || line.fOutxDsrFlow || line.fOutX ||
                 line.fInX || line.fErrorChar || line.fNull || line.fAbortOnError);
    EXPECT_EQ(line.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
  }
}

TEST(SerialPort, OpenFailuresSayWhy) {
  std::string problem;
  EXPECT_EQ(SerialPort::open("COM250", {}, &problem), nullptr);
  // The name and settings pass, so the failure comes from CreateFileW and its message starts with
  // the mapped device path.
  EXPECT_EQ(problem.rfind("\\\\.\\COM250: ", 0), 0u) << problem;
  // Settings are checked before the device is opened, so this problem is reported without trying
  // COM250.
  EXPECT_EQ(SerialPort::open("COM250", {9600, 8, 0, 3}, &problem), nullptr);
  EXPECT_EQ(problem, "stop bits code 3 not supported");
  EXPECT_EQ(SerialPort::open("NUL", {}, &problem), nullptr);
  // NUL opens as a file but fails GetCommState.
  EXPECT_EQ(problem.rfind("NUL is not a serial device", 0), 0u) << problem;
}

// The far end of a null-modem pair: COM41 and COM42 connected to each other (under wine
// scripts/wine-serial-pair makes them with socat; Windows programs cannot open a
// pseudo-terminal themselves). The port under test opens COM41; this is COM42.
class FarEnd {
 public:
  FarEnd() {
    handle_ = CreateFileW(L"\\\\.\\COM42", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr);
    // An invalid handle is left in place, so there() turns false and the pair tests skip.
    if (handle_ == INVALID_HANDLE_VALUE) return;
    DCB line{};
    line.DCBlength = sizeof line;
    GetCommState(handle_, &line);
    setLineSettings(line, {});
    SetCommState(handle_, &line);
    // Reads wait up to 10 s for the first byte, then take what has come.
    COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, 10000, 0, 1000};
    // The last field gives writes a one-second limit, matching the port under test.
    SetCommTimeouts(handle_, &timeouts);
    PurgeComm(handle_, PURGE_RXCLEAR | PURGE_TXCLEAR);
  }
  ~FarEnd() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  bool there() const { return handle_ != INVALID_HANDLE_VALUE; }
  std::string read(std::size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
      char buffer[64];
      DWORD got = 0;
      // The request is capped by both the buffer and the bytes still wanted, so it never reads
      // past count.
      if (!ReadFile(handle_, buffer, static_cast<DWORD>(std::min(sizeof buffer, count - bytes.size())),
                    &got, nullptr) || got == 0) {
        // A failed read or one that times out empty ends the loop, so a short result shows missing
        // bytes instead of hanging.
        break;
      }
      bytes.append(buffer, got);
    }
    return bytes;
  }
  bool write(const std::string& bytes) {
    DWORD written = 0;
    // A partial write counts as failure.
    return WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

constexpr const char* kNoPair = "no null-modem pair at COM41/COM42 (scripts/wine-serial-pair)";

TEST(SerialPort, MovesBytesBothWaysOnAComPortAbove9) {
  FarEnd board;
  if (!board.there()) GTEST_SKIP() << kNoPair;
  std::string problem;
  auto port = SerialPort::open("COM41", {19200, 8, 0, 2}, &problem);
  ASSERT_NE(port, nullptr) << problem;
  // The path reported is the mapped one, with the prefix needed above COM9.
  EXPECT_EQ(port->devicePath(), "\\\\.\\COM41");

  // Nothing waiting: the read answers at once, the wait gives up.
  EXPECT_EQ(port->readAvailable(10), "");
  EXPECT_FALSE(port->waitForByte(std::chrono::milliseconds(1)));

  for (std::uint8_t byte : {0x05, 0x00, 0xFF, 0x0A, 0x0D}) ASSERT_TRUE(port->writeByte(byte));
  EXPECT_EQ(board.read(5), std::string("\x05\x00\xFF\x0A\x0D", 5));

  const std::string answer("\x05\x11\x0D\xFF", 4);
  ASSERT_TRUE(board.write(answer));
  std::string read;
  while (read.size() < answer.size()) {
    ASSERT_TRUE(port->waitForByte(std::chrono::seconds(10)));
    // A byte kept by waitForByte comes out first, then whatever the driver has, up to 3 in all.
    const std::string piece = port->readAvailable(3);
    EXPECT_LE(piece.size(), 3u);
    read += piece;
  }
  EXPECT_EQ(read, answer);
  EXPECT_FALSE(port->deviceGone());
}

// Wine does not keep a serial device to its first opener (Windows' serial driver does).
bool underWine() {
  // Wine's ntdll exports wine_get_version and Windows' does not.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(SerialPort, IsExclusiveWhileOpen) {
  FarEnd board;
  if (!board.there()) GTEST_SKIP() << kNoPair;
  if (underWine()) GTEST_SKIP() << "wine lets a second program open a serial device that is open";
  std::string problem;
  auto port = SerialPort::open("com41", {}, &problem);
  ASSERT_NE(port, nullptr) << problem;
  // Lower and upper case map to the same path, and the first handle was opened with no sharing.
  EXPECT_EQ(SerialPort::open("COM41", {}, &problem), nullptr);
  EXPECT_EQ(problem.rfind("\\\\.\\COM41: ", 0), 0u) << problem;
}

TEST(SerialPort, OpensAgainAfterClose) {
  FarEnd board;
  if (!board.there()) GTEST_SKIP() << kNoPair;
  std::string problem;
  auto port = SerialPort::open("com41", {}, &problem);
  ASSERT_NE(port, nullptr) << problem;
  // Closing the handle must free COM41 for the next open.
  port.reset();
  port = SerialPort::open("COM41", {}, &problem);
  EXPECT_NE(port, nullptr) << problem;
}

}  // namespace
}  // namespace kestavo::platform
