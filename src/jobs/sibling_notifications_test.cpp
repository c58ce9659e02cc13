/*
 * Checks the exact command file text and its full replacement on a second write. Other tests cover
 * a job name with markup characters read back intact, a missing folder left untouched, and the
 * Perretta writer ordering. A parameterised suite covers how markAppVersion treats older and
 * current markers. A manual clock fixes the stamp, and each test works in its own temporary
 * folder.
 */
#include "jobs/sibling_notifications.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"
#include "xml/xml_node.h"

namespace kestavo::jobs {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// 31 January 2024, 07:05:03 UTC; local time one hour ahead.
std::chrono::system_clock::time_point fixedTime() {
  // A UTC time point, so with the fixture's 60-minute offset the local stamp reads 08:05:03.
  return platform::utcTimePoint(2024, 1, 31, 7, 5, 3);
}

// The expected file is the declaration with its blank, then the printed document with its CRLF
// line breaks and tab indents. Attribute values are pasted in unescaped, so this suits only names
// without markup.
std::string commandText(const std::string& time, const std::string& name,
                        const std::string& action) {
  return "<?xml version='1.0' encoding='utf-8'?> \r\n"
         "<JMF SenderID=\"Tolvik Management System\" Version=\"1.3\" "
         "xmlns=\"http://www.CIP4.org/JDFSchema_1_1\" "
         "xmlns:olvar=\"http://www.olvar.com/schema/olvar\" >\r\n"
         "\t<Command ID=\"cmd.1\" Type=\"Resource\" Time=\"" + time + "\" >\r\n"
         "\t\t<olvar:command Job_Name=\"" + name + "\" Job_Action=\"" + action + "\" />\r\n"
         "\t</Command>\r\n"
         "</JMF>";
}

class ScreenControlTest : public ::testing::Test {
 protected:
  // The second argument is the offset ahead of UTC that the local time carries.
  ScreenControlTest() : clock_(fixedTime(), 60min) {}

  std::string commandFile() const { return folder_ / "transferSolvane.xml"; }
  // A missing file reads as "<missing>", which no expected text equals, so its absence shows up as
  // a mismatch.
  std::string written() const { return platform::readFile(commandFile()).value_or("<missing>"); }

  platform::TempFolderForTests folder_;
  platform::ManualClock clock_;
};

TEST_F(ScreenControlTest, CommandFileIsTheDeclarationAndThePrintedDocument) {
  notifyScreenControl(folder_.path(), "Job_4711.col", "Transfer", clock_);
  EXPECT_EQ(written(), commandText("2024-01-31T08:05:03GMT", "Job_4711.col", "Transfer"));
}

// The longer first text must leave no tail behind the shorter second one, and the stamp moves on
// by the 2 s advanced.
TEST_F(ScreenControlTest, SecondNotificationReplacesTheFirstCompletely) {
  notifyScreenControl(folder_.path(), "A rather long job name.col", "Transfer", clock_);
  clock_.advance(2s);
  notifyScreenControl(folder_.path(), "transfer", "Synchronize", clock_);
  EXPECT_EQ(written(), commandText("2024-01-31T08:05:05GMT", "transfer", "Synchronize"));
}

// Parsing the file back and reading the attribute shows that the quotes, ampersand and angle
// brackets were encoded and did not break the attribute.
TEST_F(ScreenControlTest, JobNameWithMarkupCharactersStaysOneAttribute) {
  const std::string name = "Q\"uote & <Co> 'x'";
  notifyScreenControl(folder_.path(), name, "Transfer", clock_);

  const std::string text = written();
  xml::XmlNode root;
  xml::XmlParseOptions options;
  ASSERT_TRUE(root.load(text, options).has_value()) << text;
  const xml::XmlNode* command = root.findDescendant("olvar:command");
  ASSERT_NE(command, nullptr) << text;
  EXPECT_EQ(command->attributeValue("Job_Name"), name);
  EXPECT_EQ(command->attributeValue("Job_Action"), "Transfer");
}

TEST_F(ScreenControlTest, MissingFolderWritesNothing) {
  const std::string missing = folder_ / "no-such-folder";
  notifyScreenControl(missing, "Job", "Transfer", clock_);
  // The folder is not created, and nothing lands in its parent either.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_TRUE(fs::is_empty(folder_.path()));
}

TEST_F(ScreenControlTest, PerrettaCommandNamesTheFileTheWriterWrote) {
  int writes = 0;
  notifyScreenControlPerretta(
      folder_.path(), [&] { ++writes; return std::string("Job 12.fs2200"); }, clock_);
  // The writer runs exactly once, and its answered name becomes Job_Name with the default action
  // Synchronize.
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(written(), commandText("2024-01-31T08:05:03GMT", "Job 12.fs2200", "Synchronize"));
}

TEST_F(ScreenControlTest, PerrettaWriterFailureLeavesNoCommand) {
  notifyScreenControlPerretta(folder_.path(), [] { return std::string(); }, clock_);
  EXPECT_FALSE(fs::exists(commandFile()));
}

// One folder state before markAppVersion and the expected state after it, compared as maps so
// listing order does not matter.
struct MarkerCase {
  const char* title;
  std::map<std::string, std::string> before;  // name -> content
  std::map<std::string, std::string> after;
};

class AppVersionMarkerTest : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(AppVersionMarkerTest, OlderMarkerGivesWayToTheCurrentOne) {
  const MarkerCase& c = GetParam();
  platform::TempFolderForTests folder;
  for (const auto& [name, content] : c.before) std::ofstream(folder / name) << content;

  markAppVersion(folder.path());

  std::map<std::string, std::string> after;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    // Contents are read back too, so a kept marker's text shows it was not recreated.
    after[name] = platform::readFile(entry.path().string()).value_or("<unreadable>");
  }
  EXPECT_EQ(after, c.after) << c.title;
}

// In the last case the differently cased current marker stands for the current one, so
// AppVersion_1.txt is deleted and no second marker appears.
INSTANTIATE_TEST_SUITE_P(
    Markers, AppVersionMarkerTest,
    ::testing::Values(
        MarkerCase{"first start", {}, {{"AppVersion_8.08.49.txt", ""}}},
        MarkerCase{"older marker replaced",
                   {{"AppVersion_8.07.12.txt", ""}, {"Kestavo.cfg", "cfg"}},
                   {{"AppVersion_8.08.49.txt", ""}, {"Kestavo.cfg", "cfg"}}},
        MarkerCase{"current marker kept as it is",
                   {{"AppVersion_8.08.49.txt", "kept"}},
                   {{"AppVersion_8.08.49.txt", "kept"}}},
        MarkerCase{"only the first older marker goes",
                   {{"AppVersion_7.txt", ""}, {"AppVersion_8.txt", ""}},
                   {{"AppVersion_8.txt", ""}, {"AppVersion_8.08.49.txt", ""}}},
        MarkerCase{"current marker in other letter case counts",
                   {{"appversion_8.08.49.TXT", "x"}, {"AppVersion_1.txt", ""}},
                   {{"appversion_8.08.49.TXT", "x"}}}),
    [](const ::testing::TestParamInfo<MarkerCase>& param) {
      std::string name;
      // Titles become test names, with each character that is not a letter or digit turned into an
      // underscore.
      for (const char* p = param.param.title; *p; ++p) name += std::isalnum(*p) ? *p : '_';
      return name;
    });

// With no data folder there is nothing to delete and no marker is created, so no folder appears.
TEST(AppVersionMarker, MissingDataFolderIsLeftAlone) {
  platform::TempFolderForTests folder;
  markAppVersion(folder / "missing");
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

}  // namespace
}  // namespace kestavo::jobs
