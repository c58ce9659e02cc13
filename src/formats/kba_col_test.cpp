/*
 * Tests the KBA ".col" writer and reader. They cover key columns, the whole text of both versions,
 * the header's unit count and colour-code rows, and water values taken from the settings or from
 * an earlier console file. The write and read paths run through a fixture with folders, a log and
 * a fixed clock. The free helpers build expected zero columns and cut a file text into
 * CRLF-separated lines, so most tests compare single lines by number. The fixture tests chain
 * calls: a write leaves a file in "Out", a read copies a received file into "Data/Temp", and a
 * later write with USE_WATER_FROM_CONSOLE takes water values from that copy.
 */
#include "formats/kba_col.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "config/press_settings_paths.h"
#include "formats/console_dispatch.h"
#include "formats/test_support.h"
#include "jobs/inkkey_writer.h"
#include "xml/xml_node.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;
using testing::TestUnit;

// Each column is four characters, so zeros(3) is twelve characters long.
std::string zeros(int columns) {
  std::string text;
  for (int i = 0; i < columns; ++i) text += "   0";
  return text;
}

// A row with nothing set: water, ductor and 40 key columns, all 0. The tests expect it even for a
// unit whose water setting is non-zero but which carries no colour.
std::string emptyRow(int number) { return "FW" + std::to_string(number) + zeros(42); }

// The same day as the fixture's clock. Version 2 writes it as "05.03.24", version 1 as
// "05.03.2024".
const platform::CalendarTime kToday{2024, 3, 5};

// Line `number` (counting from 1) of a file text.
std::string lineOf(const std::string& text, int number) {
  std::size_t start = 0;
  // Each find lands on a separator, and +2 skips the two characters of "\r\n".
  for (int line = 1; line < number; ++line) start = text.find("\r\n", start) + 2;
  // The last line has no "\r\n", so find gives npos and substr takes the rest of the text.
  return text.substr(start, text.find("\r\n", start) - start);
}

TEST(KbaColKeyColumnsTest, EachKeyIsFourCharactersWideAndRowsHaveFortyAtLeast) {
  struct Case {
    const char* keys;
    bool border;
    int borderKey;
    std::string expected;
  };
  // As the cases show, fractions become whole percent: 0.5 gives 50, 0.994 gives 99, 0.995 gives
  // 100, 1.5 gives 150 and -0.2 gives 0. A non-zero value below one percent, such as 0.004, still
  // gives 1, and 1.0 gives 99.
  const Case cases[] = {
      {"0.004", false, -1, "   1" + zeros(39)},
      {"0.5", false, -1, "  50" + zeros(39)},
      {"1.0", false, -1, "  99" + zeros(39)},
      {"0", false, -1, zeros(40)},
      {"0.01 0.011 0.094 0.095 0.994 0.995 0.997", false, -1,
       "   1   1   9  10  99 100 100" + zeros(33)},
      {"1.5", false, -1, " 150" + zeros(39)},
      {"-0.2 0.3", false, -1, "   0  30" + zeros(38)},
      {"", false, -1, zeros(40)},
      {"0 0 0.3 0.4 0 0", true, 5, "   5   5  30  40   5   5" + zeros(34)},
      {"0 0 0.3 0.4 0 0", false, 5, "   0   0  30  40   0   0" + zeros(34)},
      {"0 0.3 0 0", true, 5, "   5  30   0   5" + zeros(36)},
      {"0 0 0", true, 7, "   7   7   7" + zeros(37)},
      {"0 0.3 0", true, -1, "   -1  30   -1" + zeros(37)},
  };
  for (const Case& c : cases) {
    std::string keys = c.keys;
    // The key text follows in the failure message, so a failing case can be identified.
    EXPECT_EQ(kbaColKeyColumns(keys, c.border, c.borderKey), c.expected) << c.keys;
  }
}

TEST(KbaColKeyColumnsTest, LongRowsKeepTheirKeysUpToAHundred) {
  std::string keys;
  for (int key = 0; key < 48; ++key) keys += key == 0 ? "0.5" : " 0.5";
  // 48 keys exceed the 40-column minimum, so there is no padding: exactly 48 × 4 = 192 characters.
  EXPECT_EQ(kbaColKeyColumns(keys, false, -1).size(), 48u * 4);
  std::string commas = keys;
  std::replace(commas.begin(), commas.end(), ' ', ',');
  EXPECT_EQ(kbaColKeyColumns(commas, false, -1), kbaColKeyColumns(keys, false, -1));

  std::string many;
  for (int key = 0; key < 130; ++key) many += "0.2,";
  // The 130 comma-separated pieces are cut to 100 columns, so the trailing comma has no effect.
  EXPECT_EQ(kbaColKeyColumns(many, false, -1), [] {
    std::string row;
    for (int key = 0; key < 100; ++key) row += "  20";
    return row;
  }());
}

// Two keys per unit keep the rows short, and colour row 1 carries codes rather than unit numbers.
// Water values 40 to 51 make each unit's value recognisable: unit n writes 39 + n.
KbaColSettings settingsForTests() {
  KbaColSettings settings;
  settings.jobName = "Job 7";
  settings.pressName = "Rapida 105";
  settings.pressUnits = 4;
  settings.pressKeys = 2;
  settings.standardColours = false;
  settings.colourTable = config::PressPaths{}.colorsNumbering;
  settings.waterValues = {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51};
  return settings;
}

TEST(KbaColTextTest, WholeVersionTwoFile) {
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.5 0.25"},
                                                  {"DummyColor", "0.5 0.5"},
                                                  {"Pantone 123", "0.1"},
                                                  {"  Black", ""}});
  job.inkSweep = {30, 0, 5, 150};
  // Header: date, job name (v2 adds "."), press name, 20 and 80 blanks, "1", the unit count two
  // wide, the key count, four colour rows of eight three-wide codes, then two "  0" lines before
  // each block of eight FW rows. The text ends with "       0" and no CRLF. FW1 shows water 40,
  // ductor 30 from inkSweep, and keys 50 and 25. The DummyColor unit 2 gets an empty row. "
  // Black" with no keys still writes water 43 and ductor 150.
  const std::string expected =
      "05.03.24\r\n"
      "Job 7.\r\n"
      "Rapida 105\r\n" +
      std::string(20, ' ') + "\r\n" + std::string(80, ' ') + "\r\n" +
      "1\r\n"
      " 4\r\n"
      "2\r\n"
      "  1  0  5  3  0  0  0  0\r\n"
      "  0  0  0  0  0  0  0  0\r\n"
      "  1  0  6  3  0  0  0  0\r\n"
      "  0  0  0  0  0  0  0  0\r\n"
      "  0\r\n"
      "  0\r\n"
      "FW1  40  30  50  25" + zeros(38) + "\r\n" +
      emptyRow(2) + "\r\n" +
      "FW3  42   5  10" + zeros(39) + "\r\n" +
      "FW4  43 150" + zeros(40) + "\r\n" +
      emptyRow(5) + "\r\n" + emptyRow(6) + "\r\n" + emptyRow(7) + "\r\n" + emptyRow(8) +
      "\r\n"
      "  0\r\n"
      "  0\r\n" +
      emptyRow(1) + "\r\n" + emptyRow(2) + "\r\n" + emptyRow(3) + "\r\n" + emptyRow(4) +
      "\r\n" + emptyRow(5) + "\r\n" + emptyRow(6) + "\r\n" + emptyRow(7) + "\r\n" +
      emptyRow(8) + "\r\n" + "       0";
  EXPECT_EQ(kbaColText(job, settingsForTests(), kToday), expected);
}

TEST(KbaColTextTest, VersionOneDateNameAndEnd) {
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5"}});
  KbaColSettings settings = settingsForTests();
  settings.version = KbaColVersion::kV1;
  const std::string text = kbaColText(job, settings, kToday);
  EXPECT_EQ(lineOf(text, 1), "05.03.2024");
  EXPECT_EQ(lineOf(text, 2), "Job 7");
  EXPECT_EQ(text.substr(text.size() - 2 - emptyRow(8).size()), emptyRow(8) + "\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 32);
}

TEST(KbaColTextTest, UnitCountAndSecondColourRows) {
  struct Case {
    int pressUnits;
    const char* line7;
    const char* line10;
  };
  const Case cases[] = {
      {6, " 6", "  0  0  0  0  0  0  0  0"},
      {9, " 9", "  0  0  0  0  0  0  0  0"},
      {10, "10", "  9 10  0  0  0  0  0  0"},
      {12, "12", "  0  0  0  0  0  0  0  0"},
  };
  for (const Case& c : cases) {
    jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5"}});
    KbaColSettings settings = settingsForTests();
    settings.pressUnits = c.pressUnits;
    const std::string text = kbaColText(job, settings, kToday);
    EXPECT_EQ(lineOf(text, 7), c.line7) << c.pressUnits;
    EXPECT_EQ(lineOf(text, 10), c.line10) << c.pressUnits;
  }
}

TEST(KbaColTextTest, ColourCodesAndTheSpotCounterAcrossTheRows) {
  std::vector<TestUnit> units = {{"Gold", "0.1"}, {"cyn", "0.1"}, {"Silver", "0.1"},
                                 {"dummycolor", "0.1"}, {"", "0.1"}, {"Copper", "0.1"},
                                 {"Tin", "0.1"}, {"Zinc", "0.1"}, {"Black", "0.1"},
                                 {"Lead", "0.1"}};
  struct Case {
    bool standardColours;
    int pressUnits;
    const char* row1;
    const char* row3;
    const char* row4;
  };
  // With standard colours, row 1 numbers units 1 to 8, and row 3 carries the codes, with the spot
  // colours counted 5 to 9 in order. Without them, row 1 takes those codes and row 3 goes on
  // counting at 10 to 12, leaving the later spots 0. With eight press units, row 4 stays zero
  // although units 9 and 10 have colours.
  const Case cases[] = {
      {true, 10, "  1  2  3  4  5  6  7  8", "  5  1  6  0  0  7  8  9",
       "  3 10  0  0  0  0  0  0"},
      {false, 10, "  5  1  6  0  0  7  8  9", " 10  1 11  0  0 12  0  0",
       "  3  0  0  0  0  0  0  0"},
      {true, 8, "  1  2  3  4  5  6  7  8", "  5  1  6  0  0  7  8  9",
       "  0  0  0  0  0  0  0  0"},
  };
  for (const Case& c : cases) {
    jobs::InkKeyJob job = jobOf("job", units);
    KbaColSettings settings = settingsForTests();
    settings.standardColours = c.standardColours;
    settings.pressUnits = c.pressUnits;
    const std::string text = kbaColText(job, settings, kToday);
    EXPECT_EQ(lineOf(text, 9), c.row1) << c.standardColours;
    EXPECT_EQ(lineOf(text, 11), c.row3) << c.standardColours;
    EXPECT_EQ(lineOf(text, 12), c.row4) << c.standardColours;
  }
}

TEST(KbaColTextTest, SecondBlockUnitsTakeTheirOwnWaterValues) {
  std::vector<TestUnit> units(10, TestUnit{"Cyan", "0.5"});
  units[3].colour = "DummyColor";
  units[8].colour = " dummyCOLOR";
  jobs::InkKeyJob job = jobOf("job", units);
  const std::string text = kbaColText(job, settingsForTests(), kToday);
  EXPECT_EQ(lineOf(text, 18), emptyRow(4));
  EXPECT_EQ(lineOf(text, 25), emptyRow(1));
  EXPECT_EQ(lineOf(text, 26), "FW2  49   0  50" + zeros(39));
  EXPECT_EQ(lineOf(text, 27), emptyRow(3));
}

TEST(KbaColTextTest, WaterFromTheEarlierConsoleFile) {
  std::vector<TestUnit> units(10, TestUnit{"Cyan", "0.5"});
  jobs::InkKeyJob job = jobOf("job", units);
  KbaColSettings settings = settingsForTests();
  // Unit 1 and unit 9 have rows; unit 2's row is damaged, so its own value is used.
  settings.earlierConsoleFile =
      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\nFW1   7  20  10\r\nFW2  x  20  10\r\n"
      "FW1  66  20  10\r\nFW2 120  20  10";
  const std::string text = kbaColText(job, settings, kToday);
  // Only the water value comes from the earlier file. Its ductor 20 and key 10 are not used: the
  // ductor is 0 because the job has no inkSweep, and the key is the job's 50.
  EXPECT_EQ(lineOf(text, 15), "FW1   7   0  50" + zeros(39));
  EXPECT_EQ(lineOf(text, 16), "FW2  41   0  50" + zeros(39));
  EXPECT_EQ(lineOf(text, 25), "FW1  66   0  50" + zeros(39));
  EXPECT_EQ(lineOf(text, 26), "FW2 120   0  50" + zeros(39));
}

class KbaColTest : public ::testing::Test, public ConversionFixture {
 protected:
  // The clock is set to the same day as kToday. Water from the console is off unless a test turns
  // it on.
  KbaColTest() {
    configuration.PRESS_FORMAT = "KBA Sheetfed(*.col) v2";
    configuration.USE_WATER_FROM_CONSOLE = false;
    jobState.jobName = "Job 7";
    jobState.pressKeys = 4;
    clock.set(platform::fromUtcCalendar({2024, 3, 5, 12, 0, 0}));
  }

  std::string outputFile(const std::string& name) { return folder / ("Out/" + name); }
};

TEST_F(KbaColTest, WritesTheFileAndTellsTheScreenControlProgram) {
  platform::makeDirectory(folder / "Pellam");
  configuration.PATH_PELLAM_COMMANDSDIR = folder / "Pellam";
  platform::writeFile(config::pressSettingsPaths(folder / "Data").pressConnectionXml,
                      "<Press><PressName>Rapida 106</PressName></Press>");
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.5"}});

  configuration.PRESS_FORMAT = "kba sheetfed(*.col) V1";
  EXPECT_TRUE(writeConsoleFile(context(), configuration.PRESS_FORMAT, job));
  const std::optional<std::string> text = platform::readFile(outputFile("sendtarnconnect.COL"));
  ASSERT_TRUE(text);
  EXPECT_EQ(lineOf(*text, 1), "05.03.2024");
  EXPECT_EQ(lineOf(*text, 3), "Rapida 106");
  // Without PELLAM_CONTROL no command file is written.
  EXPECT_FALSE(platform::fileExists(folder / "Pellam/transferSolvane.xml"));

  configuration.PRESS_FORMAT = "KBA Sheetfed(*.col) v2";
  configuration.PELLAM_CONTROL = true;
  // The same output file is written again, now as version 2, and the command names the job with
  // the "Transfer" action.
  EXPECT_TRUE(writeConsoleFile(context(), "KBA Sheetfed(*.col) v2", job));
  EXPECT_EQ(lineOf(*platform::readFile(outputFile("sendtarnconnect.COL")), 1), "05.03.24");
  const std::optional<std::string> command =
      platform::readFile(folder / "Pellam/transferSolvane.xml");
  ASSERT_TRUE(command);
  EXPECT_NE(command->find("Job_Name=\"sendtarnconnect\""), std::string::npos);
  EXPECT_NE(command->find("Job_Action=\"Transfer\""), std::string::npos);
  EXPECT_TRUE(logTexts().empty());
}

TEST_F(KbaColTest, RefusesJobsBeyondTwelveUnitsAndFilesThatCannotBeMade) {
  // A thirteenth unit without a colour still fits. With "Gold" it does not, and no file is left
  // behind.
  std::vector<TestUnit> units(13, TestUnit{"Cyan", "0.5"});
  units[12].colour = "DummyColor";
  jobs::InkKeyJob fits = jobOf("fits", units);
  EXPECT_TRUE(writeKbaColV2(context(), fits));

  units[12].colour = "Gold";
  jobs::InkKeyJob tooBig = jobOf("toobig", units);
  EXPECT_FALSE(writeKbaColV2(context(), tooBig));
  EXPECT_FALSE(platform::fileExists(outputFile("toobig.COL")));

  ConversionContext missing = context();
  missing.outputFolder = folder / "NoSuchFolder";
  EXPECT_FALSE(writeKbaColV2(missing, fits));

  const std::vector<std::string> log = logTexts();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "job has more units than the COL file holds: 13 of 12");
  // rfind at position 0 is a prefix test; the error text after "error" is not compared.
  EXPECT_EQ(log[1].rfind("coudn't create file " + folder / "NoSuchFolder\\fits.COL error", 0),
            0u);
}

TEST_F(KbaColTest, ReadingKeepsTheFileForTheWaterOfTheNextJob) {
  platform::makeDirectory(folder / "Data/Temp");
  // This older copy must be gone after the read, so that only the received file remains in Temp.
  platform::writeFile(folder / "Data/Temp/older.COL", "FW1  99   0   0");
  std::vector<TestUnit> units(2, TestUnit{"Cyan", "0.5"});
  jobs::InkKeyJob first = jobOf("first", units);
  ASSERT_TRUE(writeKbaColV2(context(), first));
  // The console has changed the water of unit 2 to 63 before sending the file back.
  std::string received = *platform::readFile(outputFile("first.COL"));
  // The replacement has the same seven characters, so the columns stay aligned. Unit 1 keeps 50 in
  // the kept copy and is written as 50 again.
  received.replace(received.find("FW2  50"), 7, "FW2  63");
  platform::writeFile(folder / "In/console.col", received);

  jobs::InkKeyJob readback;
  readKbaCol(context(), folder / "In/console.col", readback);
  EXPECT_EQ(platform::findFiles(folder / "Data/Temp/*.*").size(), 1u);
  EXPECT_EQ(platform::readFile(folder / "Data/Temp/console.col"), received);

  configuration.USE_WATER_FROM_CONSOLE = true;
  jobs::InkKeyJob second = jobOf("second", units);
  ASSERT_TRUE(writeKbaColV2(context(), second));
  const std::string text = *platform::readFile(outputFile("second.COL"));
  EXPECT_EQ(lineOf(text, 15).substr(0, 7), "FW1  50");
  EXPECT_EQ(lineOf(text, 16).substr(0, 7), "FW2  63");
}

// The ZoneSettingsX and mr:InkSweep of every separation of an ink-key file.
std::vector<std::pair<std::string, std::string>> inkKeyUnits(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> units;
  const std::optional<std::string> text = platform::readFile(path);
  if (!text) return units;
  xml::XmlNode document("", "", xml::kDocument);
  document.load(*text);
  // Depth-first walk with an explicit stack. Each node with ZoneSettingsX yields its Separation
  // and zones, and its mr:InkSweep; a missing attribute gives "".
  std::vector<const xml::XmlNode*> open{&document};
  while (!open.empty()) {
    const xml::XmlNode* node = open.back();
    open.pop_back();
    if (auto zones = node->attributeValue("ZoneSettingsX")) {
      units.emplace_back(node->attributeValue("Separation").value_or("") + " " + *zones,
                         node->attributeValue("mr:InkSweep").value_or(""));
    }
    const std::vector<xml::XmlNode*> children = node->children();
    // Children are pushed in reverse, so they pop in document order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) open.push_back(*it);
  }
  return units;
}

TEST_F(KbaColTest, SentKeysComeBackInTheInkKeyFile) {
  jobState.pressUnits = 3;
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.456 0 1 0.004"},
                                                  {"DummyColor", ""},
                                                  {"Pantone 123", "0.25 0.75 0.5 0.1"}});
  job.inkSweep = {35, 0, 62.4};
  ASSERT_TRUE(writeKbaColV2(context(), job));

  jobs::InkKeyJob readback;
  // The file is read through the v1 name. The reader finds all twelve FW rows, although only three
  // press units are set.
  ASSERT_TRUE(readConsoleFile(context(), "KBA Sheetfed(*.col) v1",
                              outputFile("sendtarnconnect.COL"), readback));
  ASSERT_EQ(readback.keys.size(), 12u);
  // Key percent values are joined by ","; 0.456 gives 46, 1 gives 99, and 0.004 gives 1, as in the
  // key-column cases. Only four keys are read, the file's key count.
  EXPECT_EQ(readback.keys[0], "46,0,99,1");
  EXPECT_EQ(readback.keys[1], "0,0,0,0");
  // Without Solvane's job at hand, the colours come from the file's codes.
  EXPECT_EQ(readback.separation[0], "Cyan");
  EXPECT_EQ(readback.separation[1], "");
  EXPECT_EQ(readback.separation[2], "SPOTCOLOR 1");

  jobs::InkKeyWriter writer({context().log, clock, configuration, jobState, folder / "Solvane",
                             folder / "Log"});
  platform::makeDirectory(folder / "Solvane");
  ASSERT_TRUE(writer.writeInkKeys(readback, jobs::kInkKeysFile));
  // The writer turns the percent values back into fractions with three decimals, and the 62.4
  // sweep returns as 62.
  EXPECT_EQ(inkKeyUnits(folder / "Solvane/inkkeys.xml"),
            (std::vector<std::pair<std::string, std::string>>{
                {"Cyan 0.460 0.000 0.990 0.010 ", "35"},
                {"DummyColor 0 0 0 0", "0"},
                {"SPOTCOLOR 1 0.250 0.750 0.500 0.100 ", "62"}}));
}

TEST_F(KbaColTest, ColoursAndSidesFromSolvanesJob) {
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5"}, {"Gold", "0.2"}});
  const std::string text = kbaColText(job, kbaColSettings(context(), ""), kToday);
  jobs::InkKeyJob preview;
  // Unit 2 takes Gold and "back" from this job. Unit 3, which the job lacks, gets an empty colour
  // and "front".
  preview.appendUnit("front", "Cyan", "", 0, "", "", 0, true);
  preview.appendUnit("back", "Gold", "", 0, "", "", 0, true);
  jobs::InkKeyJob readback;
  EXPECT_EQ(readKbaColText(text, &preview, "", readback), 12);
  EXPECT_EQ(readback.separation[1], "Gold");
  EXPECT_EQ(readback.side[1], "back");
  EXPECT_EQ(readback.separation[2], "");
  EXPECT_EQ(readback.side[2], "front");
  EXPECT_EQ(readback.keys[1], "20,0,0,0");
}

TEST_F(KbaColTest, DamagedFilesReadWhatIsValidWithALogLine) {
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5"}});
  // With kbaColSettings, the key count comes from the fixture's pressKeys 4, so "20,0,0,0" has
  // four entries.
  const std::string whole = kbaColText(job, kbaColSettings(context(), ""), kToday);
  const std::string truncated = whole.substr(0, whole.find("FW4"));
  const std::pair<const char*, std::string> files[] = {
      {"empty.col", ""},
      {"garbage.col", "hello\r\nworld"},
      {"binary.col", std::string("\0\xff\r\nFW1\0 1 2", 12)},
      {"header.col", whole.substr(0, whole.find("FW1"))},
      {"names.col", "x\r\nFW1 1 2 3\r\nFW1 4 5 6\r\n"},
      {"truncated.col", truncated},
  };
  std::vector<std::string> expectedLog;
  // Read counts in file order: only the file cut before "FW4" yields units 1 to 3.
  std::vector<std::size_t> expectedUnits = {0, 0, 0, 0, 0, 3};
  std::size_t i = 0;
  for (const auto& [name, text] : files) {
    const std::string path = folder / ("In/" + std::string(name));
    platform::writeFile(path, text);
    jobs::InkKeyJob readback;
    readKbaCol(context(), path, readback);
    EXPECT_EQ(readback.keys.size(), expectedUnits[i]) << name;
    EXPECT_EQ(readback.separation.size(), expectedUnits[i]) << name;
    EXPECT_EQ(readback.inkSweep.size(), expectedUnits[i]) << name;
    expectedLog.push_back(expectedUnits[i] == 0 ? "no ink keys in press file " + path
                                                : "press file holds 3 of 12 units " + path);
    ++i;
  }
  jobs::InkKeyJob readback;
  readKbaCol(context(), folder / "In/none.col", readback);
  // A missing file logs an open failure, not the "no ink keys" line.
  expectedLog.push_back("couldn't open file " + folder / "In/none.col");
  EXPECT_EQ(logTexts(), expectedLog);
}

}  // namespace
}  // namespace kestavo::formats
