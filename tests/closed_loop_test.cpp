// The closed loop with the default console format, with the installed program: a job
// dropped by Solvane reaches the press folder as a console file, and the console's file
// comes back to Solvane as an ink-key file.

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ClosedLoop : public RunningInstallation {
 protected:
  void startWithSyncDelay(int syncDelay, const std::string& format = "Hamada") {
    startProgram({{"SYNC_DELAY", std::to_string(syncDelay)}, {"PRESS_FORMAT", format}});
  }
};

TEST_F(ClosedLoop, JobReachesThePressAndTheConsoleFileComesBack) {
  startWithSyncDelay(3);
  Installation::writeText(preset + "/job.xml", kDemoJob);

  const std::string consoleFile = press + "/sendtarnconnect.CSV";
  ASSERT_TRUE(waitFor([&] { return fs::exists(consoleFile); }, 3s)) << logText();
  EXPECT_EQ(Installation::readText(consoleFile), kDemoConsoleFile);
  // The job goes once its console file is whole, a moment after the file appears.
  EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 2s));
  EXPECT_TRUE(logHasCopyOf("_job.xml"));
  EXPECT_TRUE(waitFor([&] { return logText().find(") send job file to press") != std::string::npos; },
                      2s))
      << logText();
  EXPECT_NE(Installation::readText(commands + "/statusKestavo.xml").find("successful transfered"),
            std::string::npos);

  // The console's echo of the job, within the sync delay, is not a readback.
  Installation::writeText(press + "/echo.CSV",
                          "0.0,1,2,3,4\r\nCYAN,10.0,20.0,0.0,40.0\r\n");
  std::this_thread::sleep_for(3500ms);
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml")) << logText();

  // The printer's corrected values, later, are.
  Installation::writeText(press + "/corrected.CSV",
                          "0.0,1,2,3,4\r\nCYAN,15.0,20.0,0.0,40.0\r\nBLACK,5.0,0.0,0.0,0.0\r\n");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
  const std::string inkKeys = Installation::readText(readback + "/inkkeys.xml");
  EXPECT_NE(inkKeys.find("0.150 0.200 0.000 0.400"), std::string::npos) << inkKeys;
  EXPECT_NE(inkKeys.find("Separation=\"CYAN\""), std::string::npos) << inkKeys;

  // The same file seen again is not taken twice.
  fs::remove(readback + "/inkkeys.xml");
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml")) << logText();
}

TEST_F(ClosedLoop, SynchronizeCommandReadsTheNewestPressFile) {
  startWithSyncDelay(0);
  // What the press folder holds at the first look was there before the run.
  Installation::writeText(press + "/old.CSV", "0.0,1,2,3,4\r\nCYAN,1.0,1.0,1.0,1.0\r\n");
  std::this_thread::sleep_for(1500ms);
  // A new console file is a readback of its own.
  Installation::writeText(press + "/new.CSV",
                          "0.0,1,2,3,4\r\nYELLOW,60.0,0.0,0.0,0.0\r\nBLACK,5.0,0.0,0.0,0.0\r\n");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
  EXPECT_NE(Installation::readText(readback + "/inkkeys.xml").find("0.600"), std::string::npos);
  fs::remove(readback + "/inkkeys.xml");

  // Solvane asks again: the newest press file is read once more.
  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
  EXPECT_NE(Installation::readText(readback + "/inkkeys.xml").find("0.600"), std::string::npos);
  // The command goes only after its ink-key file is written, a moment later.
  EXPECT_TRUE(waitFor([&] { return !fs::exists(commands + "/synchronize.xml"); }, 2s))
      << logText();
  EXPECT_TRUE(logHasCopyOf("_synchronize.xml"));
}

// A console file's name is one name in the press folder, whatever characters it holds.
TEST_F(ClosedLoop, APressFileNamedToClimbOutOfItsFolderReadsOnlyItself) {
  if (!platform::namesMayHoldBackslashes()) GTEST_SKIP() << "no name holds a '\\' here";
  const std::string outside = docs + "/press1/outside/victim.CSV";
  Installation::writeText(outside, "0.0,1,2,3,4\r\nMAGENTA,70.0,0.0,0.0,0.0\r\n");
  startWithSyncDelay(0);
  std::this_thread::sleep_for(1500ms);
  Installation::writeText(press + "/..\\outside\\victim.CSV",
                          "0.0,1,2,3,4\r\nYELLOW,60.0,0.0,0.0,0.0\r\nBLACK,5.0,0.0,0.0,0.0\r\n");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
  const std::string inkKeys = Installation::readText(readback + "/inkkeys.xml");
  EXPECT_NE(inkKeys.find("0.600"), std::string::npos) << inkKeys;
  EXPECT_EQ(inkKeys.find("0.700"), std::string::npos) << inkKeys;
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(Installation::readText(outside), "0.0,1,2,3,4\r\nMAGENTA,70.0,0.0,0.0,0.0\r\n");
}

TEST_F(ClosedLoop, BadJobsAreLoggedAndNothingCrashes) {
  startWithSyncDelay(3);
  struct Case {
    const char* content;
    const char* logLine;
  };
  const Case cases[] = {
      {"this is not xml", ") cannot load xml:"},
      {"", ") cannot read loop file:"},
  };
  for (const Case& c : cases) {
    Installation::writeText(preset + "/job.xml", c.content);
    EXPECT_TRUE(waitFor([&] { return !fs::exists(preset + "/job.xml"); }, 3s)) << c.content;
    EXPECT_TRUE(waitFor([&] { return logText().find(c.logLine) != std::string::npos; }, 2s))
        << c.logLine << "\n" << logText();
  }
  EXPECT_TRUE(logHasCopyOf("_job.xml"));
  // More press units than the job has: refused, not sent.
  Installation::writeText(preset + "/job.xml",
                          "<JDF DescriptiveName=\"One\"><InkZoneProfile Side=\"Front\">"
                          "<InkZoneProfile Separation=\"Cyan\" ZoneSettingsX=\"0.1\"/>"
                          "</InkZoneProfile></JDF>");
  EXPECT_TRUE(waitFor([&] { return logText().find(") diff no units:2 1") != std::string::npos; },
                      3s))
      << logText();
  // A press file the reader cannot interpret.
  std::this_thread::sleep_for(3100ms);
  Installation::writeText(press + "/garbage.CSV", "\x01\x02,,,\xff");
  std::this_thread::sleep_for(2000ms);
  EXPECT_TRUE(program->output().find("state: Running") != std::string::npos);
}

// Other console families, with the templates of the installation: the console's file
// (here the one Kestavo wrote, handed back later) returns the sent values to Solvane.
TEST_F(ClosedLoop, OtherConsoleFamiliesCloseTheLoopToo) {
  struct Case {
    const char* format;
    const char* consoleFile;
    const char* extension;
  };
  const Case cases[] = {
      {"KBA Sheetfed(*.col) v2", "sendtarnconnect.COL", "COL"},
      {"Komori (pq4)", "sendtarnconnect.pq4", "pq4"},
      {"Eltromat(*.eltromat)", "sendtarnconnect.eltromat", "eltromat"},
      {"Ryobi(*.ry4)", "sendtarnconnect.RY4", "RY4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    for (const auto& entry : fs::directory_iterator(press)) fs::remove_all(entry.path());
    fs::remove(readback + "/inkkeys.xml");
    startWithSyncDelay(1, c.format);
    Installation::writeText(preset + "/job.xml", kDemoJob);
    const std::string written = press + "/" + c.consoleFile;
    ASSERT_TRUE(waitFor([&] { return fs::exists(written); }, 6s)) << logText();
    EXPECT_TRUE(waitFor(
        [&] { return logText().find(") send job file to press") != std::string::npos; }, 2s))
        << logText();

    std::this_thread::sleep_for(1500ms);
    fs::copy_file(written, press + "/console." + c.extension);
    ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
    const std::string inkKeys = Installation::readText(readback + "/inkkeys.xml");
    EXPECT_NE(inkKeys.find("ZoneSettingsX=\"0.100 0.200 0.000 0.400 \""), std::string::npos)
        << inkKeys;

    program->askToQuit();
    EXPECT_EQ(program->waitForExit(), 0);
    program.reset();
    for (const auto& entry : fs::directory_iterator(installation.appData() + "/Log")) {
      fs::remove(entry.path());
    }
  }
}

}  // namespace
}  // namespace kestavo::tests
