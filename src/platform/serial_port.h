// A serial line (termios on Linux, a communications device on Windows): a device opened
// by its configured name, set to raw bytes with the configured line settings, written one
// byte at a time and read without waiting. The line settings arrive in the codes of the settings file (parity 0 none,
// 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two).
#ifndef KESTAVO_PLATFORM_SERIAL_PORT_H_
#define KESTAVO_PLATFORM_SERIAL_PORT_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestavo::platform {

struct SerialSettings {
  int baudRate = 9600;
  int dataBits = 8;
  int parity = 0;    // settings-file code
  int stopBits = 0;  // settings-file code
};

// The device behind a configured port name. On Linux "COMn" (any letter case, n >= 1) is
// /dev/ttyS(n-1); a name that starts with "/" is the device path itself (a
// pseudo-terminal, /dev/ttyUSB0, /dev/serial/by-id/...); anything else has no device. On
// Windows "COMn" is \\.\COMn (so that COM10 and above open too) and any other name is
// used as it stands.
std::optional<std::string> serialDevicePath(std::string_view portName);

// Empty when the system can set these line settings as they are; otherwise what cannot
// be set, for the log ("baud rate 14401 not supported"). Nothing is ever replaced by a
// default.
std::string serialSettingsProblem(const SerialSettings& settings);

// The operations the board protocol needs; the real port implements them, tests may
// put a scripted board behind them.
class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // Writes one byte and waits until the driver has taken it. A line that cannot take it
  // now is a failure; the byte is not retried.
  virtual bool writeByte(std::uint8_t byte) = 0;
  // Whatever has arrived, up to `maxBytes`, without waiting; empty when nothing has.
  virtual std::string readAvailable(std::size_t maxBytes) = 0;
  // True as soon as a byte is waiting; false when none came within `limit`.
  virtual bool waitForByte(std::chrono::milliseconds limit) = 0;
  // True once a write, read or wait has shown that the device itself is gone (a USB
  // adapter unplugged, the far end of a pseudo-terminal closed), as opposed to a line
  // that merely did not answer. A gone line never works again: the device, should it
  // come back, is reached only by opening its name anew. A line that cannot tell says
  // false.
  virtual bool deviceGone() const { return false; }
};

class SerialPort : public SerialLine {
 public:
  ~SerialPort() override;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the port exclusively in raw mode: the line settings given, no parity check,
  // no hardware or software flow control, no character replacement, RTS on (where the
  // device has modem lines), both queues emptied. Null on failure, with the reason in
  // `problem`.
  static std::unique_ptr<SerialPort> open(std::string_view portName,
                                          const SerialSettings& settings,
                                          std::string* problem);

  bool writeByte(std::uint8_t byte) override;
  std::string readAvailable(std::size_t maxBytes) override;
  bool waitForByte(std::chrono::milliseconds limit) override;
  bool deviceGone() const override { return gone_; }

  const std::string& devicePath() const { return devicePath_; }

 private:
  SerialPort(std::intptr_t handle, std::string devicePath)
      : handle_(handle), devicePath_(std::move(devicePath)) {}
  // Notes whether the error of a failed call means that the device is gone.
  void noteError(int error);
  int fd() const { return static_cast<int>(handle_); }
  std::intptr_t handle_;  // a file descriptor on Linux, a HANDLE on Windows
  std::string devicePath_;
  bool gone_ = false;
  // A byte that a wait has already taken from the device (Windows), read out first.
  std::string pending_;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_SERIAL_PORT_H_
