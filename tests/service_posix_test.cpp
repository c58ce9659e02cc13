// The program as a Linux service: the systemd unit that ships with it, and its log lines
// on standard error for the journal. Linux only, like systemd: the Windows build leaves
// this file out.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs `command` through the shell; answers its exit status and everything it printed.
std::pair<int, std::string> run(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, output};
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(ServiceUnit, PassesSystemdVerificationForAnInstalledInstance) {
  // The unit expects the installation in /opt/kestavo/<instance>; here it is installed
  // below a temporary folder, and the unit is checked with that folder in its place.
  Installation installation("press7");
  ASSERT_TRUE(installation.installed());
  std::string unit =
      Installation::readText(std::string(KESTAVO_SOURCE_DIR) + "/packaging/kestavo@.service");
  ASSERT_FALSE(unit.empty());
  const std::string from = "/opt/kestavo/";
  for (std::size_t at = unit.find(from); at != std::string::npos; at = unit.find(from, at)) {
    unit.replace(at, from.size(), installation.root() + "/");
  }
  const std::string units = installation.root() + "/units";
  Installation::writeText(units + "/kestavo@.service", unit);
  fs::create_symlink("kestavo@.service", units + "/kestavo@press7.service");

  const auto [status, output] = run("systemd-analyze verify '" + units + "/kestavo@press7.service'");
  EXPECT_EQ(status, 0) << output;
  // Settings that systemd does not understand are only warned about: none may be there.
  EXPECT_EQ(output, "");
}

class JournalOutput : public RunningInstallation {};

TEST_F(JournalOutput, UnderSystemdEveryLogLineAlsoGoesToStandardError) {
  startProgram({}, {{"JOURNAL_STREAM", "8:12345"}});
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return logText().find("send job file to press") != std::string::npos; },
                      10s));
  ASSERT_TRUE(waitFor(
      [&] { return program->errors().find("send job file to press") != std::string::npos; }, 5s))
      << program->errors();
  // The same lines as the log file, each once.
  EXPECT_NE(program->errors().find("press format:"), std::string::npos);
  EXPECT_EQ(occurrences(program->errors(), "send job file to press"),
            occurrences(logText(), "send job file to press"));
}

TEST_F(JournalOutput, OutsideSystemdStandardErrorStaysQuiet) {
  startProgram({}, {});
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return logText().find("send job file to press") != std::string::npos; },
                      10s));
  EXPECT_EQ(program->errors().find("send job file to press"), std::string::npos);
}

}  // namespace
}  // namespace kestavo::tests
