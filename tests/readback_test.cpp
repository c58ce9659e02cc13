// The readback half of the closed loop with the installed program: only what the
// console wrote since the last look goes back to Solvane, a synchronize command reaches
// whoever answers it, and commands survive a log folder that went away.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string consoleCsv(int cyanFirstKey) {
  return "0.0,1,2,3,4\r\nCYAN," + std::to_string(cyanFirstKey) +
         ".0,20.0,0.0,40.0\r\nBLACK,5.0,0.0,0.0,0.0\r\n";
}


class Readback : public RunningInstallation {
 protected:
  int sends() { return static_cast<int>(occurrences(logText(), ") send job file to press")); }
  std::string inkKeys() { return Installation::readText(readback + "/inkkeys.xml"); }
};

TEST_F(Readback, ASecondSendBringsBackNoOldValuesAndALaterInPlaceCorrectionIsTaken) {
  // A file the console wrote long before this run.
  const std::string older = press + "/older.CSV";
  Installation::writeText(older, consoleCsv(1));
  fs::last_write_time(older, fs::last_write_time(older) - 1h);
  startProgram({{"SYNC_DELAY", "2"}});
  std::this_thread::sleep_for(1200ms);

  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return sends() == 1; }, 5s)) << logText();

  // The console's values, past the sync delay: one readback.
  std::this_thread::sleep_for(2500ms);
  Installation::writeText(press + "/console.CSV", consoleCsv(15));
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
  EXPECT_NE(inkKeys().find("0.150 0.200 0.000 0.400"), std::string::npos) << inkKeys();
  fs::remove(readback + "/inkkeys.xml");

  // The next job goes out well after that readback: nothing comes back by itself.
  std::this_thread::sleep_for(2500ms);
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return sends() == 2; }, 5s)) << logText();
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml")) << inkKeys() << logText();

  // The console corrects the older file in place, past the sync delay.
  {
    std::fstream file(older, std::ios::in | std::ios::out | std::ios::binary);
    file << consoleCsv(33);
  }
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
  EXPECT_NE(inkKeys().find("0.330 0.200 0.000 0.400"), std::string::npos) << inkKeys();
}

TEST_F(Readback, SynchronizeReachesTheScreenControlProgram) {
  const std::string screenCommands = installation.documents() + "/pellam";
  fs::create_directories(screenCommands);
  Installation::writeText(press + "/console.CSV", consoleCsv(15));
  startProgram({{"PELLAM_CONTROL", "ON"},
                {"PATH_PELLAM_COMMANDSDIR", screenCommands},
                {"COL_GRO_STATIC_NAME", "1"},
                {"ACC_STATIC_NAME", "0"}});
  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");

  const std::string command = screenCommands + "/transferSolvane.xml";
  ASSERT_TRUE(waitFor([&] { return fs::exists(command); }, 4s)) << logText();
  const std::string text = Installation::readText(command);
  EXPECT_NE(text.find("Job_Action=\"Synchronize\""), std::string::npos) << text;
  EXPECT_NE(text.find("Job_Name=\"transfer\""), std::string::npos) << text;
  EXPECT_TRUE(waitFor([&] { return !fs::exists(commands + "/synchronize.xml"); }, 2s));
  EXPECT_EQ(logText().find("not available"), std::string::npos) << logText();
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml"));
}

TEST_F(Readback, ALogFolderThatWentAwayIsMadeAgainAndACommandWithoutItsCopyWaits) {
  startProgram({{"SYNC_DELAY", "2"}});
  const std::string logFolder = installation.appData() + "/Log";
  const std::string consoleFile = press + "/sendtarnconnect.CSV";

  fs::remove_all(logFolder);
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return fs::exists(consoleFile); }, 5s)) << program->errors();
  EXPECT_TRUE(waitFor([&] { return sends() == 1; }, 2s)) << logText();
  bool copied = false;
  for (const auto& entry : fs::directory_iterator(logFolder)) {
    copied = copied || entry.path().filename().string().ends_with("_job.xml");
  }
  EXPECT_TRUE(copied);

  // Where the log folder cannot be made, the command waits and the operator is told.
  fs::remove_all(logFolder);
  fs::remove(consoleFile);
  Installation::writeText(logFolder, "not a folder");
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor(
      [&] { return program->errors().find("job.xml not copied to log:") != std::string::npos; },
      5s))
      << program->errors();
  EXPECT_EQ(occurrences(program->errors(), "job.xml not copied to log:"), 1u);
  // The status file follows the alert; it is replaced whole, which takes a moment.
  std::string status;
  EXPECT_TRUE(waitFor(
      [&] {
        status = Installation::readText(commands + "/statusKestavo.xml");
        return status.find("not transfered") != std::string::npos;
      },
      2s))
      << status;
  EXPECT_NE(status.find("job.xml not copied to log:"), std::string::npos) << status;
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(fs::exists(preset + "/job.xml"));
  EXPECT_FALSE(fs::exists(consoleFile));
  EXPECT_EQ(occurrences(program->errors(), "job.xml not copied to log:"), 1u);

  fs::remove(logFolder);
  ASSERT_TRUE(waitFor([&] { return fs::exists(consoleFile); }, 5s)) << program->errors();
  EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 2s));
}

}  // namespace
}  // namespace kestavo::tests
