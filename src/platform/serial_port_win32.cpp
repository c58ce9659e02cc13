// A serial line on a Windows communications device: opened exclusively (no sharing),
// line settings through a DCB, and COMMTIMEOUTS for the two kinds of read the board
// protocol makes: one that takes what has arrived without waiting, and one that waits up
// to a limit for the first byte.
#include "platform/serial_port.h"

#include <windows.h>

#include <charconv>

#include "platform/serial_port_win32.h"
#include "platform/utf16_win32.h"

namespace kestavo::platform {

namespace {

// The rates the serial drivers take (the CBR_ values and the usual higher ones).
constexpr int kBaudRates[] = {50,    75,    110,   134,   150,    200,    300,    600,
                              1200,  1800,  2400,  4800,  9600,   14400,  19200,  38400,
                              57600, 115200, 128000, 230400, 256000, 460800, 921600};

bool knownBaudRate(int rate) {
  for (const int known : kBaudRates) {
    if (known == rate) return true;
  }
  return false;
}

// The DCB parity for the settings-file code.
std::optional<BYTE> parityOf(int code) {
  switch (code) {
    case 0: return BYTE{NOPARITY};
    case 1: return BYTE{ODDPARITY};
    case 2: return BYTE{EVENPARITY};
    case 3: return BYTE{MARKPARITY};
    case 4: return BYTE{SPACEPARITY};
    default: return std::nullopt;
  }
}

std::optional<BYTE> stopBitsOf(int code) {
  switch (code) {
    case 0: return BYTE{ONESTOPBIT};
    case 1: return BYTE{ONE5STOPBITS};
    case 2: return BYTE{TWOSTOPBITS};
    default: return std::nullopt;
  }
}

// The errors with which the system answers for a device that has been removed (a USB
// adapter unplugged) or whose far end is gone.
bool meansDeviceGone(DWORD error) {
  switch (error) {
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_READY:
    case ERROR_OPERATION_ABORTED:
    case ERROR_BROKEN_PIPE:
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_IO_DEVICE:
      return true;
    default:
      return false;
  }
}

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Reads that return at once with whatever has arrived.
constexpr COMMTIMEOUTS kReadWithoutWaiting{MAXDWORD, 0, 0, 0, 0};

// Reads that return at once with what has arrived, or with the first byte to arrive
// within `limit`, or with nothing at the limit.
COMMTIMEOUTS readWaitingUpTo(std::chrono::milliseconds limit) {
  const auto wait = limit.count() <= 0 ? 1 : limit.count();
  const DWORD constant = wait >= static_cast<long long>(MAXDWORD) ? MAXDWORD - 1 : static_cast<DWORD>(wait);
  return COMMTIMEOUTS{MAXDWORD, MAXDWORD, constant, 0, 0};
}

}  // namespace

std::optional<std::string> serialDevicePath(std::string_view portName) {
  if (portName.empty()) return std::nullopt;
  if (portName.size() >= 4 && (portName[0] | 0x20) == 'c' && (portName[1] | 0x20) == 'o' &&
      (portName[2] | 0x20) == 'm') {
    const std::string_view digits = portName.substr(3);
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error == std::errc() && end == digits.data() + digits.size() && number >= 1) {
      return "\\\\.\\COM" + std::to_string(number);
    }
  }
  return std::string(portName);
}

std::string serialSettingsProblem(const SerialSettings& settings) {
  if (!knownBaudRate(settings.baudRate)) {
    return "baud rate " + std::to_string(settings.baudRate) + " not supported";
  }
  if (settings.dataBits < 5 || settings.dataBits > 8) {
    return "data bits " + std::to_string(settings.dataBits) + " not supported";
  }
  if (!parityOf(settings.parity)) {
    return "parity code " + std::to_string(settings.parity) + " not supported";
  }
  if (!stopBitsOf(settings.stopBits)) {
    return "stop bits code " + std::to_string(settings.stopBits) + " not supported";
  }
  return {};
}

void setLineSettings(DCB& line, const SerialSettings& settings) {
  line.DCBlength = sizeof line;
  line.BaudRate = static_cast<DWORD>(settings.baudRate);
  line.ByteSize = static_cast<BYTE>(settings.dataBits);
  line.Parity = parityOf(settings.parity).value_or(NOPARITY);
  line.StopBits = stopBitsOf(settings.stopBits).value_or(ONESTOPBIT);
  line.fBinary = TRUE;
  line.fParity = FALSE;
  line.fOutxCtsFlow = FALSE;
  line.fOutxDsrFlow = FALSE;
  line.fDtrControl = DTR_CONTROL_ENABLE;
  line.fDsrSensitivity = FALSE;
  line.fTXContinueOnXoff = TRUE;
  line.fOutX = FALSE;
  line.fInX = FALSE;
  line.fErrorChar = FALSE;
  line.fNull = FALSE;
  line.fRtsControl = RTS_CONTROL_ENABLE;
  line.fAbortOnError = FALSE;
}

SerialPort::~SerialPort() {
  if (handleOf(handle_) != INVALID_HANDLE_VALUE) CloseHandle(handleOf(handle_));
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

  // Not shared: a second open of the same line fails while we hold it.
  const HANDLE handle = CreateFileW(win32::toUtf16(*device).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return fail(*device + ": " + win32::errorMessage(GetLastError()));
  }
  std::unique_ptr<SerialPort> port(new SerialPort(reinterpret_cast<std::intptr_t>(handle), *device));
  DCB line{};
  line.DCBlength = sizeof line;
  if (!GetCommState(handle, &line)) {
    return fail(*device + " is not a serial device: " + win32::errorMessage(GetLastError()));
  }
  setLineSettings(line, settings);
  if (!SetCommState(handle, &line)) {
    return fail(*device + ": line settings refused: " + win32::errorMessage(GetLastError()));
  }
  // A write hands its byte to the driver; one that it cannot take within a second fails.
  COMMTIMEOUTS timeouts = kReadWithoutWaiting;
  timeouts.WriteTotalTimeoutConstant = 1000;
  if (!SetCommTimeouts(handle, &timeouts)) {
    return fail(*device + ": " + win32::errorMessage(GetLastError()));
  }
  EscapeCommFunction(handle, SETRTS);
  PurgeComm(handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
  return port;
}

void SerialPort::noteError(int error) {
  if (meansDeviceGone(static_cast<DWORD>(error))) gone_ = true;
}

bool SerialPort::writeByte(std::uint8_t byte) {
  const HANDLE handle = handleOf(handle_);
  DWORD written = 0;
  if (!WriteFile(handle, &byte, 1, &written, nullptr)) {
    noteError(static_cast<int>(GetLastError()));
    return false;
  }
  if (written != 1) return false;
  // Paces the line by the byte: the next write starts once this one has left.
  if (!FlushFileBuffers(handle)) {
    noteError(static_cast<int>(GetLastError()));
    return false;
  }
  return true;
}

std::string SerialPort::readAvailable(std::size_t maxBytes) {
  std::string bytes = pending_.substr(0, maxBytes);
  pending_.erase(0, bytes.size());
  if (bytes.size() >= maxBytes) return bytes;
  const HANDLE handle = handleOf(handle_);
  COMMTIMEOUTS timeouts = kReadWithoutWaiting;
  timeouts.WriteTotalTimeoutConstant = 1000;
  SetCommTimeouts(handle, &timeouts);
  std::string more(maxBytes - bytes.size(), '\0');
  DWORD got = 0;
  if (!ReadFile(handle, more.data(), static_cast<DWORD>(more.size()), &got, nullptr)) {
    noteError(static_cast<int>(GetLastError()));
    got = 0;
  }
  bytes.append(more, 0, got);
  return bytes;
}

bool SerialPort::waitForByte(std::chrono::milliseconds limit) {
  if (!pending_.empty()) return true;
  const HANDLE handle = handleOf(handle_);
  COMMTIMEOUTS timeouts = readWaitingUpTo(limit);
  timeouts.WriteTotalTimeoutConstant = 1000;
  SetCommTimeouts(handle, &timeouts);
  // The byte that ends the wait is kept for the next read.
  char byte = 0;
  DWORD got = 0;
  if (!ReadFile(handle, &byte, 1, &got, nullptr)) {
    noteError(static_cast<int>(GetLastError()));
    return false;
  }
  if (got == 0) return false;
  pending_.push_back(byte);
  return true;
}

}  // namespace kestavo::platform
