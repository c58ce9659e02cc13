/*
 * Tests the ink-key document byte for byte and by structure, the helpers it is built from, and
 * InkKeyWriter. The writer runs against real temporary folders, a file system that injects
 * failures and a manual clock. documentHead and kDocumentTail fix the unchanging text around the
 * side partitions, while partitionSummary reduces a parsed document to one line per side so layout
 * cases stay short. The fixture's writers share state_, configuration_ and clock_ by reference, so
 * a test can change them after construction and the next write sees the change.
 */
#include "jobs/inkkey_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "jobs/test_support.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/temp_folder_for_tests.h"
#include "xml/xml_node.h"

namespace kestavo::jobs {
namespace {

using namespace std::chrono_literals;

// The fixed head of every ink-key file down to the sheet partition, for a job name.
std::string documentHead(const std::string& name) {
  // The printer's layout as expected: CR LF before every element, one tab per depth, attributes in
  // the order they were added, and a blank before each closing ">".
  return "\r\n<JDF ID=\"n0001\" Type=\"ProcessGroup\" Category=\"Printing\" "
         "Types=\"InkZoneCalculation ConventionalPrinting\" JobID=\"K_401\" "
         "xmlns=\"http://www.CIP4.org/JDFSchema_1_1\" Status=\"Waiting\" Version=\"1.2\" "
         "xmlns:mr=\"http://www.olvar.com/schema/mr\" ICSVersions=\"MISCPS_L1-1.0\" "
         "DescriptiveName=\"" + name + "\" >"
         "\r\n\t<ResourcePool>"
         "\r\n\t\t<InkZoneProfile ID=\"r0013\" Class=\"Parameter\" Status=\"Available\" "
         "PartIDKeys=\"SignatureName SheetName Side Separation\" DescriptiveName=\"" + name +
         "\" ZoneWidth=\"32.5\" mr:Type=\"Slider\" >"
         "\r\n\t\t\t<InkZoneProfile SignatureName=\"SIG1\" >"
         "\r\n\t\t\t\t<InkZoneProfile SheetName=\"S1\" >";
}

// From the end of the sheet partition to the end of the file.
constexpr const char* kDocumentTail =
    "\r\n\t\t\t\t</InkZoneProfile>"
    "\r\n\t\t\t</InkZoneProfile>"
    "\r\n\t\t</InkZoneProfile>"
    "\r\n\t\t<Preview ID=\"r0012.2\" Class=\"Parameter\" Status=\"Available\" "
    "PartIDKeys=\"SignatureName SheetName Side\" PreviewFileType=\"PNG\" "
    "DescriptiveName=\"png-Files for preview\" PreviewUsage=\"Viewable\" >"
    "\r\n\t\t\t<Preview SignatureName=\"SIG1\" >"
    "\r\n\t\t\t\t<Preview SheetName=\"S1\" >"
    "\r\n\t\t\t\t\t<Preview Side=\"Front\" URL=\"http://presscontroller/K_41/jobname.png\" />"
    "\r\n\t\t\t\t</Preview>"
    "\r\n\t\t\t</Preview>"
    "\r\n\t\t</Preview>"
    "\r\n\t</ResourcePool>"
    "\r\n</JDF>";

// Builds a readback from parallel lists; lists of different lengths are the point of several
// cases.
InkKeyJob readback(const std::string& name, std::vector<std::string> sides,
                   std::vector<std::string> separations, std::vector<std::string> keys,
                   std::vector<double> sweeps) {
  InkKeyJob job;
  job.name = name;
  job.side = std::move(sides);
  job.separation = std::move(separations);
  job.keys = std::move(keys);
  job.inkSweep = std::move(sweeps);
  return job;
}

// Four press units and three key rows, so the fourth unit is a dummy with "0 0" and sweep "000".
// 12.9 truncates to 12, and "33.3" yields one zone with no padding to the two keys.
TEST(InkKeysFileText, SingleConsoleReadbackShorterThanThePressEndsWithAnEmptyUnit) {
  const InkKeyJob job = readback("Job 7", {"front", "front", "front"},
                                 {"Cyan", "Magenta", "Yellow"}, {"50,25", "0,100", "33.3"},
                                 {12.9, 0, 7});
  InkKeyLayout layout;
  layout.pressUnits = 4;
  layout.pressKeys = 2;

  EXPECT_EQ(inkKeysFileText(job, layout),
            documentHead("Job 7") +
                "\r\n\t\t\t\t\t<InkZoneProfile Side=\"Front\" >"
                "\r\n\t\t\t\t\t\t<InkZoneProfile Separation=\"Cyan\" "
                "ZoneSettingsX=\"0.500 0.250 \" mr:InkSweep=\"12\" />"
                "\r\n\t\t\t\t\t\t<InkZoneProfile Separation=\"Magenta\" "
                "ZoneSettingsX=\"0.000 1.000 \" mr:InkSweep=\"0\" />"
                "\r\n\t\t\t\t\t\t<InkZoneProfile Separation=\"Yellow\" "
                "ZoneSettingsX=\"0.333 \" mr:InkSweep=\"7\" />"
                "\r\n\t\t\t\t\t\t<InkZoneProfile Separation=\"DummyColor\" "
                "ZoneSettingsX=\"0 0\" mr:InkSweep=\"000\" />"
                "\r\n\t\t\t\t\t</InkZoneProfile>" +
                kDocumentTail);
}

// On the back console, 6 units minus 4 front leaves 2, written from readback index 0 under
// Side="Back". The second unit has a key row but an empty colour, so its sweep is "0" rather than
// "000". The name's ampersand and brackets come out escaped.
TEST(InkKeysFileText, BackConsoleWritesItsUnitsFromTheStartOfTheReadback) {
  const InkKeyJob job = readback("B & <C>", {"back", "back"}, {"Black", ""},
                                 {"10,20,30", "40"}, {3});
  InkKeyLayout layout;
  layout.pressUnits = 6;
  layout.frontUnitCount = 4;
  layout.pressKeys = 3;
  layout.dualConsole = 1;
  layout.transferSide = 1;

  EXPECT_EQ(inkKeysFileText(job, layout),
            documentHead("B &amp; &lt;C&gt;") +
                "\r\n\t\t\t\t\t<InkZoneProfile Side=\"Back\" >"
                "\r\n\t\t\t\t\t\t<InkZoneProfile Separation=\"Black\" "
                "ZoneSettingsX=\"0.100 0.200 0.300 \" mr:InkSweep=\"3\" />"
                "\r\n\t\t\t\t\t\t<InkZoneProfile Separation=\"DummyColor\" "
                "ZoneSettingsX=\"0 0 0\" mr:InkSweep=\"0\" />"
                "\r\n\t\t\t\t\t</InkZoneProfile>" +
                kDocumentTail);
}

// A round trip through the parser: quotes, apostrophes, ampersands and brackets in the name must
// neither break the document nor split the attribute.
TEST(InkKeysFileText, IsWellFormedAndKeepsTheJobNameAsOneAttribute) {
  const std::string name = "Q\"uote & <Co> 'x'";
  const InkKeyJob job = readback(name, {"front"}, {"Cyan"}, {"50"}, {1});
  xml::XmlNode root;
  xml::XmlParseOptions options;
  ASSERT_TRUE(root.load(inkKeysFileText(job, InkKeyLayout{}), options).has_value());
  EXPECT_EQ(root.attributeValue("DescriptiveName"), name);
  const xml::XmlNode* profile = root.findDescendant("InkZoneProfile");
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->attributeValue("DescriptiveName"), name);
}

struct KeyListCase {
  const char* keys;
  int pressKeys;
  const char* expected;
};

// Blank rows give zeros without a trailing blank, and values give "%2.3f " with one. The last two
// cases show the clamping: 0 keys gives "", and -1 keys is clamped to 0, which drops the value.
TEST(FormatKeyList, PercentRowsBecomeFractionsWithThreeDecimals) {
  const KeyListCase cases[] = {
      {"", 16, "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
      {"   ", 3, "0 0 0"},
      {"0", 3, "0.000 "},
      {"100", 3, "1.000 "},
      {"33.3", 3, "0.333 "},
      {"50,25", 16, "0.500 0.250 "},
      {"10,20,30,40", 2, "0.100 0.200 "},
      {" 5, 7.5", 4, "0.050 0.075 "},
      {"50,,25", 3, "0.500 0.000 0.250 "},
      {"50,25,", 16, "0.500 0.250 "},
      {"x", 2, "0.000 "},
      {"", 0, ""},
      {"50", -1, ""},
  };
  for (const KeyListCase& c : cases) {
    EXPECT_EQ(formatKeyList(c.keys, c.pressKeys), c.expected)
        << "keys \"" << c.keys << "\", " << c.pressKeys << " keys";
  }
}

// Side partitions and their separations as one line: "Front[Cyan 0.500 |12]".
std::string partitionSummary(const std::string& text) {
  xml::XmlNode root;
  xml::XmlParseOptions options;
  if (!root.load(text, options)) return "<not well-formed>";
  const xml::XmlNode* sheet = root.findDescendantWithAttribute("InkZoneProfile", "SheetName");
  if (!sheet) return "<no sheet>";
  std::string summary;
  for (const xml::XmlNode* side : sheet->children()) {
    if (!summary.empty()) summary += ' ';
    summary += side->attributeValue("Side").value_or("-") + "[";
    bool first = true;
    for (const xml::XmlNode* unit : side->children()) {
      if (!first) summary += ',';
      first = false;
      if (unit->attributeCount() == 0) {
        summary += "()";
        continue;
      }
      summary += unit->attributeValue("Separation").value_or("?") + " " +
                 unit->attributeValue("ZoneSettingsX").value_or("?") + "|" +
                 unit->attributeValue("mr:InkSweep").value_or("?");
    }
    summary += "]";
  }
  return summary;
}

struct LayoutCase {
  const char* description;
  InkKeyJob job;
  InkKeyLayout layout;
  const char* expected;
};

// pressKeys is 1, so every zone list in a summary is one value or one zero.
InkKeyLayout layoutOf(int units, int dualConsole, int transferSide, int frontUnits = 0,
                      bool twoCards = false) {
  InkKeyLayout layout;
  layout.pressUnits = units;
  layout.pressKeys = 1;
  layout.dualConsole = dualConsole;
  layout.transferSide = transferSide;
  layout.frontUnitCount = frontUnits;
  layout.twoCards = twoCards;
  return layout;
}

TEST(InkKeysDocument, SidesUnitsAndColoursFollowThePressLayout) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const InkKeyJob fourFourSided =
      readback("j", {"front", "front", "front", "front", "back", "back", "back", "back"},
               {"C", "M", "Y", "K", "C", "M", "Y", "K"},
               {"10", "20", "30", "40", "50", "60", "70", "80"}, {1, 2, 3, 4, 5, 6, 7, 8});
  // Two units, front then back, for cases where the single-console Back partition must open at the
  // second unit.
  const InkKeyJob twoFront = readback("j", {"front", "back"}, {"C", "M"}, {"10", "20"}, {1, 2});
  // "empty colour" has key rows for both units, so its dummy gets sweep "0". In "a back side
  // without key rows", the dummy lands in Front, since only a unit with a key row opens Back.
  // "back console with more front units" gives 2 - 3 = -1, clamped to 0, leaving an empty Back.
  // With two cards, units 3 and 4 stay bare inside the Back that unit 2 opened. NaN gives 0, ±1e20
  // give the int limits, and negative press units still leave a Front partition.
  const LayoutCase cases[] = {
      {"three units on a four-unit press", readback("j", {}, {"C", "M", "Y"},
                                                    {"10", "20", "30"}, {1, 2, 3}),
       layoutOf(4, 0, -1),
       "Front[C 0.100 |1,M 0.200 |2,Y 0.300 |3,DummyColor 0|000]"},
      {"empty colour", readback("j", {}, {"C", ""}, {"10", "20"}, {1, 9}), layoutOf(2, 0, -1),
       "Front[C 0.100 |1,DummyColor 0|0]"},
      {"more key rows than colours", readback("j", {}, {"C"}, {"10", "20", "30"}, {1, 2, 3}),
       layoutOf(3, 0, -1), "Front[C 0.100 |1,DummyColor 0|0,DummyColor 0|0]"},
      {"front and back on one console", fourFourSided, layoutOf(8, 0, -1),
       "Front[C 0.100 |1,M 0.200 |2,Y 0.300 |3,K 0.400 |4] "
       "Back[C 0.500 |5,M 0.600 |6,Y 0.700 |7,K 0.800 |8]"},
      {"a back side without key rows opens no back partition",
       readback("j", {"front", "back"}, {"C", "M"}, {"10"}, {1}), layoutOf(2, 0, -1),
       "Front[C 0.100 |1,DummyColor 0|000]"},
      {"one console ignores the transfer side", twoFront, layoutOf(2, 0, 1, 1),
       "Front[C 0.100 |1] Back[M 0.200 |2]"},
      {"front console", fourFourSided, layoutOf(8, 1, 0, 3),
       "Front[C 0.100 |1,M 0.200 |2,Y 0.300 |3]"},
      {"back console takes the first units", fourFourSided, layoutOf(8, 1, 1, 5),
       "Back[C 0.100 |1,M 0.200 |2,Y 0.300 |3]"},
      {"two consoles, no side", twoFront, layoutOf(3, 1, -1, 1),
       "-[C 0.100 |1,M 0.200 |2,DummyColor 0|000]"},
      {"back console with more front units than the press", twoFront, layoutOf(2, 1, 1, 3),
       "Back[]"},
      {"two cards leave units without data bare", twoFront, layoutOf(4, 0, -1, 0, true),
       "Front[C 0.100 |1] Back[M 0.200 |2,(),()]"},
      {"ductor values truncate towards zero",
       readback("j", {}, {"C", "M", "Y", "K"}, {"1", "2", "3", "4"}, {12.99, -3.7, 0.4}),
       layoutOf(4, 0, -1), "Front[C 0.010 |12,M 0.020 |-3,Y 0.030 |0,K 0.040 |0]"},
      {"ductor values that are no whole number",
       readback("j", {}, {"C", "M", "Y"}, {"1", "2", "3"}, {nan, 1e20, -1e20}),
       layoutOf(3, 0, -1), "Front[C 0.010 |0,M 0.020 |2147483647,Y 0.030 |-2147483648]"},
      {"negative press units", twoFront, layoutOf(-4, 0, -1), "Front[]"},
  };
  // The description is streamed so that a failing case names itself.
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(partitionSummary(inkKeysFileText(c.job, c.layout)), c.expected) << c.description;
  }
}

// Two billion units stop at kMaxInkKeyFileUnits children. An empty row for two billion keys
// becomes 1024 zeros with 1023 blanks, 2047 characters.
TEST(InkKeysDocument, DamagedPressSizeIsBounded) {
  const std::string text =
      inkKeysFileText(readback("j", {}, {}, {}, {}), layoutOf(2'000'000'000, 0, -1));
  xml::XmlNode root;
  xml::XmlParseOptions options;
  ASSERT_TRUE(root.load(text, options).has_value());
  const xml::XmlNode* side = root.findDescendantWithAttribute("InkZoneProfile", "Side");
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->childCount(), static_cast<std::size_t>(kMaxInkKeyFileUnits));
  EXPECT_EQ(formatKeyList("", 2'000'000'000).size(),
            static_cast<std::size_t>(2 * kMaxInkKeyFileKeys - 1));
}

struct Utf8Case {
  const char* text;
  const char* expected;
};

// Valid text is returned unchanged. Each invalid case, including the overlong, surrogate and
// cut-short ones, is converted byte for byte as a whole, and the byte whose table slot is zero
// keeps its own value.
TEST(ToUtf8, ValidTextStaysAndEightBitTextIsConverted) {
  const Utf8Case cases[] = {
      {"Cyan", "Cyan"},
      {"M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},
      {"M\xFCller", "M\xC3\xBCller"},
      {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},
      {"\x81", "\xC2\x81"},
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},          // overlong
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // surrogate
      {"\xC3", "\xC3\x83"},                      // cut short
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(toUtf8(c.text), c.expected) << c.text;
  }
}

// Case is ignored, and the separators around the name do not matter, since only the substring is
// looked for.
TEST(InkKeysLogStem, FollowsTheFileNameInAnyCase) {
  EXPECT_EQ(inkKeysLogStem("/r/inkkeys.xml"), "inkkeys");
  EXPECT_EQ(inkKeysLogStem("/r\\INKKEYS_F.XML"), "inkkeys_f");
  EXPECT_EQ(inkKeysLogStem("/r/InkKeys_b.xml"), "inkkeys_b");
}

// 31 January 2024, 07:05:03 UTC; local time one hour ahead.
std::chrono::system_clock::time_point fixedTime() {
  return platform::utcTimePoint(2024, 1, 31, 7, 5, 3);
}

// The manual clock runs local time an hour ahead, which shows in the log copy names and savedAt.
// The log is enabled and written to run.log so that logLines can check what the writer logs. A
// two-unit, two-key press keeps documents short.
class InkKeyWriterTest : public ::testing::Test {
 protected:
  InkKeyWriterTest() : clock_(fixedTime(), 60min), log_(clock_) {
    platform::makeDirectory(readbackFolder_);
    platform::makeDirectory(logFolder_);
    log_.setEnabled(true);
    log_.setLogFile(temp_ / "run.log");
    state_.pressUnits = 2;
    state_.pressKeys = 2;
  }

  // Every writer built here shares the fixture's log, clock, configuration and state; only the
  // folder and file system vary, and no transfer history is set.
  InkKeyWriter writer(std::string readbackFolder,
                      platform::FileSystem& files = platform::realFileSystem()) {
    return InkKeyWriter({log_, clock_, configuration_, state_, std::move(readbackFolder),
                         logFolder_, &files});
  }
  InkKeyWriter writer() { return writer(readbackFolder_); }

  std::vector<std::string> logLines() const { return testing::logTexts(temp_ / "run.log"); }

  platform::TempFolderForTests temp_;
  const std::string readbackFolder_ = temp_ / "readback";
  const std::string logFolder_ = temp_ / "Log";
  platform::ManualClock clock_;
  log::ActivityLog log_;
  config::Configuration configuration_;
  JobState state_;
  // One front Cyan unit with two zones, written by most tests.
  const InkKeyJob job_ = readback("Job 7", {"front"}, {"Cyan"}, {"50,25"}, {4});
};

// A successful write puts the same text in the readback folder and in the log copy, named from
// local time and the stem, and logs a single line.
TEST_F(InkKeyWriterTest, WritesTheFileAndItsLogCopy) {
  InkKeyWriter inkKeys = writer();
  ASSERT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));

  const std::string expected = inkKeysFileText(job_, inkKeyLayout(state_, configuration_));
  EXPECT_EQ(platform::readFile(readbackFolder_ + "/inkkeys.xml"), expected);
  EXPECT_EQ(platform::readFile(logFolder_ + "/20240131_080503_inkkeys.xml"), expected);
  EXPECT_EQ(logLines(), std::vector<std::string>{"save inkkeys file"});
  ASSERT_TRUE(inkKeys.lastSaved().has_value());
  // lastSaved's path is the folder joined with the name constant exactly as passed.
  EXPECT_EQ(inkKeys.lastSaved()->path, readbackFolder_ + "\\inkkeys.xml");
  EXPECT_EQ(inkKeys.lastSaved()->jobName, "Job 7");
  EXPECT_EQ(inkKeys.lastSaved()->savedAt, "2024-01-31 08:05:03");
}

// state_ changes after the writer exists, and the writer picks the change up because its context
// holds state_ by reference. The one-second advance gives the two log copies distinct time stamps.
TEST_F(InkKeyWriterTest, ConsoleFilesKeepTheirNameInTheLogCopy) {
  InkKeyWriter inkKeys = writer();
  state_.dualConsole = 1;
  state_.transferSide = 0;
  state_.frontUnitCount = 1;
  ASSERT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFrontFile));
  clock_.advance(1s);
  state_.transferSide = 1;
  ASSERT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysBackFile));

  EXPECT_EQ(platform::readFile(logFolder_ + "/20240131_080503_inkkeys_f.xml"),
            platform::readFile(readbackFolder_ + "/inkkeys_f.xml"));
  EXPECT_EQ(platform::readFile(logFolder_ + "/20240131_080504_inkkeys_b.xml"),
            platform::readFile(readbackFolder_ + "/inkkeys_b.xml"));
  // The back file was built with transferSide 1, so its partition carries Side="Back".
  EXPECT_NE(platform::readFile(readbackFolder_ + "/inkkeys_b.xml")->find("Side=\"Back\""),
            std::string::npos);
}

TEST_F(InkKeyWriterTest, ShorterSecondFileLeavesNothingOfTheFirst) {
  InkKeyWriter inkKeys = writer();
  // A 500-character name makes the first file longer, so leftovers would show if the second write
  // did not replace the whole file.
  const InkKeyJob longName = readback(std::string(500, 'x'), {}, {"Cyan"}, {"50"}, {1});
  ASSERT_TRUE(inkKeys.writeInkKeys(longName, kInkKeysFile));
  ASSERT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  EXPECT_EQ(platform::readFile(readbackFolder_ + "/inkkeys.xml"),
            inkKeysFileText(job_, inkKeyLayout(state_, configuration_)));
}

TEST_F(InkKeyWriterTest, UnwritableReadbackFolderIsLoggedAndReportsFalse) {
  ASSERT_TRUE(platform::writeFile(temp_ / "plain-file", "x"));
  // A path that is a plain file, a folder whose parent is missing, and no folder at all. Each must
  // fail without setting lastSaved and must end the log with a "not saved" line.
  const std::string cases[] = {temp_ / "plain-file", temp_ / "missing/deeper", ""};
  for (const std::string& folder : cases) {
    InkKeyWriter inkKeys = writer(folder);
    EXPECT_FALSE(inkKeys.writeInkKeys(job_, kInkKeysFile)) << folder;
    EXPECT_FALSE(inkKeys.lastSaved().has_value());
    const std::vector<std::string> lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("inkkeys file not saved: ", 0), 0u) << lines.back();
  }
  // No copies reach the log folder, since the copy is made only after a successful write.
  EXPECT_TRUE(platform::findFiles(logFolder_ + "/*.xml").empty());
}

TEST_F(InkKeyWriterTest, ADiskThatFillsUpKeepsTheLastFileWholeAndReportsFalse) {
  platform::FaultInjectingFileSystem disk;
  InkKeyWriter inkKeys = writer(readbackFolder_, disk);
  ASSERT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  const std::optional<std::string> before = platform::readFile(readbackFolder_ + "/inkkeys.xml");

  // From here writes fail with the disk-full error; the earlier file must stay as it was, with no
  // partial file appearing beside it.
  disk.fillDisk(40);
  const InkKeyJob next = readback("Job 8", {"front"}, {"Cyan"}, {"10,90"}, {4});
  EXPECT_FALSE(inkKeys.writeInkKeys(next, kInkKeysFile));

  EXPECT_EQ(platform::readFile(readbackFolder_ + "/inkkeys.xml"), before);
  // The failure's log line carries the full path and the numeric error code.
  EXPECT_EQ(logLines().back(), "inkkeys file not saved: " + readbackFolder_ +
                                   "\\inkkeys.xml error " + std::to_string(platform::kErrorDiskFull));
  // Nothing half-written is left beside it for Solvane to pick up.
  EXPECT_EQ(platform::findFiles(readbackFolder_ + "/*").size(), 1u);
}

TEST_F(InkKeyWriterTest, EverySavedOrFailedReadbackIsRecordedForTheOperator) {
  log::TransferHistory history(temp_ / "recent-transfers.txt", log_, clock_);
  configuration_.PRESS_FORMAT = "Hamada";
  platform::FaultInjectingFileSystem disk;
  InkKeyWriterContext context{log_, clock_, configuration_, state_, readbackFolder_, logFolder_,
                              &disk};
  context.transfers = &history;
  InkKeyWriter inkKeys(context);
  ASSERT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  // The second write goes out as the back console's file, so its event's side comes from that file
  // name.
  state_.dualConsole = 1;
  state_.transferSide = 1;
  ASSERT_TRUE(inkKeys.writeInkKeys(readback("Job 7", {}, {"Black"}, {"10,20"}, {4}),
                                   kInkKeysBackFile));
  // Every write now fails, which gives the third, not-transferred event.
  disk.fillDisk(0);
  EXPECT_FALSE(inkKeys.writeInkKeys(job_, kInkKeysFile));

  const std::vector<log::TransferEvent> events = history.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].result, log::kReadbackSaved);
  EXPECT_EQ(events[0].direction, log::TransferDirection::kFromPress);
  EXPECT_EQ(events[0].jobName, "Job 7");
  EXPECT_EQ(events[0].side, "front");
  EXPECT_EQ(events[0].file, "inkkeys.xml");
  EXPECT_EQ(events[0].route, "Hamada");
  EXPECT_EQ(events[1].side, "back");
  EXPECT_EQ(events[1].file, "inkkeys_b.xml");
  EXPECT_EQ(events[2].result, log::kNotTransferred);
  EXPECT_EQ(events[2].reason,
            "ink-key file not saved: " + platform::errorText(platform::kErrorDiskFull));
  // The page draws the last readback that reached Solvane from the record it was written from.
  ASSERT_TRUE(inkKeys.lastSaved());
  EXPECT_EQ(inkKeys.lastSaved()->job.keys, std::vector<std::string>{"10,20"});
}

// A full disk must not cost Solvane the readback: it is kept, the status file says why
// it did not come, and once there is room again it is written as it was read. The
// operator's list of transfers shows both.
TEST_F(InkKeyWriterTest, AReadbackWhoseFileCouldNotBeWrittenIsKeptAndWrittenLater) {
  log::TransferHistory history(temp_ / "recent-transfers.txt", log_, clock_);
  log_.setStatusFile(temp_ / "statusKestavo.xml");
  platform::FaultInjectingFileSystem disk;
  InkKeyWriterContext context{log_, clock_, configuration_, state_, readbackFolder_, logFolder_,
                              &disk};
  context.transfers = &history;
  InkKeyWriter inkKeys(context);
  const std::string inkKeysFile = readbackFolder_ + "/inkkeys.xml";
  const std::string reason =
      "ink-key file not saved: " + platform::errorText(platform::kErrorDiskFull) +
      "; readback kept for another attempt";
  struct Attempt {
    bool room;
    bool written;
    const char* transfer;  // what the status file says afterwards
  };
  // Two failed retries, then one with room: the status file says "not transfered" until the write
  // succeeds.
  const Attempt attempts[] = {{false, false, "not transfered"},
                              {false, false, "not transfered"},
                              {true, true, "successful transfered"}};
  // With nothing kept, writePending reports success.
  EXPECT_TRUE(inkKeys.writePending());  // nothing waits
  disk.fillDisk(0);
  EXPECT_FALSE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  EXPECT_TRUE(inkKeys.pending());
  // The layout the readback was read for is the one it is written with.
  state_.pressUnits = 3;
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.room);
    if (attempt.room) disk.clearFaults();
    EXPECT_EQ(inkKeys.writePending(), attempt.written);
    EXPECT_EQ(inkKeys.pending(), !attempt.written);
    EXPECT_EQ(platform::fileExists(inkKeysFile), attempt.written);
    const std::string status = platform::readFile(temp_ / "statusKestavo.xml").value_or("");
    EXPECT_NE(status.find(std::string("Transfer=\"") + attempt.transfer), std::string::npos)
        << status;
    if (!attempt.written) {
      EXPECT_NE(status.find(reason), std::string::npos) << status;
    }
  }
  // Restored so that the expected text is built with the layout the readback was kept with.
  state_.pressUnits = 2;
  EXPECT_EQ(platform::readFile(inkKeysFile), inkKeysFileText(job_, inkKeyLayout(state_, configuration_)));
  const std::vector<log::TransferEvent> events = history.events();
  // The first failure and the two failed retries, each not transferred, then one saved event.
  ASSERT_EQ(events.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(events[i].result, log::kNotTransferred);
  EXPECT_EQ(events[3].result, log::kReadbackSaved);
  EXPECT_EQ(events[3].jobName, "Job 7");
}

// A newer readback that reaches Solvane makes the kept one stale.
TEST_F(InkKeyWriterTest, ANewerReadbackReplacesAKeptOne) {
  platform::FaultInjectingFileSystem disk;
  InkKeyWriter inkKeys = writer(readbackFolder_, disk);
  disk.fillDisk(0);
  // The failure keeps job_. The next write, with room again, succeeds with a newer job and clears
  // the kept one.
  EXPECT_FALSE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  disk.clearFaults();
  const InkKeyJob next = readback("Job 8", {"front"}, {"Cyan"}, {"10,90"}, {4});
  EXPECT_TRUE(inkKeys.writeInkKeys(next, kInkKeysFile));
  EXPECT_FALSE(inkKeys.pending());
  EXPECT_NE(platform::readFile(readbackFolder_ + "/inkkeys.xml").value_or("").find("Job 8"),
            std::string::npos);
}

TEST_F(InkKeyWriterTest, AnInkKeyFileThatIsALinkIsRefused) {
  // Skipped where the platform cannot make symbolic links.
  if (!platform::linksCanBeMadeForTests()) GTEST_SKIP() << "no symbolic links can be made here";
  const std::string elsewhere = temp_ / "private.txt";
  ASSERT_TRUE(platform::writeFile(elsewhere, "private"));
  // The ink-key file's path is a link to another file. The write must fail, leave that file
  // untouched and log the refused link.
  ASSERT_TRUE(platform::makeLinkForTests(elsewhere, readbackFolder_ + "/inkkeys.xml"));
  InkKeyWriter inkKeys = writer();
  EXPECT_FALSE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  EXPECT_EQ(platform::readFile(elsewhere), "private");
  EXPECT_EQ(logLines().back(), "refused link " + readbackFolder_ + std::string(kInkKeysFile));
}

TEST_F(InkKeyWriterTest, MissingLogFolderStillDeliversTheFile) {
  // The log folder does not exist, so the copy fails, but delivery still counts as success. The
  // default real file system is used.
  InkKeyWriter inkKeys({log_, clock_, configuration_, state_, readbackFolder_,
                        temp_ / "no-log-folder"});
  EXPECT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  EXPECT_TRUE(platform::fileExists(readbackFolder_ + "/inkkeys.xml"));
}

TEST_F(InkKeyWriterTest, DamagedPressSizeIsLoggedAndTheFileStillWritten) {
  // Two billion units are logged once as limited, after the save line, and the file is still
  // written.
  state_.pressUnits = 2'000'000'000;
  InkKeyWriter inkKeys = writer();
  EXPECT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  const std::vector<std::string> expected = {"save inkkeys file",
                                             "inkkeys file limited to 256 units and 1024 keys"};
  EXPECT_EQ(logLines(), expected);
}

// The 15 s delay runs from construction: the file is held at 14 s and written at 15 s. That save
// restarts the delay, so 14.999 s (truncated to 14) holds the front file, and one more millisecond
// releases it.
TEST_F(InkKeyWriterTest, RidezaSyncDelayHoldsBackFilesWithinTheDelay) {
  configuration_.RIDEZA_INSTALLATION = true;
  configuration_.SYNC_DELAY = 15;
  InkKeyWriter inkKeys = writer();  // the delay runs from the program's start

  clock_.advance(14s);
  EXPECT_FALSE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  EXPECT_FALSE(platform::fileExists(readbackFolder_ + "/inkkeys.xml"));
  EXPECT_EQ(logLines(),
            std::vector<std::string>{"not saved inkkeys file because of synch delay"});

  clock_.advance(1s);
  EXPECT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  EXPECT_TRUE(platform::fileExists(readbackFolder_ + "/inkkeys.xml"));
  clock_.advance(14'999ms);
  EXPECT_FALSE(inkKeys.writeInkKeys(job_, kInkKeysFrontFile));
  EXPECT_FALSE(platform::fileExists(readbackFolder_ + "/inkkeys_f.xml"));
  clock_.advance(1ms);
  EXPECT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFrontFile));
}

// Without the installation flag the delay setting is ignored, so back-to-back writes both succeed.
TEST_F(InkKeyWriterTest, WithoutRidezaEveryCallWrites) {
  configuration_.SYNC_DELAY = 15;
  InkKeyWriter inkKeys = writer();
  EXPECT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  EXPECT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
}

// At 20 s the delay has passed but the folder is missing, so the write fails. Had that failure
// restarted the delay, the immediate retry after the folder is made would be held back.
TEST_F(InkKeyWriterTest, FailedWriteDoesNotStartTheSyncDelay) {
  configuration_.RIDEZA_INSTALLATION = true;
  configuration_.SYNC_DELAY = 15;
  const std::string lateFolder = temp_ / "late";
  InkKeyWriter inkKeys = writer(lateFolder);
  clock_.advance(20s);
  EXPECT_FALSE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  ASSERT_TRUE(platform::makeDirectory(lateFolder));
  EXPECT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
}

// The save at 20 s restarts the delay. The wall clock is then set back an hour and advanced 15 s,
// and the next write must still go through, with the delay measured on the monotonic clock.
TEST_F(InkKeyWriterTest, WallClockSetBackDoesNotHoldFilesBack) {
  configuration_.RIDEZA_INSTALLATION = true;
  configuration_.SYNC_DELAY = 15;
  InkKeyWriter inkKeys = writer();
  clock_.advance(20s);
  ASSERT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
  clock_.set(clock_.now() - 1h);
  clock_.advance(15s);
  EXPECT_TRUE(inkKeys.writeInkKeys(job_, kInkKeysFile));
}

TEST_F(InkKeyWriterTest, EightBitNamesAreWrittenAsUtf8) {
  InkKeyWriter inkKeys = writer();
  // A single-byte name and colour must come out converted, with no raw high byte left in the file.
  const InkKeyJob job = readback("M\xFCller", {}, {"Gr\xFCn"}, {"50"}, {1});
  ASSERT_TRUE(inkKeys.writeInkKeys(job, kInkKeysFile));
  const std::string text = platform::readFile(readbackFolder_ + "/inkkeys.xml").value_or("");
  EXPECT_NE(text.find("DescriptiveName=\"M\xC3\xBCller\""), std::string::npos);
  EXPECT_NE(text.find("Separation=\"Gr\xC3\xBCn\""), std::string::npos);
  EXPECT_EQ(text.find('\xFC'), std::string::npos);
}

}  // namespace
}  // namespace kestavo::jobs
