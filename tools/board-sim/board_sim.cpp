// board-sim: stands in for the serial interface board of a press console.
//
// Without --port it opens a pseudo-terminal pair and prints, as its first line on
// standard output, the path of the end that Kestavo should use as SERIAL_PORT. With
// --port it serves a real serial device instead (a null-modem cable to the port that
// Kestavo uses), with the line settings given. What it receives and answers is reported
// on standard error, together with the line settings that Kestavo set on the terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "board_protocol.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

void usage() {
  std::fprintf(stderr,
               "usage: board-sim [options]\n"
               "  --port DEVICE      serve a serial device instead of a pseudo-terminal\n"
               "  --baud N           line speed for --port (default 9600, 8N1)\n"
               "  --record FILE      append every byte received to FILE\n"
               "  --never-ack        never acknowledge anything\n"
               "  --ack-delay MS     acknowledge (and answer) MS milliseconds late\n"
               "  --refuse-blocks N  refuse the first N unit blocks of each job\n"
               "  --garbage          answer with bytes that mean nothing\n"
               "  --silent-after N   stop each readback answer after N bytes\n"
               "  --short-unit U     leave the last byte off the readback answer of unit U\n"
               "  --printer-adds N   the console's keys are the job's plus N percent\n");
}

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

const char* parityName(tcflag_t cflag) {
  if (!(cflag & PARENB)) return "none";
  if (cflag & CMSPAR) return (cflag & PARODD) ? "mark" : "space";
  return (cflag & PARODD) ? "odd" : "even";
}

// The line settings of the terminal end, as Kestavo left them.
std::string lineSettings(int fd) {
  termios line{};
  if (tcgetattr(fd, &line) != 0) return "unknown";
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
  char text[120];
  std::snprintf(text, sizeof text, "%d baud, %d data bits, parity %s, %d stop bits%s", baud, bits,
                parityName(line.c_cflag), (line.c_cflag & CSTOPB) ? 2 : 1,
                (line.c_cflag & CRTSCTS) ? ", hardware flow control" : "");
  return text;
}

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

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string device;
  std::string record;
  int baud = 9600;
  int ackDelay = 0;
  board_sim::Misbehaviour misbehaviour;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (option == "--port") device = value();
    else if (option == "--baud") baud = std::atoi(value().c_str());
    else if (option == "--record") record = value();
    else if (option == "--never-ack") misbehaviour.neverAcknowledge = true;
    else if (option == "--ack-delay") ackDelay = std::atoi(value().c_str());
    else if (option == "--refuse-blocks") misbehaviour.refuseBlocks = std::atoi(value().c_str());
    else if (option == "--garbage") misbehaviour.garbage = true;
    else if (option == "--silent-after") misbehaviour.silentAfterBytes = std::atoi(value().c_str());
    else if (option == "--short-unit") misbehaviour.shortUnit = std::atoi(value().c_str());
    else if (option == "--printer-adds") misbehaviour.printerAdds = std::atoi(value().c_str());
    else {
      usage();
      return option == "--help" ? 0 : 2;
    }
  }

  int fd = -1;
  int terminalEnd = -1;  // kept open so that Kestavo may close and reopen its end
  if (device.empty()) {
    fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0) {
      std::perror("board-sim: pseudo-terminal");
      return 1;
    }
    device = ptsname(fd);
    terminalEnd = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (terminalEnd < 0) {
      std::perror("board-sim: terminal end");
      return 1;
    }
    makeRaw(terminalEnd, B9600);
    std::printf("%s\n", device.c_str());
  } else {
    if (speedOf(baud) == B0) {
      std::fprintf(stderr, "board-sim: baud rate %d not supported\n", baud);
      return 2;
    }
    fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
      std::perror(("board-sim: " + device).c_str());
      return 1;
    }
    makeRaw(fd, speedOf(baud));
    std::printf("serving %s at %d baud, 8N1\n", device.c_str(), baud);
  }
  std::fflush(stdout);

  struct sigaction action{};
  action.sa_handler = onSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  auto report = [](const std::string& text) {
    std::fprintf(stderr, "board-sim: %s\n", text.c_str());
  };
  board_sim::BoardProtocol board(misbehaviour, report);
  FILE* recording = record.empty() ? nullptr : std::fopen(record.c_str(), "ab");

  struct Scheduled {
    long long at;
    std::string bytes;
  };
  std::deque<Scheduled> outgoing;
  long long lastByteAt = nowMs();
  while (!stopRequested) {
    int wait = 100;
    if (!outgoing.empty()) {
      wait = static_cast<int>(std::max(0LL, outgoing.front().at - nowMs()));
    }
    pollfd waiting{fd, POLLIN, 0};
    const int ready = poll(&waiting, 1, wait);
    if (ready > 0 && (waiting.revents & POLLIN)) {
      unsigned char bytes[256];
      const ssize_t n = read(fd, bytes, sizeof bytes);
      if (n > 0) {
        if (recording) {
          std::fwrite(bytes, 1, static_cast<std::size_t>(n), recording);
          std::fflush(recording);
        }
        lastByteAt = nowMs();
        for (ssize_t i = 0; i < n; ++i) {
          if (bytes[i] == 0x05 && !board.inMessage() && terminalEnd >= 0) {
            report("line: " + lineSettings(terminalEnd));
          }
          std::string reply = board.receive(bytes[i]);
          if (!reply.empty()) outgoing.push_back({nowMs() + ackDelay, std::move(reply)});
        }
      }
    } else if (ready == 0 && board.inMessage() && nowMs() - lastByteAt > 1000) {
      board.resetPartialMessage();
    }
    while (!outgoing.empty() && outgoing.front().at <= nowMs()) {
      const std::string& bytes = outgoing.front().bytes;
      if (write(fd, bytes.data(), bytes.size()) < 0) report("write failed");
      outgoing.pop_front();
    }
  }
  if (recording) std::fclose(recording);
  if (terminalEnd >= 0) close(terminalEnd);
  close(fd);
  return 0;
}
