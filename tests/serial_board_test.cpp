// The serial board closes the loop with the installed program and our board simulator
// on a pseudo-terminal: a job reaches the board as the header and one handshaked block
// per unit, and a synchronize command brings the console's values back as an ink-key
// file. A board that never answers and a port that does not exist leave the program
// running and say so; a board that goes away mid-transfer and comes back under the
// configured name gets the kept job without anyone pressing Stop and Start.

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/serial_pair_for_tests.h"
#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(static_cast<unsigned char>(value));
  return text;
}

// What kDemoJob sends to the board: the enquiry and machine 0007, Cyan 10 20 0 40 with
// ductor 35, Black with ductor 20, each with the further value 30 and its check byte,
// then the end of transmission.
const std::string kDemoJobOnTheBoard =
    bytes({0x05, '0', '0', '0', '7',                 //
           0x01, 7, 0, 10, 20, 0, 40, 35, 30, 0x87,  //
           0x01, 7, 1, 0, 0, 0, 0, 20, 30, 0x33, 0x04});

class SerialBoard : public RunningInstallation {
 protected:
  void SetUp() override {
    RunningInstallation::SetUp();
    recording = installation.root() + "/received.bin";
  }

  // Starts the simulator and answers the port through which the program reaches it.
  std::string startBoard(std::vector<std::string> misbehaviour = {}) {
    std::vector<std::string> arguments = platform::testing::boardSimPlacement();
    arguments.insert(arguments.end(), {"--record", recording, "--printer-adds", "5"});
    arguments.insert(arguments.end(), misbehaviour.begin(), misbehaviour.end());
    board = std::make_unique<ProgramRunner>(executableName(installation.programFolder() + "/board-sim"),
                                            installation.root(),
                                            std::map<std::string, std::string>{}, arguments);
    if (!board->start() || !board->waitForOutput("\n")) return {};
    const std::string& output = board->output();
    return platform::testing::programPortFor(output.substr(0, output.find('\n')));
  }

  // The board's format on `port`, with no press transfer folder of its own.
  void startOnPort(const std::string& port) {
    startProgram({{"PRESS_FORMAT", "SerBoard Strip"},
                  {"PATH_INPUTPRESSDIR", ""},
                  {"MACHINE_NO", "7"},
                  {"SERIAL_PORT", port},
                  {"SERIAL_DELLAY_BETWEEN_BYTES", "0"}});
  }

  // The configured name of a port whose device may come back as another: a link that
  // is pointed at the board's terminal, as udev points /dev/serial/by-id/... at the
  // ttyUSBn that an adapter gets each time it is plugged in.
  void pointPortAt(const std::string& port, const std::string& terminal) {
    const std::string next = port + ".next";
    fs::remove(next);
    fs::create_symlink(terminal, next);
    fs::rename(next, port);
  }

  void TearDown() override {
    RunningInstallation::TearDown();
    if (board) {
      board->askToQuit();
      board->waitForExit();
    }
  }

  std::unique_ptr<ProgramRunner> board;
  std::string recording;
};

TEST_F(SerialBoard, JobReachesTheBoardAndSynchronizeBringsTheConsoleBack) {
  const std::string port = startBoard();
  ASSERT_FALSE(port.empty()) << board->errors();
  startOnPort(port);
  EXPECT_TRUE(program->waitForOutput("connection: Connection OK")) << program->output();

  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return status().find("successful transfered") != std::string::npos; },
                      20s))
      << logText() << board->errors();
  EXPECT_EQ(Installation::readText(recording), kDemoJobOnTheBoard);
  EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 5s));

  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 20s))
      << logText() << board->errors();
  const std::string inkKeys = Installation::readText(readback + "/inkkeys.xml");
  // The console's values: the job's keys plus the printer's 5 percent.
  EXPECT_NE(inkKeys.find("0.150 0.250 0.050 0.450"), std::string::npos) << inkKeys;
  EXPECT_NE(inkKeys.find("0.050 0.050 0.050 0.050"), std::string::npos) << inkKeys;
  EXPECT_NE(logText().find("receive from serbord after synchronize"), std::string::npos);
  // Written under the board's own name; the next job reads it as "temp.bin".
  EXPECT_EQ(Installation::readText(installation.appData() + "/Temp/temp.BIN"),
            bytes({15, 25, 5, 45, 35, 30, 5, 5, 5, 5, 20, 30}));
}

// A unit whose answer stops short makes the readback incomplete: the board is still asked
// for the next units, but nothing goes to Solvane, which would take the missing unit for a
// closed one; the log and the status file say which unit did not come.
TEST_F(SerialBoard, AUnitCutShortWritesNoInkKeysAndSaysWhichUnitIsMissing) {
  const std::string port = startBoard({"--short-unit", "0"});
  ASSERT_FALSE(port.empty()) << board->errors();
  startOnPort(port);
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return status().find("successful transfered") != std::string::npos; },
                      20s))
      << logText() << board->errors();

  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor(
      [&] { return status().find("readback incomplete: unit 1 missing") != std::string::npos; },
      20s))
      << logText() << board->errors();
  EXPECT_NE(status().find("not transfered"), std::string::npos) << status();
  EXPECT_NE(logText().find("unit 0 readback incomplete"), std::string::npos) << logText();
  EXPECT_NE(logText().find("readback incomplete: unit 1 missing"), std::string::npos);
  EXPECT_TRUE(waitFor([&] { return !fs::exists(commands + "/synchronize.xml"); }, 5s));
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml"));
  // The board's own record still keeps unit 1 at its place for the next job: unit 0's holds
  // no values read, and the default further value.
  EXPECT_EQ(Installation::readText(installation.appData() + "/Temp/temp.BIN"),
            bytes({0, 0, 0, 0, 0, 30, 5, 5, 5, 5, 20, 30}));
}

TEST_F(SerialBoard, BoardThatNeverAcknowledgesLeavesTheJobNotTransfered) {
  const std::string port = startBoard({"--never-ack"});
  ASSERT_FALSE(port.empty()) << board->errors();
  startOnPort(port);
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return status().find("not transfered") != std::string::npos; }, 20s))
      << logText();
  // Only the enquiry and the header went out; the job waits for the next attempt.
  EXPECT_EQ(Installation::readText(recording).substr(0, 5), bytes({0x05, '0', '0', '0', '7'}));
  EXPECT_TRUE(fs::exists(preset + "/job.xml"));
  EXPECT_TRUE(program->waitForOutput("connection: Not connected"));
}

TEST_F(SerialBoard, MissingPortIsNotConnected) {
  startOnPort(installation.root() + "/no-such-tty");
  EXPECT_TRUE(program->waitForOutput("connection: Not connected"));
  ASSERT_TRUE(waitFor([&] { return logText().find("Invalid handle ") != std::string::npos; }, 5s))
      << logText();
  EXPECT_NE(status().find("not connected"), std::string::npos) << status();

  // A synchronize without a board says so and the program keeps running.
  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  EXPECT_TRUE(waitFor([&] { return !fs::exists(commands + "/synchronize.xml"); }, 10s));
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml"));
}

TEST_F(SerialBoard, ABoardThatGoesAwayMidTransferGetsTheKeptJobOnceItIsBack) {
  if (!platform::testing::portNamesCanBeRepointed()) {
    GTEST_SKIP() << "port names on this system are fixed: a board that goes away leaves its "
                    "port, and no other device can take the name";
  }
  // The first board takes its time to acknowledge, so that it can be pulled mid-transfer.
  const std::string firstTerminal = startBoard({"--ack-delay", "1000"});
  ASSERT_FALSE(firstTerminal.empty()) << board->errors();
  const std::string port = installation.root() + "/board-port";
  pointPortAt(port, firstTerminal);
  startOnPort(port);
  ASSERT_TRUE(program->waitForOutput("connection: Connection OK")) << program->output();

  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return fs::exists(recording) && fs::file_size(recording) >= 5; }, 20s))
      << logText();
  board->kill();
  board->waitForExit();
  ASSERT_TRUE(waitFor([&] { return status().find("not transfered") != std::string::npos; }, 20s))
      << logText();
  EXPECT_TRUE(fs::exists(preset + "/job.xml"));
  EXPECT_TRUE(waitFor(
      [&] { return logText().find("serial port " + port + " gone: closed") != std::string::npos; },
      5s))
      << logText();

  // The board is back under the configured name, on a new terminal (which the system
  // may give the old terminal's number once the dead one has been let go).
  recording = installation.root() + "/received-again.bin";
  const std::string secondTerminal = startBoard();
  ASSERT_FALSE(secondTerminal.empty()) << board->errors();
  pointPortAt(port, secondTerminal);

  ASSERT_TRUE(waitFor([&] { return status().find("successful transfered") != std::string::npos; },
                      20s))
      << logText() << board->errors();
  EXPECT_EQ(Installation::readText(recording), kDemoJobOnTheBoard);
  EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 5s));
  EXPECT_EQ(program->output().find("state: Stopped"), std::string::npos) << program->output();
}

}  // namespace
}  // namespace kestavo::tests
