/*
 * Tests for editing the floppy emulator's files: entry replacement on plain strings, the numbers
 * taken from card side-settings, and prepareDiskoraFiles run on real files in a temporary folder.
 * The fixture points the activity log at a file in that folder so a test can read back what was
 * logged. It passes a fault-injecting file system so that a write can be made to fail. Expected
 * texts are built from the data folder path, because each Kestavo entry contains it.
 */
#include "links/diskora_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "links/card_side_settings.h"
#include "platform/clock.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::links {
namespace {

// A script as the emulator keeps it: comments and entries of its own around ours.
constexpr const char* kScript =
    "; emulator script\r\n[floppy]=1,LOADDIR,C:\\old\\send;keep-1\r\n"
    "[floppy]=2,SAVEDIR_OW,C:\\old\\rcv;keep-2\r\n[floppy]=3,SAVEDIR_ADD,C:\\old\\rcv;keep-3\r\n";

// Holds all six keys that prepareDiskoraFiles sets, plus one it leaves alone. Without extra, the
// text is 211 characters long, which passes the 200-character minimum, so it is taken as
// undamaged.
std::string settingsText(const std::string& extra = "") {
  return "; emulator settings file, kept by the emulator between runs\r\n"
         "[current-config]=x;\r\n[current-floppydir]=x;\r\n[ip-emulator]=x;\r\n"
         "[current-script]=x;\r\n[connection-timeout]=x;\r\n[connection-retry]=x;\r\n"
         "[display]=large;\r\n" + extra;
}

// Reads in binary mode so that "\r\n" pairs come back exactly as written; a missing file gives an
// empty string.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the parent folders first so that master copies under "Log" can be written into a fresh
// temporary folder. Binary mode keeps the line endings as they are.
void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(SetDiskoraEntry, ReplacesTheValueUpToTheNextSemicolonIgnoringCase) {
  struct Case {
    std::string text, key, value, expected;
    bool found;
  };
  // Covers a key matched in other letter case with the stored capitals kept, an empty value, a
  // value with no closing ";" that gains one, and a missing key that leaves the text unchanged.
  const Case cases[] = {
      {"a[FLOPPY]=1,LOADDIR,old;rest", "[floppy]=1,LOADDIR,", "new", "a[FLOPPY]=1,LOADDIR,new;rest",
       true},
      {"[ip-emulator]=;[x]=1;", "[ip-emulator]=", "10.0.0.5", "[ip-emulator]=10.0.0.5;[x]=1;", true},
      {"[ip-emulator]=old", "[ip-emulator]=", "new", "[ip-emulator]=new;", true},
      {"[other]=1;", "[ip-emulator]=", "new", "[other]=1;", false},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(setDiskoraEntry(text, c.key, c.value), c.found) << c.text;
    EXPECT_EQ(text, c.expected);
  }
}

TEST(DiskoraSettingValues, TakeTimeOutAndRetryFromTheCardSideSettings) {
  const DiskoraSettingValues values = diskoraSettingValues(
      "10.1.1.9", "RECEIVE TIMEOUT CARD=12$;\r\nNO TRYINGS=3$;");
  EXPECT_EQ(values.emulatorAddress, "10.1.1.9");
  EXPECT_EQ(values.connectionTimeout, 12);
  EXPECT_EQ(values.connectionRetry, 3);
  const DiskoraSettingValues none = diskoraSettingValues("", "");
  EXPECT_EQ(none.connectionTimeout, 0);
  EXPECT_EQ(none.connectionRetry, 0);
}

// configcard.cfg lies in the temporary folder, one level above the "Kestavo" folder passed in. The
// value " 7 " keeps its blanks because cardSideSettingValue does not trim.
TEST(CardSideSettings, ReadsTheFileBesideTheGivenFolder) {
  platform::TempFolderForTests folder;
  writeText(folder / "configcard.cfg", "NO TRYINGS=3$;RECEIVE TIMEOUT CARD= 7 $;");
  std::filesystem::create_directories(folder / "Kestavo");
  const std::string text = readCardSideSettings(platform::realFileSystem(), folder / "Kestavo");
  EXPECT_EQ(cardSideSettingValue(text, "NO TRYINGS="), "3");
  EXPECT_EQ(cardSideSettingValue(text, "RECEIVE TIMEOUT CARD="), " 7 ");
  EXPECT_EQ(cardSideSettingValue(text, "MISSING="), "");
  EXPECT_EQ(readCardSideSettings(platform::realFileSystem(), folder / "nowhere/deeper"), "");
}

class PrepareDiskoraFilesTest : public ::testing::Test {
 protected:
  std::string data() const { return folder_.path(); }
  std::string script() const { return folder_ / "Diskora/diskora.txt"; }
  std::string settings() const { return folder_ / "Diskora/diskora.ini"; }
  // The default values put 4 and 3 into connection-timeout and connection-retry, the numbers the
  // expected texts check.
  void prepare(const DiskoraSettingValues& values = {"192.168.7.7", 4, 3}) {
    prepareDiskoraFiles(files_, log_, data(), values);
  }
  std::string logText() { return readText(folder_ / "kestavo.log"); }

  void SetUp() override {
    log_.setEnabled(true);
    log_.setLogFile(folder_ / "kestavo.log");
  }

  platform::TempFolderForTests folder_;
  platform::ManualClock clock_;
  platform::FaultInjectingFileSystem files_;
  log::ActivityLog log_{clock_};
};

TEST_F(PrepareDiskoraFilesTest, SetsKestavosEntriesAndKeepsTheRest) {
  writeText(script(), kScript);
  writeText(settings(), settingsText());
  prepare();
  const std::string d = data();
  EXPECT_EQ(readText(script()),
            "; emulator script\r\n[floppy]=1,LOADDIR," + d + "\\send;keep-1\r\n"
            "[floppy]=2,SAVEDIR_OW," + d + "\\rcv;keep-2\r\n[floppy]=3,SAVEDIR_ADD," + d +
            "\\rcv;keep-3\r\n");
  EXPECT_EQ(readText(settings()),
            "; emulator settings file, kept by the emulator between runs\r\n"
            "[current-config]=" + d + "\\Diskora\\std.cfg;\r\n[current-floppydir]=" + d +
            "\\send;\r\n[ip-emulator]=192.168.7.7;\r\n[current-script]=" + d +
            "\\Diskora\\diskora.txt;\r\n[connection-timeout]=4;\r\n[connection-retry]=3;\r\n"
            "[display]=large;\r\n");
}

// This script has no lowercase "[floppy]=". It passes as undamaged only because the marker search
// ignores case and it is longer than 60 characters.
TEST_F(PrepareDiskoraFilesTest, ALoadEntryInCapitalsGetsItsValueAndKeepsWhatFollows) {
  writeText(script(), "; emulator script, long enough to be taken as it is\r\n"
                      "[FLOPPY]=1,LOADDIR,C:\\OLD;after the value\r\n");
  writeText(settings(), settingsText());
  prepare();
  EXPECT_NE(readText(script()).find("[FLOPPY]=1,LOADDIR," + data() + "\\send;after the value\r\n"),
            std::string::npos);
}

// The script fails on length alone, 21 characters against 60, even though it holds the marker.
// Both master copies carry a trace so the test can see that they replaced the damaged files.
TEST_F(PrepareDiskoraFilesTest, DamagedFilesAreReplacedByTheirMasterCopies) {
  // 150 characters with the marker: too short to be whole.
  std::string shortSettings = "[current-config]=x;";
  shortSettings.resize(150, '.');
  writeText(settings(), shortSettings);
  writeText(script(), "[floppy]=1,LOADDIR,x;");  // shorter than a script can be
  writeText(folder_ / "Log/diskora.ini", settingsText("[from-master]=1;\r\n"));
  writeText(folder_ / "Log/diskora.txt", std::string(kScript) + "; master\r\n");
  prepare();
  EXPECT_NE(readText(settings()).find("[from-master]=1;"), std::string::npos);
  EXPECT_EQ(readText(settings()).find("...."), std::string::npos);
  EXPECT_NE(readText(settings()).find("[connection-retry]=3;"), std::string::npos);
  EXPECT_NE(readText(script()).find("; master"), std::string::npos);
  EXPECT_NE(readText(script()).find("[floppy]=2,SAVEDIR_OW," + data() + "\\rcv;"),
            std::string::npos);
}

// Only the "Diskora" folder exists, so both reads find no file, and the master copies supply the
// texts that are then rewritten.
TEST_F(PrepareDiskoraFilesTest, MissingFilesComeFromTheMasterCopies) {
  writeText(folder_ / "Log/diskora.ini", settingsText());
  writeText(folder_ / "Log/diskora.txt", kScript);
  std::filesystem::create_directories(folder_ / "Diskora");
  prepare();
  EXPECT_NE(readText(settings()).find("[ip-emulator]=192.168.7.7;"), std::string::npos);
  EXPECT_NE(readText(script()).find("[floppy]=3,SAVEDIR_ADD," + data() + "\\rcv;"),
            std::string::npos);
}

// There is no settings file and there are no master copies. The settings file stays absent, while
// the short script is kept and still gets its load entry. Its two other keys are missing and are
// only logged.
TEST_F(PrepareDiskoraFilesTest, NothingToRepairFromIsLoggedAndLosesNothing) {
  const std::string damaged = "[floppy]=1,LOADDIR,x;";
  writeText(script(), damaged);
  std::filesystem::create_directories(folder_ / "Diskora");
  prepare();
  EXPECT_FALSE(std::filesystem::exists(settings()));
  EXPECT_NE(logText().find("diskora file missing, no master copy:"), std::string::npos);
  EXPECT_NE(logText().find("diskora file looks damaged, no master copy:"), std::string::npos);
  // The emulator's own text stays, with Kestavo's entry set.
  EXPECT_EQ(readText(script()), "[floppy]=1,LOADDIR," + data() + "\\send;");
}

// Writes to diskora.ini are made to fail. Its old text must remain, and the failure must be logged
// together with the file system's error.
TEST_F(PrepareDiskoraFilesTest, AFailedWriteKeepsTheOldFileAndIsLogged) {
  writeText(script(), kScript);
  writeText(settings(), settingsText());
  files_.failWritesTo("*/diskora.ini");
  prepare();
  EXPECT_EQ(readText(settings()), settingsText());
  EXPECT_NE(logText().find("diskora file not written:"), std::string::npos);
}

}  // namespace
}  // namespace kestavo::links
