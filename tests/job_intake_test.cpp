// How the installed program takes jobs from Solvane's preset folder when the folders
// misbehave: a job still being written, a console folder that is not there, a preset
// folder that cannot be written, no press folder configured at all.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/special_files_for_tests.h"
#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;



using platform::testing::ReadOnlyFolder;

class JobIntake : public RunningInstallation {
 protected:
  // The tests' own sync delay unless `settings` says otherwise.
  void startWithSettings(std::map<std::string, std::string> settings = {}) {
    settings.insert({"SYNC_DELAY", "3"});
    startProgram(settings);
  }
};

TEST_F(JobIntake, AJobStillBeingWrittenIsTakenWholeOnceItIsStable) {
  startWithSettings();
  // Solvane writes the job in pieces over more than one cycle tick.
  const std::string job = kDemoJob;
  const std::size_t piece = job.size() / 5 + 1;
  for (std::size_t at = 0; at < job.size(); at += piece) {
    std::ofstream(preset + "/job.xml", std::ios::binary | std::ios::app) << job.substr(at, piece);
    std::this_thread::sleep_for(300ms);
  }

  const std::string consoleFile = press + "/sendtarnconnect.CSV";
  ASSERT_TRUE(waitFor([&] { return fs::exists(consoleFile); }, 5s)) << logText();
  EXPECT_EQ(Installation::readText(consoleFile), kDemoConsoleFile);
  EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 2s));
  EXPECT_EQ(logText().find("cannot load xml"), std::string::npos) << logText();
}

TEST_F(JobIntake, AJobWaitsForAMissingConsoleFolderAndGoesOutWhenSentAgain) {
  const std::string missing = docs + "/press1/console-share";
  startWithSettings({{"PATH_INPUTPRESSDIR", missing}});
  Installation::writeText(commands + "/statusKestavo.xml", "successful transfered");
  Installation::writeText(preset + "/job.xml", kDemoJob);

  ASSERT_TRUE(waitFor([&] { return status().find("not transfered") != std::string::npos; }, 4s))
      << logText();
  std::this_thread::sleep_for(3s);  // several more passes
  EXPECT_TRUE(fs::exists(preset + "/job.xml"));
  const std::string log = logText();
  EXPECT_EQ(occurrences(log, ") job kept, not transfered:"), 1u) << log;
  EXPECT_EQ(occurrences(log, ") couldn't open file "), 1u) << log;

  // The job that was not delivered waits for its next attempt, a minute or more away;
  // Solvane sending it again makes it a new job, which goes out at once.
  fs::create_directories(missing);
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return fs::exists(missing + "/sendtarnconnect.CSV"); }, 4s))
      << logText();
  EXPECT_EQ(Installation::readText(missing + "/sendtarnconnect.CSV"), kDemoConsoleFile);
  EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 2s));
  EXPECT_TRUE(waitFor(
      [&] { return status().find("successful transfered") != std::string::npos; }, 2s));
}

TEST_F(JobIntake, AJobInAReadOnlyPresetFolderIsSentOnceAndTheConsoleIsStillReadBack) {
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ReadOnlyFolder readOnly(preset);
  if (!readOnly.readOnly()) GTEST_SKIP() << "no read-only folder here (needs a bind mount, which needs root on Linux; Windows has none)";
  startWithSettings();

  const std::string consoleFile = press + "/sendtarnconnect.CSV";
  ASSERT_TRUE(waitFor([&] { return fs::exists(consoleFile); }, 4s)) << logText();
  // Past the sync delay of the send: a job sent again would have restarted it.
  std::this_thread::sleep_for(3500ms);
  std::string log = logText();
  EXPECT_EQ(occurrences(log, ") send job file to press"), 1u) << log;
  EXPECT_EQ(occurrences(log, ") job not deleted:"), 1u) << log;
  EXPECT_TRUE(fs::exists(preset + "/job.xml"));

  // The printer's corrections come back to Solvane.
  Installation::writeText(press + "/corrected.CSV",
                          "0.0,1,2,3,4\r\nCYAN,15.0,20.0,0.0,40.0\r\nBLACK,5.0,0.0,0.0,0.0\r\n");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
  EXPECT_NE(Installation::readText(readback + "/inkkeys.xml").find("0.150 0.200 0.000 0.400"),
            std::string::npos);
  log = logText();
  EXPECT_EQ(occurrences(log, ") send job file to press"), 1u) << log;
}

TEST_F(JobIntake, WithoutAPressFolderTheDefaultConsoleFolderIsUsed) {
  startWithSettings({{"PATH_INPUTPRESSDIR", ""}, {"DELETE_INPUT_PRESS_FOLDER", "ON"}});
  Installation::writeText(preset + "/job.xml", kDemoJob);

  const std::string consoleFile =
      installation.installData() + "/DATA_PRESS_CONSOLE/sendtarnconnect.CSV";
  ASSERT_TRUE(waitFor([&] { return fs::exists(consoleFile); }, 4s)) << logText();
  EXPECT_EQ(Installation::readText(consoleFile), kDemoConsoleFile);
  EXPECT_FALSE(fs::exists("/sendtarnconnect.CSV"));
  const std::string log = logText();
  const std::size_t pressPath = log.find(") press path:");
  ASSERT_NE(pressPath, std::string::npos) << log;
  EXPECT_NE(log.compare(pressPath, 15, ") press path:\r\n"), 0) << log;
}

}  // namespace
}  // namespace kestavo::tests
