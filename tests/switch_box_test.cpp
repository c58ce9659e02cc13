// The switch box with the installed program, our swbox_lib and our box simulator: a
// Performa job switches relay f on, waits for the line to settle, sends, and switches it
// off again, in that order at the box. Without the library, or with a box that refuses,
// the transfer goes ahead unswitched and the log says why.

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Recorded {
  long long milliseconds;
  std::string command;
};

class SwitchBox : public RunningInstallation {
 protected:
  void SetUp() override {
    RunningInstallation::SetUp();
    recording = installation.root() + "/box.txt";
  }

  void TearDown() override {
    RunningInstallation::TearDown();
    if (box) {
      box->askToQuit();
      box->waitForExit();
    }
  }

  // Starts the simulator on a free port and answers its address.
  std::string startBox(std::vector<std::string> behaviour = {}) {
    std::vector<std::string> arguments{"--port", "0", "--record", recording};
    arguments.insert(arguments.end(), behaviour.begin(), behaviour.end());
    box = std::make_unique<ProgramRunner>(executableName(installation.programFolder() + "/swbox-sim"),
                                          installation.root(),
                                          std::map<std::string, std::string>{}, arguments);
    if (!box->start() || !box->waitForOutput("\n")) return {};
    const std::string& output = box->output();
    const std::string prefix = "listening on ";
    return output.substr(prefix.size(), output.find('\n') - prefix.size());
  }

  void startPerforma(const std::string& boxAddress) {
    startProgram({{"PRESS_FORMAT", "KBA Performa(*.wrk)"},
                  {"SWITCHBOX_CONTROL", "ON"},
                  {"SWITCHBOX_IP", boxAddress},
                  {"SWITCHBOX_PORT", "1"},
                  {"SWITCHBOX_WAITTIME", "1"}});
  }

  std::vector<Recorded> recorded() {
    std::vector<Recorded> lines;
    std::istringstream in(Installation::readText(recording));
    Recorded line;
    while (in >> line.milliseconds && std::getline(in >> std::ws, line.command)) {
      // The simulator writes its record as a text file of its system.
      if (!line.command.empty() && line.command.back() == '\r') line.command.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // The first `command` the box received after `after`, or null.
  const Recorded* firstAfter(const std::vector<Recorded>& lines, const std::string& command,
                             const Recorded* after = nullptr) {
    bool seen = after == nullptr;
    for (const Recorded& line : lines) {
      if (!seen) {
        seen = &line == after;
        continue;
      }
      if (line.command == command) return &line;
    }
    return nullptr;
  }

  // Whether the log holds `lines` in this order.
  bool logInOrder(const std::vector<std::string>& lines) {
    const std::string log = logText();
    std::size_t at = 0;
    for (const std::string& line : lines) {
      at = log.find(line, at);
      if (at == std::string::npos) return false;
      ++at;
    }
    return true;
  }

  // In the program's own reading of file times: the C++ library's is whole seconds on
  // some systems.
  long long statusWrittenMilliseconds() {
    const std::optional<platform::FileInfo> status = platform::fileInfo(commands + "/statusKestavo.xml");
    if (!status) return 0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               status->writeTime.time_since_epoch())
        .count();
  }

  std::unique_ptr<ProgramRunner> box;
  std::string recording;
};

TEST_F(SwitchBox, APerformaJobSwitchesRelayFOnWaitsSendsAndSwitchesItOff) {
  const std::string address = startBox();
  ASSERT_FALSE(address.empty()) << box->errors();
  startPerforma(address);
  // Start-up: the library loads, the box is initialised and relay f is switched off.
  ASSERT_TRUE(waitFor([&] { return logInOrder({"sb_if t", "pos f off", "pos f res"}); }, 10s))
      << logText();
  ASSERT_TRUE(waitFor([&] { return firstAfter(recorded(), "setrelaymode,3,e") != nullptr; }, 10s))
      << box->errors();
  const std::size_t beforeJob = recorded().size();

  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return logInOrder({"pos f on 1", "send job file to press", "pos f off"}); },
                      10s))
      << logText();
  bool consoleFile = false;
  for (const auto& entry : std::filesystem::directory_iterator(press)) {
    consoleFile |= entry.path().extension() == ".wrk";
  }
  EXPECT_TRUE(consoleFile) << logText();
  ASSERT_TRUE(waitFor(
      [&] {
        const std::vector<Recorded> lines = recorded();
        const Recorded* on = firstAfter(lines, "setrelaypos,3,1", &lines[beforeJob - 1]);
        return on != nullptr && firstAfter(lines, "setrelaypos,3,0", on) != nullptr;
      },
      10s))
      << box->errors();
  const std::vector<Recorded> lines = recorded();
  const Recorded* on = firstAfter(lines, "setrelaypos,3,1", &lines[beforeJob - 1]);
  const Recorded* off = firstAfter(lines, "setrelaypos,3,0", on);
  // The send wrote its status after the line had settled for SWITCHBOX_WAITTIME and
  // before the relay went back. (File times may trail the clock by a tick.)
  const long long sent = statusWrittenMilliseconds();
  EXPECT_GE(sent, on->milliseconds + 1000 - 20);
  EXPECT_LE(sent, off->milliseconds);
  EXPECT_TRUE(logInOrder({"pos f on 1", "pos f res 0", "send job file to press", "pos f off",
                          "pos f res 0"}))
      << logText();
}

TEST_F(SwitchBox, WithoutTheLibraryTheTransferGoesAheadUnswitched) {
  const std::string address = startBox();
  ASSERT_FALSE(address.empty()) << box->errors();
  fs::remove(installation.programFolder() + "/" + libraryName("swbox_lib"));
  startPerforma(address);
  ASSERT_TRUE(waitFor([&] { return logText().find("sb_if f") != std::string::npos; }, 10s))
      << logText();

  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return logInOrder({"pos f on 1", "pos f res 1", "send job file to press"}); },
                      10s))
      << logText();
  EXPECT_TRUE(recorded().empty());
}

TEST_F(SwitchBox, ABoxThatRefusesLeavesResult3InTheLogAndTheTransferGoesAhead) {
  const std::string address = startBox({"--refuse"});
  ASSERT_FALSE(address.empty()) << box->errors();
  startPerforma(address);

  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return logInOrder({"pos f on 1", "pos f res 3", "send job file to press"}); },
                      10s))
      << logText();
}

TEST_F(SwitchBox, AnUnreachableBoxKeepsTheStatusNotConnected) {
  const std::string address = startBox({"--unreachable"});
  ASSERT_FALSE(address.empty()) << box->errors();
  startPerforma(address);

  ASSERT_TRUE(waitFor([&] { return status().find("not connected") != std::string::npos; }, 10s))
      << status() << logText();
  EXPECT_TRUE(waitFor([&] { return logInOrder({"pos f off", "pos f res 1"}); }, 10s))
      << logText();
}

}  // namespace
}  // namespace kestavo::tests
