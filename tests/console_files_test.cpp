// Consoles that answer through files with the installed program: each send leaves the
// console's job file (and whatever travels with it), and each way the console answers -
// rewriting its one file, answering a trigger file, storing its file for a synchronize
// command - brings its values back to Solvane.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ConsoleFiles : public RunningInstallation {
 protected:
  int sends() { return static_cast<int>(occurrences(logText(), ") send job file to press")); }
  bool inkKeysHold(const std::string& part) {
    return Installation::readText(readback + "/inkkeys.xml").find(part) != std::string::npos;
  }
  std::string inkKeys() { return Installation::readText(readback + "/inkkeys.xml"); }
  // The first file of `folder` whose name ends in `extension`, or empty text.
  static std::string fileEndingIn(const std::string& folder, const std::string& extension) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().ends_with(extension)) return entry.path().string();
    }
    return {};
  }
};

// A unit record file of two units of four keys: Cyan in front and Black, whose keys
// are given as the console's bytes.
std::string recordFile(const std::string& cyanKeys) {
  std::string bytes = "PERRETTA";
  bytes.resize(64, '\0');
  bytes[48] = 2;
  bytes[49] = 4;
  for (const std::string& colour : {std::string("Cyan"), std::string("Black")}) {
    std::string record(29, '\0');
    record[1] = '0';
    record[2] = colour == "Cyan" ? '2' : '1';
    record.replace(3, colour.size(), colour);
    record[27] = 30;
    bytes += record + (colour == "Cyan" ? cyanKeys : std::string(4, '\5'));
  }
  return bytes;
}

TEST_F(ConsoleFiles, PerrettaConsoleRewritesItsFileAndIsAskedForItThroughScreenControl) {
  const std::string consolePreset = docs + "/press1/consolepreset";
  const std::string scanFolder = docs + "/press1/xmldensity/TMP";
  fs::create_directories(consolePreset);
  fs::create_directories(scanFolder);
  startProgram({{"PRESS_FORMAT", "Perretta(*.fs2200)"},
                {"COL_GRO_STATIC_NAME", "1"},
                {"SYNC_DELAY", "2"},
                {"PATH_INPUTPRESSPRESETDIR", consolePreset}});
  const std::string consoleFile = press + "/transfer.fs2200";

  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return sends() == 1; }, 5s)) << logText();
  ASSERT_TRUE(fs::exists(consoleFile));

  // The console takes the job and rewrites its file: that is no readback.
  std::this_thread::sleep_for(300ms);
  Installation::writeText(consoleFile, recordFile(std::string(4, '\5')));
  ASSERT_TRUE(waitFor([&] { return occurrences(logText(), "perretta file changed") == 1; }, 4s))
      << logText();
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(fs::exists(readback + "/inkkeys.xml")) << logText();

  // The operator's own correction at the console is.
  Installation::writeText(consoleFile, recordFile("\x2e\x2e\x05\x5f"));
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
  EXPECT_TRUE(inkKeysHold("Separation=\"Cyan\" ZoneSettingsX=\"0.499 0.499 0.080 1.000 \""))
      << inkKeys();

  // A scan asks the console for its values: the file of the last job, and the command
  // naming it. (A scan already there when a save ends is handed over by that save, so
  // it comes once the save is done.)
  std::this_thread::sleep_for(1500ms);
  Installation::writeText(scanFolder + "/scan.xml", "<scan/>");
  const std::string command = consolePreset + "/transferSolvane.xml";
  ASSERT_TRUE(waitFor([&] { return fs::exists(command); }, 4s)) << logText();
  const std::string text = Installation::readText(command);
  EXPECT_NE(text.find("Job_Name=\"transfer\" Job_Action=\"Synchronize\""), std::string::npos)
      << text;
  EXPECT_EQ(logText().find("not available"), std::string::npos) << logText();
}

std::string epgConsoleFile() {
  return "[Job]\r\nName=console\r\n[Unit1]\r\nSide=front\r\nColour=Cyan\r\nDuctor=35\r\n"
         "Keys=15.0,20.0,0.0,40.0,\r\n[Unit2]\r\nSide=front\r\nColour=Black\r\nDuctor=20\r\n"
         "Keys=5.0,0.0,0.0,0.0,\r\n";
}

TEST_F(ConsoleFiles, EpgConsoleGetsItsTriggerFilesAndAnswersWithItsFile) {
  startProgram({{"PRESS_FORMAT", "Epg(*.epg)"}, {"SYNC_DELAY", "2"}});
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return fs::exists(press + "/Trig_n.epg"); }, 8s)) << logText();
  const std::string jobFile = fileEndingIn(press, ".EPG");
  ASSERT_FALSE(jobFile.empty());
  EXPECT_EQ(Installation::readText(press + "/Trig_n.epg"), fs::path(jobFile).filename().string());
  EXPECT_NE(Installation::readText(jobFile).find("Colour=Cyan"), std::string::npos);

  std::this_thread::sleep_for(2500ms);
  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] { return fs::exists(press + "/Trig_c"); }, 4s)) << logText();
  EXPECT_EQ(Installation::readText(press + "/Trig_c"), "transfer.epg");
  EXPECT_TRUE(waitFor([&] { return !fs::exists(commands + "/synchronize.xml"); }, 2s));

  // The console answers with its file.
  Installation::writeText(press + "/transfer.epg", epgConsoleFile());
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 4s)) << logText();
  EXPECT_TRUE(inkKeysHold("Separation=\"Cyan\" ZoneSettingsX=\"0.150 0.200 0.000 0.400 \""))
      << inkKeys();
}

TEST_F(ConsoleFiles, GmiConsoleFileStoredForASynchronizeIsReadAndRemoved) {
  startProgram({{"PRESS_FORMAT", "GMI (*.xml)"}});
  Installation::writeText(preset + "/job.xml", kDemoJob);
  ASSERT_TRUE(waitFor([&] { return !fileEndingIn(press, ".xml").empty(); }, 5s)) << logText();
  const std::string jobFile = Installation::readText(fileEndingIn(press, ".xml"));
  EXPECT_NE(jobFile.find("<Console Maker=\"GMI\""), std::string::npos) << jobFile;
  EXPECT_NE(jobFile.find("Color=\"Cyan\""), std::string::npos) << jobFile;

  fs::create_directories(press + "/store");
  const std::string stored = press + "/store/answer.xml";
  Installation::writeText(
      stored,
      "<?xml version=\"1.0\"?><GMIJob Version=\"1.0\">"
      "<InkUnit Number=\"1\" Side=\"front\" Color=\"Cyan\" Ductor=\"35\" Keys=\"12.0 20.0 0.0 40.0\"/>"
      "<InkUnit Number=\"2\" Side=\"front\" Color=\"Black\" Ductor=\"20\" Keys=\"0 0 0 0\"/>"
      "</GMIJob>");
  Installation::writeText(commands + "/synchronize.xml", "<synchronize/>");
  ASSERT_TRUE(waitFor([&] { return fs::exists(readback + "/inkkeys.xml"); }, 6s)) << logText();
  EXPECT_TRUE(inkKeysHold("Separation=\"Cyan\" ZoneSettingsX=\"0.120 0.200 0.000 0.400 \""))
      << inkKeys();
  EXPECT_TRUE(waitFor([&] { return !fs::exists(stored); }, 2s));
  EXPECT_TRUE(waitFor([&] { return !fs::exists(commands + "/synchronize.xml"); }, 2s));
}

}  // namespace
}  // namespace kestavo::tests
