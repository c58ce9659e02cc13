#include <windows.h>

#include <gtest/gtest.h>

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
  EXPECT_EQ(problem.rfind("\\\\.\\COM250: ", 0), 0u) << problem;
  EXPECT_EQ(SerialPort::open("COM250", {9600, 8, 0, 3}, &problem), nullptr);
  EXPECT_EQ(problem, "stop bits code 3 not supported");
  EXPECT_EQ(SerialPort::open("NUL", {}, &problem), nullptr);
  EXPECT_EQ(problem.rfind("NUL is not a serial device", 0), 0u) << problem;
}

}  // namespace
}  // namespace kestavo::platform
