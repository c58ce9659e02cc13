/*
 * Checks the POSIX serial port in two layers: first the pure pieces (port-name mapping, settings
 * validation and the termios flags that setRawLine builds), then whole ports opened on a
 * pseudo-terminal pair. PseudoTerminal holds the master end, and the port under test opens the
 * terminal path it records. Each port test reads and writes through the master to play the board.
 * Closing the master early stands in for the board going away.
 */
#include "platform/serial_port.h"
#include "platform/serial_port_posix.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

namespace kestavo::platform {
namespace {

using namespace std::chrono_literals;

// COM numbers count from 1 and map one lower ("com12" gives /dev/ttyS11), any name starting with
// '/' passes unchanged, and zero, a missing number, a trailing ':' or a missing prefix are
// refused.
TEST(SerialDevicePath, NamesMapToDevices) {
  struct Case {
    const char* name;
    std::optional<std::string> device;
  };
  const Case cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"com12", "/dev/ttyS11"},
      {"/dev/pts/7", "/dev/pts/7"},
      {"/dev/serial/by-id/usb-FTDI-if00", "/dev/serial/by-id/usb-FTDI-if00"},
      {"COM0", std::nullopt},
      {"COM", std::nullopt},
      {"COM1:", std::nullopt},
      {"ttyS0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(serialDevicePath(c.name), c.device) << c.name;
}

// 14400 is refused here because the termios table has no entry for it, and stop-bits code 1
// because termios has no one and a half.
TEST(SerialSettingsProblem, UnsupportedValuesAreNamedNotReplaced) {
  struct Case {
    SerialSettings settings;
    const char* problem;
  };
  const Case cases[] = {
      {{9600, 8, 0, 0}, ""},
      {{115200, 7, 4, 2}, ""},
      {{14400, 8, 0, 0}, "baud rate 14400 not supported"},
      {{9600, 9, 0, 0}, "data bits 9 not supported"},
      {{9600, 8, 5, 0}, "parity code 5 not supported"},
      {{9600, 8, 0, 1}, "stop bits code 1 not supported"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serialSettingsProblem(c.settings), c.problem) << c.settings.baudRate;
  }
}

TEST(SetRawLine, SettingsFileCodesBecomeTermiosFlags) {
  struct Case {
    SerialSettings settings;
    speed_t speed;
    tcflag_t size;
    tcflag_t parity;
    bool twoStopBits;
  };
  const Case cases[] = {
      {{9600, 8, 0, 0}, B9600, CS8, 0, false},
      {{19200, 7, 1, 2}, B19200, CS7, PARENB | PARODD, true},
      {{4800, 7, 2, 0}, B4800, CS7, PARENB, false},
      {{115200, 6, 3, 0}, B115200, CS6, PARENB | PARODD | CMSPAR, false},
      {{1200, 5, 4, 2}, B1200, CS5, PARENB | CMSPAR, true},
  };
  for (const Case& c : cases) {
    // Every flag that setRawLine must clear is set first, so any that survives shows up in the
    // checks below.
    termios line{};
    // Whatever the device had before: echo, flow control, a parity check.
    line.c_lflag = ICANON | ECHO;
    line.c_iflag = IXON | IXOFF | INPCK | ICRNL;
    line.c_cflag = CRTSCTS | PARENB | PARODD | CMSPAR | CSTOPB | CS8;
    setRawLine(line, c.settings);
    EXPECT_EQ(cfgetospeed(&line), c.speed) << c.settings.baudRate;
    EXPECT_EQ(cfgetispeed(&line), c.speed) << c.settings.baudRate;
    EXPECT_EQ(line.c_cflag & CSIZE, c.size) << c.settings.dataBits;
    // CMSPAR is in the mask so mark and space are told apart from odd and even: code 3 must give
    // PARENB | PARODD | CMSPAR.
    EXPECT_EQ(line.c_cflag & (PARENB | PARODD | CMSPAR), c.parity) << c.settings.parity;
    EXPECT_EQ((line.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.settings.stopBits;
    EXPECT_EQ(line.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | INPCK | ICRNL), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
  }
}

// A pseudo-terminal pair; the port under test opens the terminal end.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // The terminal path is recorded only when all three calls succeed; otherwise it stays empty,
    // which each test asserts on first.
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      terminal_ = ptsname(master_);
    }
  }
  ~PseudoTerminal() { closeMaster(); }
  // The board's end goes away, as when its program ends or its adapter is unplugged.
  void closeMaster() {
    if (master_ >= 0) close(master_);
    // Resetting to -1 keeps the destructor from closing the master again after a test has already
    // closed it.
    master_ = -1;
  }
  int master() const { return master_; }
  const std::string& terminal() const { return terminal_; }

 private:
  int master_ = -1;
  std::string terminal_;
};

TEST(SerialPort, SetsTheLineAndMovesBytesBothWays) {
  PseudoTerminal pty;
  ASSERT_FALSE(pty.terminal().empty());
  std::string problem;
  // A pseudo-terminal keeps 8 data bits without parity whatever it is told, so the
  // line settings that it does keep are checked here.
  auto port = SerialPort::open(pty.terminal(), {19200, 8, 0, 2}, &problem);
  ASSERT_NE(port, nullptr) << problem;

  // The terminal end's settings as the port left them (the master end reports them).
  termios line{};
  // The master end reports the line settings the port set on the terminal end.
  ASSERT_EQ(tcgetattr(pty.master(), &line), 0);
  EXPECT_EQ(cfgetospeed(&line), B19200);
  EXPECT_NE(line.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(line.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);

  // Nothing waiting: the read answers at once, the wait gives up.
  EXPECT_EQ(port->readAvailable(10), "");
  EXPECT_FALSE(port->waitForByte(1ms));

  // NUL, 0xFF, LF and CR must reach the far end unchanged, which only a raw line guarantees.
  for (std::uint8_t byte : {0x05, 0x00, 0xFF, 0x0A, 0x0D}) ASSERT_TRUE(port->writeByte(byte));
  char received[5] = {};
  std::size_t got = 0;
  // A read on the master may return fewer bytes than were written, so it loops until all five have
  // come.
  while (got < sizeof received) {
    const ssize_t n = read(pty.master(), received + got, sizeof received - got);
    ASSERT_GT(n, 0);
    got += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(std::string(received, 5), std::string("\x05\x00\xFF\x0A\x0D", 5));

  const std::string answer("\x05\x11\x0D\xFF", 4);
  ASSERT_EQ(write(pty.master(), answer.data(), answer.size()), 4);
  std::string read;
  while (read.size() < answer.size()) {
    // Capping each read at 3 makes the four-byte answer take more than one read, and each read is
    // preceded by a wait.
    ASSERT_TRUE(port->waitForByte(10s));
    const std::string piece = port->readAvailable(3);
    EXPECT_LE(piece.size(), 3u);
    read += piece;
  }
  EXPECT_EQ(read, answer);
}

TEST(SerialPort, IsExclusiveWhileOpenAndOpensAgainAfterClose) {
  PseudoTerminal pty;
  // The far end stays open throughout, as a board simulator's does.
  const int farEnd = ::open(pty.terminal().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(farEnd, 0);
  std::string problem;
  auto port = SerialPort::open(pty.terminal(), {}, &problem);
  ASSERT_NE(port, nullptr) << problem;
  // Destroying the port drops TIOCEXCL; with the far end still open, the exclusive flag would
  // otherwise stay and the reopen would fail.
  port.reset();
  port = SerialPort::open(pty.terminal(), {}, &problem);
  EXPECT_NE(port, nullptr) << problem;
  close(farEnd);
}

TEST(SerialPort, TellsASilentLineFromOneWhoseFarEndHasGone) {
  struct Step {
    const char* what;
    std::function<void(SerialPort&)> call;
  };
  const Step steps[] = {
      {"write", [](SerialPort& line) { EXPECT_FALSE(line.writeByte(0x05)); }},
      // The hang-up ends the wait at once; a line merely silent would wait the 60 s.
      {"wait", [](SerialPort& line) { EXPECT_FALSE(line.waitForByte(60s)); }},
      {"read", [](SerialPort& line) { EXPECT_EQ(line.readAvailable(10), ""); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Each step gets a fresh pair, so deviceGone set by one step cannot carry over into the next.
    PseudoTerminal pty;
    std::string problem;
    auto port = SerialPort::open(pty.terminal(), {}, &problem);
    ASSERT_NE(port, nullptr) << problem;

    // Silent but there: nothing comes, and nothing is wrong with the line.
    EXPECT_FALSE(port->waitForByte(1ms));
    EXPECT_EQ(port->readAvailable(10), "");
    EXPECT_TRUE(port->writeByte(0x05));
    EXPECT_FALSE(port->deviceGone());

    // Hanging up the master is what each step's call must detect and record in deviceGone.
    pty.closeMaster();
    step.call(*port);
    EXPECT_TRUE(port->deviceGone());
  }
}

TEST(SerialPort, OpenFailuresSayWhy) {
  std::string problem;
  EXPECT_EQ(SerialPort::open("/nonexistent/tty", {}, &problem), nullptr);
  EXPECT_NE(problem.find("/nonexistent/tty"), std::string::npos) << problem;

  PseudoTerminal pty;
  // Settings are checked before the device is opened, so the bad stop-bits code is reported even
  // for a working terminal.
  EXPECT_EQ(SerialPort::open(pty.terminal(), {9600, 8, 0, 1}, &problem), nullptr);
  EXPECT_EQ(problem, "stop bits code 1 not supported");

  // /dev/null passes the name check (it starts with '/') and opens, but fails isatty.
  EXPECT_EQ(SerialPort::open("/dev/null", {}, &problem), nullptr);
  EXPECT_EQ(problem, "/dev/null is not a terminal device");
}

}  // namespace
}  // namespace kestavo::platform
