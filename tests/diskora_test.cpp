// The floppy-emulator format with the installed program and our emulator program: a job
// goes through the emulator into the emulated floppy, and a synchronize command brings
// the console's file back to Solvane.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "diskora_placement.h"
#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Diskora : public RunningInstallation {
 protected:
  void SetUp() override {
    RunningInstallation::SetUp();
    placeDiskora(installation);
    toPress = docs + "/press1/xml/keyout";
    fs::create_directories(toPress);
  }
  void startDiskora(const std::string& fileType) {
    startProgram({{"PRESS_FORMAT", "Diskora v2"},
                  {"DISKORA_FILE_TYPE", fileType},
                  {"IP_ADDRESS", "127.0.0.1"}});
  }
  std::string floppy() const { return installation.appData() + "/Diskora/floppy"; }
  std::vector<std::string> floppyFiles() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(floppy(), ignored)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::string toPress;
};

TEST_F(Diskora, AJobGoesThroughTheEmulatorAndSynchronizeBringsTheConsoleFileBack) {
  startDiskora("COL");
  // Kestavo made the emulator's files from the master copies, with its own entries.
  const std::string settings = Installation::readText(installation.appData() + "/Diskora/diskora.ini");
  EXPECT_NE(settings.find("[ip-emulator]=127.0.0.1;"), std::string::npos) << settings;
  EXPECT_NE(settings.find("[emulated-floppy]=floppy;"), std::string::npos) << settings;

  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return !floppyFiles().empty(); }, 4s)) << logText();
  EXPECT_EQ(floppyFiles(), std::vector<std::string>{"sendtarnconnect.COL"});
  ASSERT_TRUE(waitFor([&] { return status().find("successful transfered") != std::string::npos; },
                      2s))
      << logText();
  // The status file is written at once; the log lines of the load and the job's removal
  // follow when the pass is done with it.
  EXPECT_TRUE(waitFor(
      [&] { return logText().find(") Writting Diskora return code:0") != std::string::npos; }, 2s))
      << logText();
  EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 2s)) << logText();
  EXPECT_TRUE(logHasCopyOf("_job.xml"));

  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
  const std::string inkKeys = Installation::readText(readback + "/inkkeys.xml");
  EXPECT_NE(inkKeys.find("0.100 0.200 0.000 0.400"), std::string::npos) << inkKeys;
  EXPECT_TRUE(logHasCopyOf("_synchronize.xml"));
  EXPECT_FALSE(fs::exists(commands + "/synchronize.xml"));
  const std::string log = logText();
  EXPECT_NE(log.find(") Scan receive command to diskora2 after synchronize"), std::string::npos);
  EXPECT_NE(log.find(") Reading Diskora return code:0"), std::string::npos);
  EXPECT_TRUE(fs::exists(installation.appData() + "/rcv/sendtarnconnect.COL"));
}

TEST_F(Diskora, NewInkKeysAndAJobInOnePassAreBothDeliveredNewInkKeysFirst) {
  std::string newKeys = kDemoJob;
  newKeys.replace(newKeys.find("Demo job"), 8, "New keys");
  Installation::writeText(toPress + "/newinkkeys.xml", newKeys);
  Installation::writeText(preset + "/job.xml", kDemoJob);
  startDiskora("COL");
  ASSERT_TRUE(waitFor([&] { return occurrences(logText(), "Writting Diskora return code:0") == 2; },
                      8s))
      << logText();
  EXPECT_TRUE(logHasCopyOf("_newinkkeys.xml"));
  EXPECT_TRUE(logHasCopyOf("_job.xml"));
  EXPECT_FALSE(fs::exists(toPress + "/newinkkeys.xml"));
  EXPECT_FALSE(fs::exists(preset + "/job.xml"));
  // The job came second: the floppy holds its file.
  const std::string console = Installation::readText(floppy() + "/sendtarnconnect.COL");
  EXPECT_NE(console.find("Demo job"), std::string::npos) << console;
}

TEST_F(Diskora, TheFileTypePreReadsNothingBack) {
  startDiskora("PRE");
  Installation::writeText(floppy() + "/console.PRE", "whatever the console keeps");
  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] { return logText().find("could not save data from press") !=
                                   std::string::npos; },
                      3s))
      << logText();
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml"));
}

TEST_F(Diskora, TheEmulatorsExitCodeIsInTheStatusFileAndTheJobWaitsForALoad) {
  startDiskora("COL");
  // Kestavo keeps the emulator's own entries when it sets its own.
  Installation::writeText(installation.appData() + "/Diskora/diskora.ini",
                          Installation::readText(installation.appData() + "/Diskora/diskora.ini") +
                              "[test-fail-with]=-8;\r\n");
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return status().find("can&apos;t connect to TCP/IP socket") !=
                                   std::string::npos; },
                      4s))
      << logText() << status();
  EXPECT_NE(status().find("not transfered"), std::string::npos);
  EXPECT_NE(logText().find(") Writting Diskora return code:-8"), std::string::npos);
  // The emulator did not take the job: it stays for the next attempt, and a start with
  // an emulator that answers again loads it.
  EXPECT_TRUE(fs::exists(preset + "/job.xml"));
  program->askToQuit();
  ASSERT_EQ(program->waitForExit(), 0) << logText();
  program.reset();
  std::string settings = Installation::readText(installation.appData() + "/Diskora/diskora.ini");
  const std::string failing = "[test-fail-with]=-8;\r\n";
  const std::size_t at = settings.find(failing);
  ASSERT_NE(at, std::string::npos) << settings;
  settings.erase(at, failing.size());
  Installation::writeText(installation.appData() + "/Diskora/diskora.ini", settings);
  startDiskora("COL");
  ASSERT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 6s)) << logText();
  EXPECT_EQ(floppyFiles(), std::vector<std::string>{"sendtarnconnect.COL"});
  EXPECT_NE(logText().find(") Writting Diskora return code:0"), std::string::npos);
  EXPECT_NE(status().find("successful transfered"), std::string::npos) << status();
}

}  // namespace
}  // namespace kestavo::tests
