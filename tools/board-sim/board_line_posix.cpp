// The board's line on Linux: a pseudo-terminal pair, or a device through termios.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "board_line.h"

namespace board_sim {

namespace {

// Maps a rate to its termios speed constant; any other rate gives B0, which baudSupported reads as
// unsupported and makeRaw as keep the current speed.
speed_t speedOf(int baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
  }
}

// With CMSPAR set the parity bit is fixed, mark when PARODD is also set and space otherwise;
// without it PARODD chooses odd over even.
const char* parityName(tcflag_t cflag) {
  if (!(cflag & PARENB)) return "none";
  if (cflag & CMSPAR) return (cflag & PARODD) ? "mark" : "space";
  return (cflag & PARODD) ? "odd" : "even";
}

// The line settings of the terminal end, as Kestavo left them.
std::string lineSettings(int fd) {
  termios line{};
  if (tcgetattr(fd, &line) != 0) return "unknown";
  // Also lists 230400, which speedOf lacks, so a Kestavo end at that rate still reports it; a
  // speed absent here reads as 0 baud.
  static const std::pair<speed_t, int> speeds[] = {
      {B1200, 1200},   {B2400, 2400},   {B4800, 4800},   {B9600, 9600},     {B19200, 19200},
      {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
  int baud = 0;
  for (const auto& [code, rate] : speeds) {
    if (cfgetospeed(&line) == code) baud = rate;
  }
  const int bits = (line.c_cflag & CSIZE) == CS5 ? 5
                   : (line.c_cflag & CSIZE) == CS6 ? 6
                   : (line.c_cflag & CSIZE) == CS7 ? 7
                                                   : 8;
  // A raw 9600 line, for example, gives 9600 baud, 8 data bits, parity none, 1 stop bits.
  char text[120];
  std::snprintf(text, sizeof text, "%d baud, %d data bits, parity %s, %d stop bits%s", baud, bits,
                parityName(line.c_cflag), (line.c_cflag & CSTOPB) ? 2 : 1,
                (line.c_cflag & CRTSCTS) ? ", hardware flow control" : "");
  return text;
}

// cfmakeraw turns off echo, line editing and signal characters and sets 8 data bits without
// parity; CLOCAL ignores the modem lines and CREAD enables receiving. If the attributes cannot be
// read the line is left as it is.
void makeRaw(int fd, speed_t speed) {
  termios line{};
  if (tcgetattr(fd, &line) != 0) return;
  cfmakeraw(&line);
  line.c_cflag |= CLOCAL | CREAD;
  if (speed != B0) {
    cfsetispeed(&line, speed);
    cfsetospeed(&line, speed);
  }
  tcsetattr(fd, TCSANOW, &line);
}

class DescriptorLine : public Line {
 public:
  // `terminalEnd` (the pseudo-terminal's other end, or -1) is kept open so that Kestavo
  // may close and reopen its end.
  DescriptorLine(int fd, int terminalEnd) : fd_(fd), terminalEnd_(terminalEnd) {}
  ~DescriptorLine() override {
    if (terminalEnd_ >= 0) close(terminalEnd_);
    close(fd_);
  }

  // A timeout, a poll error or an event other than readable input, such as a hang-up, counts as no
  // bytes, and so does a failed read.
  int read(unsigned char* buffer, int size, int waitMs) override {
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = poll(&waiting, 1, waitMs);
    if (ready <= 0 || !(waiting.revents & POLLIN)) return 0;
    const ssize_t n = ::read(fd_, buffer, static_cast<std::size_t>(size));
    return n > 0 ? static_cast<int>(n) : 0;
  }

  // One write call; true unless that call reports an error.
  bool write(const std::string& bytes) override {
    return ::write(fd_, bytes.data(), bytes.size()) >= 0;
  }

  // Kestavo's settings land on the terminal end it opened; a device line has no such end and
  // reports nothing.
  std::string settings() override { return terminalEnd_ >= 0 ? lineSettings(terminalEnd_) : ""; }

 private:
  int fd_;
  int terminalEnd_;
};

}  // namespace

bool baudSupported(int baud) { return speedOf(baud) != B0; }

std::unique_ptr<Line> openPseudoTerminal(std::string& terminalPath, std::string& problem) {
  const int fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0) {
    problem = std::string("pseudo-terminal: ") + std::strerror(errno);
    return nullptr;
  }
  terminalPath = ptsname(fd);
  // The simulator opens the terminal end once itself, after grantpt and unlockpt have made it
  // openable.
  const int terminalEnd = open(terminalPath.c_str(), O_RDWR | O_NOCTTY);
  if (terminalEnd < 0) {
    problem = std::string("terminal end: ") + std::strerror(errno);
    return nullptr;
  }
  // Raw 9600 is only the starting state; what Kestavo sets later is what settings reports.
  makeRaw(terminalEnd, B9600);
  return std::make_unique<DescriptorLine>(fd, terminalEnd);
}

std::unique_ptr<Line> openDevice(const std::string& device, int baud, std::string& problem) {
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) {
    problem = device + ": " + std::strerror(errno);
    return nullptr;
  }
  // A rate speedOf does not know keeps the device's current speed.
  makeRaw(fd, speedOf(baud));
  return std::make_unique<DescriptorLine>(fd, -1);
}

}  // namespace board_sim
