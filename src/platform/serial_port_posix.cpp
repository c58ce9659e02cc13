#include "platform/serial_port.h"
#include "platform/serial_port_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace kestavo::platform {

namespace {

struct BaudRate {
  int rate;
  speed_t code;
};

constexpr BaudRate kBaudRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

std::optional<speed_t> baudCode(int rate) {
  for (const BaudRate& entry : kBaudRates) {
    if (entry.rate == rate) return entry.code;
  }
  return std::nullopt;
}

std::optional<tcflag_t> dataBitsFlag(int bits) {
  switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    case 8: return CS8;
    default: return std::nullopt;
  }
}

// Parity bits of c_cflag for the settings-file code.
std::optional<tcflag_t> parityFlags(int code) {
  switch (code) {
    case 0: return tcflag_t{0};
    case 1: return tcflag_t{PARENB | PARODD};
    case 2: return tcflag_t{PARENB};
    case 3: return tcflag_t{PARENB | CMSPAR | PARODD};  // mark
    case 4: return tcflag_t{PARENB | CMSPAR};           // space
    default: return std::nullopt;
  }
}

// termios has no one and a half stop bits, so code 1 is refused rather than rounded.
std::optional<tcflag_t> stopBitsFlags(int code) {
  switch (code) {
    case 0: return tcflag_t{0};
    case 2: return tcflag_t{CSTOPB};
    default: return std::nullopt;
  }
}

// The errors with which the kernel answers for a device that has been removed or hung
// up, or for a pseudo-terminal whose far end is closed.
bool meansDeviceGone(int error) {
  return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE;
}

std::string errorText(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

std::optional<std::string> serialDevicePath(std::string_view portName) {
  if (!portName.empty() && portName.front() == '/') return std::string(portName);
  if (portName.size() < 4) return std::nullopt;
  for (int i = 0; i < 3; ++i) {
    if ((portName[i] | 0x20) != "com"[i]) return std::nullopt;
  }
  const std::string_view digits = portName.substr(3);
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number < 1) {
    return std::nullopt;
  }
  return "/dev/ttyS" + std::to_string(number - 1);
}

std::string serialSettingsProblem(const SerialSettings& settings) {
  if (!baudCode(settings.baudRate)) {
    return "baud rate " + std::to_string(settings.baudRate) + " not supported";
  }
  if (!dataBitsFlag(settings.dataBits)) {
    return "data bits " + std::to_string(settings.dataBits) + " not supported";
  }
  if (!parityFlags(settings.parity)) {
    return "parity code " + std::to_string(settings.parity) + " not supported";
  }
  if (!stopBitsFlags(settings.stopBits)) {
    return "stop bits code " + std::to_string(settings.stopBits) + " not supported";
  }
  return {};
}

void setRawLine(termios& line, const SerialSettings& settings) {
  ::cfmakeraw(&line);
  line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
  line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  line.c_cflag |= CREAD | CLOCAL | dataBitsFlag(settings.dataBits).value_or(CS8) |
                  parityFlags(settings.parity).value_or(0) |
                  stopBitsFlags(settings.stopBits).value_or(0);
  line.c_cc[VMIN] = 0;
  line.c_cc[VTIME] = 0;
  const speed_t speed = baudCode(settings.baudRate).value_or(B9600);
  ::cfsetispeed(&line, speed);
  ::cfsetospeed(&line, speed);
}

SerialPort::~SerialPort() {
  if (handle_ < 0) return;
  // Exclusivity outlives our descriptor while another holds the device (the far end of
  // a pseudo-terminal does); give it up so that the next open succeeds.
  ::ioctl(fd(), TIOCNXCL);
  ::close(fd());
}

std::unique_ptr<SerialPort> SerialPort::open(std::string_view portName,
                                             const SerialSettings& settings,
                                             std::string* problem) {
  auto fail = [problem](std::string text) {
    if (problem != nullptr) *problem = std::move(text);
    return nullptr;
  };
  const std::optional<std::string> device = serialDevicePath(portName);
  if (!device) return fail("no serial device is named " + std::string(portName));
  const std::string settingsProblem = serialSettingsProblem(settings);
  if (!settingsProblem.empty()) return fail(settingsProblem);

  // Non-blocking, so that neither a device waiting for its carrier nor a full output
  // queue can hold the caller.
  const int fd = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errorText(device->c_str(), errno));
  std::unique_ptr<SerialPort> port(new SerialPort(fd, *device));
  if (!::isatty(fd)) return fail(*device + " is not a terminal device");
  // Not shared: a second open of the same line fails while we hold it.
  ::ioctl(fd, TIOCEXCL);

  termios line{};
  if (::tcgetattr(fd, &line) != 0) return fail(errorText("tcgetattr", errno));
  setRawLine(line, settings);
  if (::tcsetattr(fd, TCSANOW, &line) != 0) return fail(errorText("tcsetattr", errno));

  // A pseudo-terminal has no modem lines; there is nothing to raise.
  int rts = TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &rts);
  ::tcflush(fd, TCIOFLUSH);
  return port;
}

void SerialPort::noteError(int error) {
  if (meansDeviceGone(error)) gone_ = true;
}

bool SerialPort::writeByte(std::uint8_t byte) {
  for (;;) {
    const ssize_t written = ::write(fd(), &byte, 1);
    if (written == 1) break;
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) noteError(errno);
    return false;
  }
  // Paces the line by the byte: the next write starts once this one has left.
  while (::tcdrain(fd()) != 0) {
    if (errno == EINTR) continue;
    noteError(errno);
    return false;
  }
  return true;
}

std::string SerialPort::readAvailable(std::size_t maxBytes) {
  std::string bytes(maxBytes, '\0');
  std::size_t got = 0;
  while (got < maxBytes) {
    const ssize_t n = ::read(fd(), bytes.data() + got, maxBytes - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) noteError(errno);
    // A hung-up terminal reads as empty as a silent one; only its poll tells them apart.
    if (n == 0 && got == 0) {
      pollfd line{fd(), POLLIN, 0};
      if (::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        gone_ = true;
      }
    }
    break;  // nothing more waiting, or the line is gone
  }
  bytes.resize(got);
  return bytes;
}

bool SerialPort::waitForByte(std::chrono::milliseconds limit) {
  pollfd waiting{fd(), POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&waiting, 1, static_cast<int>(limit.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A hung-up terminal (the device removed, the far end of a pseudo-terminal closed)
    // reports the hang-up at once, and forever.
    if (ready > 0 && (waiting.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      gone_ = true;
      return false;
    }
    return ready > 0 && (waiting.revents & POLLIN) != 0;
  }
}

}  // namespace kestavo::platform
