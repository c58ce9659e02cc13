/*
 * Checks the PRESSVAL.CPC text built by quickMasterDiText and writeQuickMasterDi, and what
 * readQuickMasterDiWithJob makes of it. The file has one comma-separated line per coloured unit,
 * with openings on a 0..511 scale, then a last line of ductor values for every press unit. Lines
 * end in CR LF. The fixture writes press files into In/ and reads output from Out/ of a temporary
 * folder, and jobState sets the press size, whose unit count is 4 unless a test changes it. The
 * last test sends the read-back job through the ink-key writer to check the whole round trip.
 */
#include "formats/quickmaster_di.h"

#include <gtest/gtest.h>

#include "formats/test_support.h"
#include "jobs/inkkey_writer.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;

// One unit to send: keys holds openings as fractions 0..1, and inkSweep becomes the unit's value
// on the ductor line.
struct Unit {
  std::string colour;
  std::string keys;
  double inkSweep = 0.0;
};

// Every unit goes on the front side, and the trailing arguments are the same for all units, so
// only colour, keys and sweep differ between cases.
jobs::InkKeyJob jobOf(const std::vector<Unit>& units) {
  jobs::InkKeyJob job;
  job.name = "sendtarnconnect";
  for (const Unit& unit : units) {
    job.appendUnit("front", unit.colour, unit.keys, unit.inkSweep, "", "", 0.0, true);
  }
  return job;
}

struct WriteCase {
  const char* what;
  int pressUnits;
  int pressKeys;
  std::vector<Unit> units;
  const char* expected;
};

TEST(QuickMasterDiTextTest, KeyLinesOnTheConsoleScaleThenTheDuctorLine) {
  const WriteCase cases[] = {
      {"closed, half, open, missing", 4, 4, {{"Cyan", "0 0.5 1", 35}}, "0,256,511,0\r\n35"},
      {"unit without colour: no key line, ductor kept",
       4,
       1,
       {{"Cyan", "0.1", 10}, {"", "0.2", 20}, {"Yellow", "0.3", 30.4}},
       "51\r\n153\r\n10,20,30"},
      {"blank colour counts as none", 4, 1, {{"  ", "0.2", 7}, {"Black", "0.2", 8}},
       "102\r\n7,8"},
      {"dummy units are written like any other",
       4,
       2,
       {{"DummyColor", "0.25 0.75", 0}, {"Magenta", "0.01 0.99", 99.5}},
       "128,383\r\n5,506\r\n0,100"},
      {"keys beyond the press are dropped", 4, 2, {{"Cyan", "0.1 0.2 0.3"}}, "51,102\r\n0"},
      {"empty key text gives zeros", 4, 3, {{"Cyan", ""}}, "0,0,0\r\n0"},
      {"openings outside 0..1 are closed or fully open",
       4,
       3,
       {{"Cyan", "1.2 -0.1 nonsense", 0}},
       "511,0,0\r\n0"},
      {"no more units than the press has",
       2,
       1,
       {{"Cyan", "1", 1}, {"Black", "1", 2}, {"Gold", "1", 3}},
       "511\r\n511\r\n1,2"},
      {"ductor rounded to whole, three places wide", 4, 1, {{"Cyan", "0", 123.5}}, "0\r\n124"},
      {"no units", 4, 2, {}, ""},
  };
  for (const WriteCase& c : cases) {
    jobs::InkKeyJob job = jobOf(c.units);
    EXPECT_EQ(quickMasterDiText(job, c.pressUnits, c.pressKeys), c.expected) << c.what;
  }
}

// The colourless second unit makes both key forms also agree on skipping its key line.
TEST(QuickMasterDiTextTest, KeyTextsInCommaFormWriteAsInBlankForm) {
  const jobs::InkKeyJob blanks = jobOf({{"Cyan", "0.1 0.2"}, {"", "0.3 0.4"}});
  const jobs::InkKeyJob commas = jobOf({{"Cyan", "0.1,0.2"}, {"", "0.3,0.4"}});
  EXPECT_EQ(quickMasterDiText(commas, 4, 2), quickMasterDiText(blanks, 4, 2));
}

class QuickMasterDiTest : public ::testing::Test, public ConversionFixture {
 protected:
  // Each call overwrites the same In/PRESSVAL.CPC, so a loop can reuse one path.
  std::string press(const std::string& text) {
    const std::string path = folder / "In/PRESSVAL.CPC";
    EXPECT_TRUE(platform::writeFile(path, text));
    return path;
  }
};

// A 500-byte file of the same name is already there; the exact-text check shows it is replaced,
// not appended to.
TEST_F(QuickMasterDiTest, WritesTheFixedNameIntoTheOutputFolderReplacingTheOldFile) {
  jobState.pressKeys = 2;
  ASSERT_TRUE(platform::writeFile(folder / "Out/PRESSVAL.CPC", std::string(500, 'x')));
  jobs::InkKeyJob job = jobOf({{"Cyan", "0.5 1", 12}});
  EXPECT_TRUE(writeQuickMasterDi(context(), job));
  EXPECT_EQ(platform::readFile(folder / "Out/PRESSVAL.CPC"), "256,511\r\n12");
}

// A missing folder fails when the file is opened, and 100000 keys is refused without leaving a
// file in Out/. Both failures log and answer false. The logged path shows the fixed name joined to
// the folder with a double slash.
TEST_F(QuickMasterDiTest, FileThatCannotBeWrittenOrPressTooLargeAnswersFalse) {
  jobs::InkKeyJob job = jobOf({{"Cyan", "0.5"}});
  ConversionContext missingFolder = context();
  missingFolder.outputFolder = folder / "NoSuchFolder";
  EXPECT_FALSE(writeQuickMasterDi(missingFolder, job));

  jobState.pressKeys = 100000;
  EXPECT_FALSE(writeQuickMasterDi(context(), job));
  EXPECT_FALSE(platform::fileExists(folder / "Out/PRESSVAL.CPC"));
  EXPECT_EQ(logTexts(),
            (std::vector<std::string>{
                "couldn't open file " + folder / "NoSuchFolder//PRESSVAL.CPC",
                "press size out of range for PRESSVAL.CPC: 4 units, 100000 keys"}));
}

// Percent is value / 511 x 100, rounded and capped at 100: 256 gives 50, 5 gives 1, 1 gives 0 and
// 600 gives 100. A row keeps only the values it has, so the second row reads three keys on a
// five-key press. Names and sides come from the sent job.
TEST_F(QuickMasterDiTest, ReadsPercentLimitedToOneHundredAndTheDuctorLine) {
  jobState.pressKeys = 5;
  const jobs::InkKeyJob sent = jobOf({{"Cyan", ""}, {"Black", ""}});
  jobs::InkKeyJob readback;
  readQuickMasterDiWithJob(context(), press("511,600,256,0,1\r\n0,5,6\r\n40,7,99\r\n"), sent,
                           readback);
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"100,100,50,0,0", "0,1,1"}));
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Cyan", "Black"}));
  EXPECT_EQ(readback.side, (std::vector<std::string>{"front", "front"}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{40, 7, 99}));
  EXPECT_TRUE(logTexts().empty());
}

// The writer gives a unit without colour no key line; reading keeps every key row with
// the unit it came from instead of handing it to the colourless unit before it.
TEST_F(QuickMasterDiTest, UnitWithoutColourKeepsTheFollowingUnitsInPlace) {
  // 51 and 153 read as 10 and 30 percent, and the middle unit's ductor value 20 is still read.
  jobState.pressKeys = 1;
  const jobs::InkKeyJob sent = jobOf({{"Cyan", ""}, {"", ""}, {"Yellow", ""}});
  jobs::InkKeyJob readback;
  readQuickMasterDiWithJob(context(), press("51\r\n153\r\n10,20,30"), sent, readback);
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Cyan", "", "Yellow"}));
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"10", "", "30"}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{10, 20, 30}));
}

// The third key of the first row, the third key row and the third ductor value lie beyond the
// press and are ignored.
TEST_F(QuickMasterDiTest, ReadsNoMoreUnitsAndKeysThanThePressHas) {
  jobState.pressUnits = 2;
  jobState.pressKeys = 2;
  jobs::InkKeyJob readback;
  readQuickMasterDiWithJob(context(), press("511,511,511\r\n0,0\r\n256,256\r\n1,2,3"),
                           jobs::InkKeyJob{}, readback);
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"100,100", "0,0"}));
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{1, 2}));
}

TEST_F(QuickMasterDiTest, OneLineIsTheDuctorLineAndGivesNoKeyRows) {
  jobs::InkKeyJob readback;
  const std::string path = press("10,20");
  readQuickMasterDiWithJob(context(), path, jobOf({{"Cyan", ""}}), readback);
  EXPECT_TRUE(readback.keys.empty());
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{10, 20}));
  EXPECT_EQ(logTexts(), (std::vector<std::string>{"no ink keys in press file " + path}));
}

TEST_F(QuickMasterDiTest, FilesThatAreNotValueFilesReadNothing) {
  const std::pair<const char*, std::string> files[] = {
      {"text", "hello world"},
      {"letters in a key line", "1,2,3,4\r\nx,3\r\n5"},
      {"blank key line", "1,2,3,4\r\n\r\n5"},
      {"binary", std::string("\0\xff,\x01,,\r\n\0", 9)},
      {"empty", ""},
      {"line ends only", "\r\n\r\n"},
  };
  std::vector<std::string> expectedLog;
  for (const auto& [what, text] : files) {
    jobs::InkKeyJob readback;
    const std::string path = press(text);
    readQuickMasterDiWithJob(context(), path, jobOf({{"Cyan", ""}}), readback);
    EXPECT_TRUE(readback.keys.empty()) << what;
    EXPECT_TRUE(readback.separation.empty()) << what;
    EXPECT_TRUE(readback.inkSweep.empty()) << what;
    expectedLog.push_back("no value file layout in press file " + path);
  }
  jobs::InkKeyJob readback;
  readQuickMasterDi(context(), folder / "In/none.CPC", readback);
  EXPECT_TRUE(readback.side.empty());
  expectedLog.push_back("couldn't open file " + folder / "In/none.CPC");
  EXPECT_EQ(logTexts(), expectedLog);
}

// Cyan's 0, 0.25, 0.5 and 1 go out as 0, 128, 256 and 511 and come back as 0, 25, 50 and 100
// percent. 0.333 becomes 170, then 33 %, printed as 0.330, and the sweep 18.9 is written as 19.
// The colourless unit and the unsent fourth unit are expected as DummyColor partitions with closed
// keys.
TEST_F(QuickMasterDiTest, SentKeysComeBackInTheInkKeyFileWithinTheScale) {
  jobState.pressKeys = 4;
  jobs::InkKeyJob sent = jobOf({{"Cyan", "0 0.25 0.5 1", 42},
                                {"", "0.5", 7},
                                {"Pantone 805", "0.333 0.996", 18.9}});
  ASSERT_TRUE(writeQuickMasterDi(context(), sent));
  jobs::InkKeyJob readback;
  readback.name = "Job 1";
  readQuickMasterDiWithJob(context(), folder / "Out/PRESSVAL.CPC", sent, readback);

  jobs::InkKeyWriter writer({context().log, clock, configuration, jobState, folder / "Data",
                             folder / "Data"});
  ASSERT_TRUE(writer.writeInkKeys(readback, jobs::kInkKeysFile));
  const std::string inkKeys = platform::readFile(folder / "Data/inkkeys.xml").value_or("");
  for (const char* unit : {
           "Separation=\"Cyan\" ZoneSettingsX=\"0.000 0.250 0.500 1.000 \" mr:InkSweep=\"42\"",
           "Separation=\"DummyColor\" ZoneSettingsX=\"0 0 0 0\" mr:InkSweep=\"0\"",
           "Separation=\"Pantone 805\" ZoneSettingsX=\"0.330 1.000 0.000 0.000 \" "
           "mr:InkSweep=\"19\"",
           "Separation=\"DummyColor\" ZoneSettingsX=\"0 0 0 0\" mr:InkSweep=\"000\""}) {
    EXPECT_NE(inkKeys.find(unit), std::string::npos) << unit << "\n" << inkKeys;
  }
}

}  // namespace
}  // namespace kestavo::formats
