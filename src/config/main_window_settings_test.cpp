/*
 * Tests pressFolderBase over a table of paths, then tests readMainWindowSettings against a
 * Kestavo.cfg written under a temporary "Site/Kestavo" folder, so the default press folders land
 * in "Site". The fixture wraps each written body in a table element and checks the created folders
 * by name under Site.
 */
#include "config/main_window_settings.h"

#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "config/press_format_facts_for_tests.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::config {
namespace {

// One pressFolderBase case: the data path and the base expected from it, separator included.
struct BaseCase {
  const char* appDataPath;
  const char* base;
};

// Prints only the data path, so a failing parameterised case names its input.
std::ostream& operator<<(std::ostream& out, const BaseCase& c) { return out << c.appDataPath; }

// The last case has no "kestavo", so its base has no trailing separator and folder names would be
// appended directly to "data".
const BaseCase kBaseCases[] = {
    {"/Docs/Olvar/Site/Kestavo", "/docs/olvar/site/"},
    {"C:\\Docs\\Olvar\\Site\\Kestavo", "c:\\docs\\olvar\\site\\"},
    // The installation's own name keeps the word; only the data folder's name goes.
    {"/Docs/Olvar/Kestavo/Kestavo", "/docs/olvar/kestavo/"},
    {"/Docs/Olvar/Site/Data", "/docs/olvar/site/data"},
};

class PressFolderBaseTest : public testing::TestWithParam<BaseCase> {};

TEST_P(PressFolderBaseTest, LowerCasesAndDropsTheDataFolderName) {
  EXPECT_EQ(pressFolderBase(GetParam().appDataPath), GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(Cases, PressFolderBaseTest, testing::ValuesIn(kBaseCases));

class MainWindowSettingsTest : public testing::Test {
 protected:
  // SetUp creates the data folder so that writeSettings can write into it; the press folders are
  // left to the code under test.
  void SetUp() override { std::filesystem::create_directories(appData_); }

  void writeSettings(const std::string& body) {
    ASSERT_TRUE(platform::writeFile(appData_ + "/Kestavo.cfg",
                                    "<table>\r\n" + body + "\r\n</table>"));
  }
  bool siteHas(const char* folder) const {
    return std::filesystem::is_directory(folder_ / (std::string("Site/") + folder));
  }

  PressFormatFactsForTests formats_;
  platform::TempFolderForTests folder_;
  // This member is declared after folder_, so folder_ already exists when this path is built from
  // it.
  std::string appData_ = folder_ / "Site/Kestavo";
};

TEST_F(MainWindowSettingsTest, MissingFileGivesTheWindowDefaultsAndCreatesThePressFolders) {
  // No Kestavo.cfg is written, so every field comes from the struct's defaults.
  const MainWindowSettings settings = readMainWindowSettings(appData_, formats_);

  EXPECT_EQ(settings.LOG_ENABLED, "OFF");
  EXPECT_EQ(settings.PRESS_FORMAT, "Hamada");
  EXPECT_EQ(settings.USE_2_CARDS, "OFF");
  EXPECT_EQ(settings.HOST_ADDRESS, kDefaultFtpServer);
  EXPECT_EQ(settings.HOST_PORT, 21);
  EXPECT_EQ(settings.MACHINE_NO, 5);
  EXPECT_EQ(settings.SERIAL_PORT, "COM1");
  EXPECT_EQ(settings.SERIAL_DATABITS, 8);
  // autostart stays -1 because there is no AUTOSTART tag at all.
  EXPECT_EQ(settings.autostart, -1);
  EXPECT_DOUBLE_EQ(settings.DUCTOR_FACTORMM, 1.0);
  EXPECT_EQ(settings.LANG, "English");

  const std::string base = pressFolderBase(appData_);
  EXPECT_EQ(settings.PATH_INPUTPRESSDIR, base + "DATA_PRESS_CONSOLE");
  EXPECT_EQ(settings.PATH_INPUTPRESSPRESETDIR, base + "DATA_PRESS_CONSOLE_PRESET");
  EXPECT_TRUE(siteHas("DATA_PRESS_CONSOLE"));
  EXPECT_TRUE(siteHas("DATA_PRESS_CONSOLE_PRESET"));

  // A second start finds the folders there already.
  EXPECT_EQ(readMainWindowSettings(appData_, formats_).PATH_INPUTPRESSDIR,
            settings.PATH_INPUTPRESSDIR);
}

TEST_F(MainWindowSettingsTest, MullerMartiniGetsTheRegulationFolder) {
  writeSettings("\t<PRESS_FORMAT>m\xC3\xBCller martini</PRESS_FORMAT>");
  const MainWindowSettings settings = readMainWindowSettings(appData_, formats_);
  EXPECT_EQ(settings.PATH_INPUTPRESSDIR,
            pressFolderBase(appData_) + "DATA_PRESS_CONSOLE_REGULATION");
  EXPECT_TRUE(siteHas("DATA_PRESS_CONSOLE_REGULATION"));
  // Only the regulation folder is created, not the plain one, because PRESS_FORMAT is read before
  // the default folder is chosen.
  EXPECT_FALSE(siteHas("DATA_PRESS_CONSOLE"));
}

TEST_F(MainWindowSettingsTest, FileValuesReplaceTheDefaultsAndNamedFoldersAreNotCreated) {
  // These values show how the accessors treat their input: "12x" reaches 12 through atoiC, " SM52
  // " stays untrimmed, and the named folders are taken as given.
  writeSettings(
      "\t<LOG_ENABLED>on</LOG_ENABLED>\r\n"
      "\t<PATH_INPUTPRESSDIR>" + (folder_ / "in") + "</PATH_INPUTPRESSDIR>\r\n"
      "\t<PATH_INPUTPRESSPRESETDIR>" + (folder_ / "preset") + "</PATH_INPUTPRESSPRESETDIR>\r\n"
      "\t<HOST_ADDRESS>10.1.1.1</HOST_ADDRESS>\r\n"
      "\t<HOST_USER_PASSWORD>pw</HOST_USER_PASSWORD>\r\n"
      "\t<HOST_PORT>12x</HOST_PORT>\r\n"
      "\t<MACHINE_TYPE> SM52 </MACHINE_TYPE>\r\n"
      "\t<SERIAL_BAUDRATE>4800</SERIAL_BAUDRATE>\r\n"
      "\t<AUTOSTART>1</AUTOSTART>\r\n"
      "\t<DUCTOR_FACTORMM>0.75</DUCTOR_FACTORMM>\r\n"
      "\t<LANG>Deutsch</LANG>");
  const MainWindowSettings settings = readMainWindowSettings(appData_, formats_);

  EXPECT_EQ(settings.LOG_ENABLED, "on");
  EXPECT_EQ(settings.PATH_INPUTPRESSDIR, folder_ / "in");
  EXPECT_EQ(settings.PATH_INPUTPRESSPRESETDIR, folder_ / "preset");
  // The named folders are not created, because makeDirectory runs only when a path was left empty.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "in"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "preset"));
  EXPECT_EQ(settings.HOST_ADDRESS, "10.1.1.1");
  EXPECT_EQ(settings.HOST_USER_PASSWORD, "pw");
  EXPECT_EQ(settings.HOST_PORT, 12);
  EXPECT_EQ(settings.MACHINE_TYPE, " SM52 ");
  EXPECT_EQ(settings.SERIAL_BAUDRATE, 4800);
  EXPECT_EQ(settings.autostart, 1);
  EXPECT_DOUBLE_EQ(settings.DUCTOR_FACTORMM, 0.75);
  EXPECT_EQ(settings.LANG, "Deutsch");
}

TEST_F(MainWindowSettingsTest, AutostartOtherThanOneIsZero) {
  // The " 1" value shows that the tag value is compared untrimmed.
  for (const char* value : {"0", "2", "ON", " 1"}) {
    writeSettings(std::string("\t<AUTOSTART>") + value + "</AUTOSTART>");
    EXPECT_EQ(readMainWindowSettings(appData_, formats_).autostart, 0) << value;
  }
}

TEST_F(MainWindowSettingsTest, MissingParentFolderIsNoFailure) {
  const MainWindowSettings settings =
      readMainWindowSettings(folder_ / "absent/deeper/Kestavo", formats_);
  EXPECT_EQ(settings.PRESS_FORMAT, "Hamada");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "absent"));
}

}  // namespace
}  // namespace kestavo::config
