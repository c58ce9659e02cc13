/*
 * Tests the language table. With no language files the built-in texts answer. A matching XML file
 * in the data folder's Language folder overrides those texts key by key. Each test gets a fresh
 * temporary data folder from the fixture, writes files with addFile, calls load and reads texts
 * back with languageText. Which element names the file's language depends on the LanguageLoad
 * stage, and that name is matched without regard to case.
 */
#include "log/language_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::log {
namespace {

namespace fs = std::filesystem;


class LanguageTableTest : public ::testing::Test {
 protected:
  void addFile(const std::string& name, const std::string& content) {
    // The result is not checked, so a second addFile in one test goes on whatever this returns for
    // a folder that already exists.
    platform::makeDirectory(appData_.path() + "/Language");
    ASSERT_TRUE(platform::writeFile(appData_.path() + "/Language/" + name, content));
  }

  bool load(const std::string& language, LanguageLoad when = LanguageLoad::kStartUp) {
    return table_.loadLanguage(appData_.path(), language, when);
  }

  platform::TempFolderForTests appData_;
  LanguageTable table_;
};

TEST_F(LanguageTableTest, WithoutLanguageFilesBuiltInTextsAnswer) {
  // No Language folder exists yet, so no file is found and the load reports false.
  EXPECT_FALSE(load("English"));
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"BT_QUIT", "Quit"},
      {"MSG_2", "Select a directory:"},
      {"msg_16", "Unknown press format!"},
      {"MSG_l9", "This application is already active!"},
      {"MSG_p1", "No COM port available"},
      {"MSG_p16", "Error by reading from and/or writing to serial port"},
      {"MSG_p38", "Not supported"},
      {"NO_SUCH_KEY", ""},
  };
  // Built-in keys are found regardless of case ("msg_16"), and an unknown key gives an empty text.
  for (const Case& c : cases) EXPECT_EQ(table_.languageText(c.key), c.text) << c.key;
}

TEST_F(LanguageTableTest, FileTextsAreDecodedAfterPrinting) {
  addFile("english.xml",
          "<?xml version='1.0'?>\r\n<lang><sclang name=\"English\"/>"
          "<captions><MSG_16>A &amp;lt; B</MSG_16>"
          "<BT_QUIT>say &quot;bye&quot; &amp; go</BT_QUIT></captions></lang>");
  ASSERT_TRUE(load("English"));
  // The parser turns "&amp;lt;" into "&lt;", and the table decodes that once more, so the text
  // ends as "<".
  EXPECT_EQ(table_.languageText("MSG_16"), "A < B");
  EXPECT_EQ(table_.languageText("BT_QUIT"), "say \"bye\" & go");
}

TEST_F(LanguageTableTest, KeysTheFileLacksOrLeavesEmptyFallBackToBuiltIn) {
  addFile("german.xml",
          "<lang><sclang name='German'/><BT_OK></BT_OK><BT_QUIT>Beenden</BT_QUIT></lang>");
  ASSERT_TRUE(load("GERMAN"));
  EXPECT_EQ(table_.languageText("BT_QUIT"), "Beenden");
  EXPECT_EQ(table_.languageText("BT_OK"), "Ok");
  EXPECT_EQ(table_.languageText("MSG_3"), "No template file!");
  // File keys are exact; only the built-in table ignores case.
  EXPECT_EQ(table_.languageText("bt_quit"), "Quit");
}

TEST_F(LanguageTableTest, LastMatchingFileInListingOrderWins) {
  addFile("a_german.xml", "<lang><sclang name=' german '/><BT_QUIT>Erste</BT_QUIT></lang>");
  // The upper-case extension still counts as a language file: the expected text comes from this
  // one.
  addFile("B_German.XML", "<lang><sclang name='GERMAN'/><BT_QUIT>Zweite</BT_QUIT></lang>");
  addFile("c_french.xml", "<lang><sclang name='French'/><BT_QUIT>Quitter</BT_QUIT></lang>");
  ASSERT_TRUE(load("German"));
  EXPECT_EQ(table_.languageText("BT_QUIT"), "Zweite");
}

TEST_F(LanguageTableTest, EachLoadReadsItsOwnDeclaringElement) {
  addFile("german.xml",
          "<lang><ksvclang name='German'/><sclang name='Deutsch'/>"
          "<BT_QUIT>Beenden</BT_QUIT></lang>");
  // The start-up load reads sclang, whose "Deutsch" does not match. The main-window load reads
  // ksvclang instead.
  EXPECT_FALSE(load("German", LanguageLoad::kStartUp));
  EXPECT_EQ(table_.languageText("BT_QUIT"), "Quit");
  EXPECT_TRUE(load("German", LanguageLoad::kMainWindow));
  EXPECT_EQ(table_.languageText("BT_QUIT"), "Beenden");
}

TEST_F(LanguageTableTest, UnusableFilesAreSkippedAndTheTableKeepsWhatItHad) {
  addFile("german.xml", "<lang><sclang name='German'/><BT_QUIT>Beenden</BT_QUIT></lang>");
  ASSERT_TRUE(load("German"));
  // A mismatched end tag, an empty file and a well-formed file without the .xml extension are all
  // passed over. No French file is found, and the earlier German texts remain.
  addFile("broken.xml", "<lang><sclang name='French'/><BT_QUIT>Quitter</b></lang>");
  addFile("empty.xml", "");
  addFile("notes.txt", "<lang><sclang name='French'/><BT_QUIT>Quitter</BT_QUIT></lang>");
  EXPECT_FALSE(load("French"));
  EXPECT_EQ(table_.languageText("BT_QUIT"), "Beenden");
}

}  // namespace
}  // namespace kestavo::log
