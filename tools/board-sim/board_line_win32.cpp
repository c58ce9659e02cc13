// The board's line on Windows: a communications device ("COMn", opened as \\.\COMn so
// that COM10 and above work too). Windows has no pseudo-terminals; a null-modem pair of
// ports (real or virtual) connects the board to Kestavo there.
#include <windows.h>

#include <string>

#include "board_line.h"

namespace board_sim {

namespace {

// Two calls: the first asks for the length in wide characters, the second fills a string of that
// length; an empty text returns at once, as a zero-length conversion would fail.
std::wstring widened(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Matches com in any letter case followed by one or more digits only: COM12 becomes \\.\COM12,
// while COM, COM1a or any other path stays as given.
std::string devicePath(const std::string& name) {
  if (name.size() > 3 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'o' &&
      (name[2] | 0x20) == 'm' && name.find_first_not_of("0123456789", 3) == std::string::npos) {
    return "\\\\.\\" + name;
  }
  return name;
}

class DeviceLine : public Line {
 public:
  explicit DeviceLine(HANDLE handle) : handle_(handle) {}
  ~DeviceLine() override { CloseHandle(handle_); }

  int read(unsigned char* buffer, int size, int waitMs) override {
    // At once with what has arrived, or with the first bytes to arrive within the wait.
    COMMTIMEOUTS timeouts{MAXDWORD, waitMs > 0 ? MAXDWORD : 0,
                          waitMs > 0 ? static_cast<DWORD>(waitMs) : 0, 0, 1000};
    // Set on every read because the wait changes: with a wait of 50 the read returns the first
    // bytes or, after 50 ms, none; with no wait it returns what is buffered. Writes get 1000 ms.
    SetCommTimeouts(handle_, &timeouts);
    DWORD got = 0;
    // A failed ReadFile is the only case that gives a negative count.
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(size), &got, nullptr)) return -1;
    return static_cast<int>(got);
  }

  bool write(const std::string& bytes) override {
    DWORD written = 0;
    // True only when every byte went out in the one call.
    return WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }

  std::string settings() override { return {}; }

 private:
  HANDLE handle_;
};

}  // namespace

bool baudSupported(int baud) {
  for (const int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
    if (rate == baud) return true;
  }
  return false;
}

std::unique_ptr<Line> openPseudoTerminal(std::string& terminalPath, std::string& problem) {
  terminalPath.clear();
  problem = "Windows has no pseudo-terminals: serve a port of a null-modem pair with --port COMn";
  return nullptr;
}

// Share mode 0 opens the port for this process alone, and OPEN_EXISTING never creates a file under
// the given name.
std::unique_ptr<Line> openDevice(const std::string& device, int baud, std::string& problem) {
  const HANDLE handle = CreateFileW(widened(devicePath(device)).c_str(),
                                    GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    problem = device + ": cannot open (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  DCB line{};
  line.DCBlength = sizeof line;
  // GetCommState fills the fields left alone here with the driver's values; the rest set 8N1 with
  // no flow control and DTR and RTS raised.
  GetCommState(handle, &line);
  line.BaudRate = static_cast<DWORD>(baud);
  line.ByteSize = 8;
  line.Parity = NOPARITY;
  line.StopBits = ONESTOPBIT;
  line.fBinary = TRUE;
  line.fParity = FALSE;
  line.fOutxCtsFlow = FALSE;
  line.fOutxDsrFlow = FALSE;
  line.fOutX = FALSE;
  line.fInX = FALSE;
  line.fDtrControl = DTR_CONTROL_ENABLE;
  line.fRtsControl = RTS_CONTROL_ENABLE;
  SetCommState(handle, &line);
  // Drops bytes queued in either direction before the board starts.
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
  return std::make_unique<DeviceLine>(handle);
}

}  // namespace board_sim
