/*
 * Tests the Hamada CSV writer and reader. hamadaCsvText is checked against a table of jobs, press
 * sizes and expected texts. writeHamadaCsv writes into the fixture's Out folder, and its failures
 * are checked too. readHamadaCsv reads files that the writer made or that press() puts into In.
 * The fixture supplies folder, jobState, context() and logTexts(), and the log tests compare
 * logTexts() with every line in order.
 */
#include "formats/hamada_csv.h"

#include <gtest/gtest.h>

#include "formats/test_support.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;
using testing::TestUnit;

// One row of the write table: `what` tags a failure, `units` are colour and key-text pairs that
// jobOf turns into a job, and `expected` is the whole file text with CR LF endings.
struct WriteCase {
  const char* what;
  int pressUnits;
  int pressKeys;
  std::vector<TestUnit> units;
  const char* expected;
};

// Worked values the table expects: 0.456 writes as 46.0, 0.996 and 1.0 as 99.0, 0.006 as 1.0 and
// 0.004 as 0.0. "MAG " keeps its trailing blank and is not renamed, because only left blanks are
// trimmed before the short names are matched. The key count shapes only the header, so 20 values
// still write on a 16-key press. The units written are capped at pressUnits, which is why Gold is
// dropped on a 2-unit press.
TEST(HamadaCsvTextTest, HeaderAndOneLinePerColouredUnit) {
  const WriteCase cases[] = {
      {"one key", 4, 1, {{"Cyan", "0.5"}}, "0.0,1\r\nCYAN,50.0\r\n"},
      {"dummy fourth unit leaves no gap",
       4,
       2,
       {{"Cyan", "0.1 0.2"}, {"Magenta", "0.3 0.4"}, {"Yellow", "0 1.0"},
        {"DummyColor", "0.5 0.5"}},
       "0.0,1,2\r\nCYAN,10.0,20.0\r\nMAGENTA,30.0,40.0\r\nYELLOW,0.0,99.0\r\n"},
      {"every value of a long row",
       1,
       16,
       {{"Black", "0 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0.08 0.09 0.1 0.11 0.12 0.13 0.14 "
                  "0.15 0.16 0.17 0.18 0.19"}},
       "0.0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\nBLACK,0.0,1.0,2.0,3.0,4.0,5.0,6.0,"
       "7.0,8.0,9.0,10.0,11.0,12.0,13.0,14.0,15.0,16.0,17.0,18.0,19.0\r\n"},
      {"short names, spot colours, left blanks",
       6,
       1,
       {{"yel", "0.456"}, {"Pantone 123", "0.996"}, {"  blk", "1"}, {"MAG ", "0"},
        {"cyn", "0.004"}, {"Gold", "0.006"}},
       "0.0,1\r\nYELLOW,46.0\r\nPANTONE 123,99.0\r\nBLACK,99.0\r\nMAG ,0.0\r\nCYAN,0.0\r\n"
       "GOLD,1.0\r\n"},
      {"units without colour write nothing",
       4,
       1,
       {{"", "0.5"}, {"   ", "0.5"}, {"dummycolor", "0.5"}, {" DUMMYCOLOR", "0.5"}},
       "0.0,1\r\n"},
      {"no more units than the press has",
       2,
       1,
       {{"Cyan", "0.1"}, {"Black", "0.2"}, {"Gold", "0.3"}},
       "0.0,1\r\nCYAN,10.0\r\nBLACK,20.0\r\n"},
      {"empty key text", 1, 2, {{"Cyan", ""}}, "0.0,1,2\r\nCYAN,0.0\r\n"},
      {"no keys", 1, 0, {{"Cyan", "0.1"}}, "0.0,\r\nCYAN,10.0\r\n"},
  };
  // Each case runs on a fresh job, and c.what names the failing row.
  for (const WriteCase& c : cases) {
    jobs::InkKeyJob job = jobOf("job", c.units);
    EXPECT_EQ(hamadaCsvText(job, c.pressUnits, c.pressKeys), c.expected) << c.what;
  }
}

// Key texts split by commas must give the same file as key texts split by blanks, so the writer
// need not know which form a job holds.
TEST(HamadaCsvTextTest, KeyTextsInCommaFormWriteAsInBlankForm) {
  const jobs::InkKeyJob blanks = jobOf("job", {{"Cyan", "0.1 0.2"}, {"DummyColor", "0.3 0.4"}});
  const jobs::InkKeyJob commas = jobOf("job", {{"Cyan", "0.1,0.2"}, {"DummyColor", "0.3,0.4"}});
  EXPECT_EQ(hamadaCsvText(commas, 4, 2), hamadaCsvText(blanks, 4, 2));
}

// press() writes `text` to folder/In/<name> and returns the path; a failed write fails the test
// there instead of showing up later as a read error.
class HamadaCsvTest : public ::testing::Test, public ConversionFixture {
 protected:
  std::string press(const std::string& name, const std::string& text) {
    const std::string path = folder / ("In/" + name);
    EXPECT_TRUE(platform::writeFile(path, text));
    return path;
  }
};

// The path joins the Out folder and the name with the ".CSV" extension.
TEST_F(HamadaCsvTest, WritesJobNameWithCsvIntoTheOutputFolder) {
  jobState.pressKeys = 2;
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.1 0.2"}});
  EXPECT_TRUE(writeHamadaCsv(context(), job));
  EXPECT_EQ(platform::readFile(folder / "Out/sendtarnconnect.CSV"),
            "0.0,1,2\r\nCYAN,10.0,20.0\r\n");

  // A name that already ends in ".csv" is expected to get no second extension.
  job.name = "again.csv";
  EXPECT_TRUE(writeHamadaCsv(context(), job));
  EXPECT_TRUE(platform::fileExists(folder / "Out/again.csv"));
  EXPECT_FALSE(platform::fileExists(folder / "Out/again.csv.CSV"));
}

// Both failures are expected to answer false and log one line each, with the path that
// hamadaCsvPath builds, including its "//".
TEST_F(HamadaCsvTest, FileThatCannotBeWrittenAnswersFalse) {
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.1"}});
  platform::makeDirectory(folder / "Out/job.CSV");  // the name is taken by a folder
  EXPECT_FALSE(writeHamadaCsv(context(), job));

  ConversionContext missingFolder = context();
  missingFolder.outputFolder = folder / "NoSuchFolder";
  EXPECT_FALSE(writeHamadaCsv(missingFolder, job));
  EXPECT_EQ(logTexts(),
            (std::vector<std::string>{"couldn't open file " + folder / "Out//job.CSV",
                                      "couldn't open file " + folder / "NoSuchFolder//job.CSV"}));
}

TEST_F(HamadaCsvTest, ReadsUnitsAcrossLineEndsWithTheExtraEmptyColour) {
  const std::string path = press("job.CSV",
                                 "0.0,1,2,3,4\r\nCYAN,10.0,20.0,0.0,40.0\r\n"
                                 "BLACK,0.0,0.0,0.0,0.0\r\n");
  jobs::InkKeyJob readback;
  readHamadaCsv(context(), path, readback);
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"CYAN", "BLACK", ""}));
  EXPECT_EQ(readback.side, (std::vector<std::string>{"front", "front", "front"}));
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"10.0,20.0,0.0,40", "0.0,0.0,0.0, 0"}));
  ASSERT_EQ(readback.inkSweep.size(), 2u);
  EXPECT_NEAR(readback.inkSweep[0], 70.0 / 3.0, 1e-9);
  EXPECT_EQ(readback.inkSweep[1], 0.0);
  EXPECT_TRUE(logTexts().empty());
}

// Round trip: DummyColor is never written, so it never reads back. 0.05, 0.5 and 1 write as 5.0,
// 50.0 and 99.0, so the ductor values are 154/3 and (20+40)/2 = 30.
TEST_F(HamadaCsvTest, ReadsBackWhatTheWriterWrote) {
  jobState.pressKeys = 3;
  jobs::InkKeyJob job =
      jobOf("job", {{"Cyan", "0.05 0.5 1"}, {"DummyColor", "0 0 0"}, {"Pantone 805", "0.2 0 0.4"}});
  ASSERT_TRUE(writeHamadaCsv(context(), job));
  jobs::InkKeyJob readback;
  readHamadaCsv(context(), folder / "Out/job.CSV", readback);
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"CYAN", "PANTONE 805", ""}));
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"5.0,50.0,99", "20.0,0.0,40"}));
  ASSERT_EQ(readback.inkSweep.size(), 2u);
  EXPECT_NEAR(readback.inkSweep[0], 154.0 / 3.0, 1e-9);
  EXPECT_NEAR(readback.inkSweep[1], 30.0, 1e-9);
}

// The colour is the whole first comma piece, so digits inside a name, even ones matching the key
// count, stay in the name. 2.0 as a last value reads back as " 2".
TEST_F(HamadaCsvTest, ColourNameKeepsDigitsEqualToTheKeyCount) {
  const std::string path =
      press("job.CSV", "0.0,1,2\r\nPANTONE 2022,2.0,22.0\r\nGOLD 22.0,1.0,2.0\r\n");
  jobs::InkKeyJob readback;
  readHamadaCsv(context(), path, readback);
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"PANTONE 2022", "GOLD 22.0", ""}));
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"2.0,22", "1.0, 2"}));
}

// Each line is one unit, so a 20-value line does not spill over. The ductor values are
// (1+...+20)/20 = 10.5, 50 and (30+40)/2 = 35.
TEST_F(HamadaCsvTest, EveryLineIsOneUnitWhateverItsLength) {
  // The writer puts every value of a unit on its line, 20 values on a 16-key press too.
  jobState.pressKeys = 16;
  std::string twenty;
  for (int key = 1; key <= 20; ++key) {
    // Builds "0.01 0.02 ... 0.20", one value per key 1 to 20.
    twenty += platform::cformat(key > 1 ? " 0.%02d" : "0.%02d", key);
  }
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", twenty}, {"Black", "0.5"}, {"Gold", "0.3 0.4"}});
  ASSERT_TRUE(writeHamadaCsv(context(), job));
  jobs::InkKeyJob readback;
  readHamadaCsv(context(), folder / "Out/job.CSV", readback);
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"CYAN", "BLACK", "GOLD", ""}));
  ASSERT_EQ(readback.keys.size(), 3u);
  EXPECT_EQ(readback.keys[0],
            "1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,10.0,11.0,12.0,13.0,14.0,15.0,16.0,17.0,18.0,"
            "19.0,20");
  EXPECT_EQ(readback.keys[1], "50");
  EXPECT_EQ(readback.keys[2], "30.0,40");
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{10.5, 50, 35}));

  // Lines of a console file that end in "\n" alone, and blank lines, read the same.
  jobs::InkKeyJob fromLf;
  // The blank line is skipped without using up a unit, and LF endings split lines just as CR LF
  // endings do.
  readHamadaCsv(context(), press("lf.CSV", "0.0,1,2\nCYAN,1.0,2.0,3.0\n\nBLACK,4.0\n"),
                fromLf);
  EXPECT_EQ(fromLf.separation, (std::vector<std::string>{"CYAN", "BLACK", ""}));
  EXPECT_EQ(fromLf.keys, (std::vector<std::string>{"1.0,2.0, 3", " 4"}));
  EXPECT_TRUE(logTexts().empty());
}

// With 14 unit lines, only 12 are read. Because the cap was reached, no empty colour is added, so
// separation also has 12 entries. The 12th line's 12.0 reads back as "12".
TEST_F(HamadaCsvTest, ReadsNoMoreThanTwelveUnits) {
  std::string text = "0.0,1\r\n";
  for (int unit = 1; unit <= 14; ++unit) text += "CYAN," + std::to_string(unit) + ".0\r\n";
  jobs::InkKeyJob readback;
  readHamadaCsv(context(), press("big.CSV", text), readback);
  EXPECT_EQ(readback.keys.size(), 12u);
  EXPECT_EQ(readback.separation.size(), 12u);
  EXPECT_EQ(readback.keys.back(), "12");
}

// A first piece that is not a plain number is refused. A header with nothing after it (a single
// line with no line ending counts as only a header) reads no units. Every case is expected to give
// the "no ink keys" log line.
TEST_F(HamadaCsvTest, MissingOrUnreadableFilesReadNothingWithALogLine) {
  const std::pair<const char*, std::string> files[] = {
      {"garbage.CSV", "hello world\r\nCYAN,10.0\r\n"},
      {"header only.CSV", "0.0,1,2,3,4\r\n"},
      {"negative.CSV", "0.0,-3x,1,2,3,4,5"},
      {"no header.CSV", "CYAN,10.0,20.0\r\nBLACK,1.0,2.0\r\n"},
      {"binary.CSV", std::string("\0\xff,\x01,,\r\n\0", 9)},
      {"empty.CSV", ""},
  };
  std::vector<std::string> expectedLog;
  // Each file gets a fresh job, and its expected log line is added in the same order the reads
  // happen.
  for (const auto& [name, text] : files) {
    jobs::InkKeyJob readback;
    const std::string path = press(name, text);
    readHamadaCsv(context(), path, readback);
    EXPECT_TRUE(readback.keys.empty()) << name;
    EXPECT_TRUE(readback.inkSweep.empty()) << name;
    expectedLog.push_back("no ink keys in press file " + path);
  }
  // A missing file is expected to leave even separation empty and to log "couldn't open file"
  // instead.
  jobs::InkKeyJob readback;
  readHamadaCsv(context(), folder / "In/none.CSV", readback);
  EXPECT_TRUE(readback.separation.empty());
  expectedLog.push_back("couldn't open file " + folder / "In/none.CSV");
  EXPECT_EQ(logTexts(), expectedLog);
}

}  // namespace
}  // namespace kestavo::formats
