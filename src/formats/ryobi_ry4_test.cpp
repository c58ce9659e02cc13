/*
 * Tests the RY4 writer and reader at three levels: the two-byte key encoding, the byte layout that
 * ry4FileBytes builds from a job, a template and an earlier console file, and the file-level calls
 * writeRyobiRy4 and readRyobiRy4 on a temporary folder tree. The fixture installs the real
 * template, so exact bytes such as the per-unit console byte 0x14 + unit index can be checked. The
 * later tests chain calls: a read leaves a copy in "Data/Temp", the next write takes its console
 * bytes from that copy, and a dispatched send empties "Temp" again.
 */
#include "formats/ryobi_ry4.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "formats/console_dispatch.h"
#include "formats/readback_round_trip_for_tests.h"
#include "formats/test_support.h"

// The installed template Templates/ryobitemplate.ry4 (4000 bytes) was made once with a
// python3 snippet: the header "000032 RTEMPLATE" with colour codes 1, 2, 3, 4; sixteen
// 198-byte unit records (units 1-4 with all keys at 01 00, byte 194 = 0x14 + unit index);
// then "RY4SETUP" and bytes (i * 7) % 251 up to 4000 bytes, standing for the console's
// own settings.

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;
using testing::TestUnit;
using testing::bytesOf;
using testing::jobWithSweeps;
using testing::patternedTemplate;



// Joins `count` copies of `value` with single blanks, so manyKeys(3, "0.5") gives "0.5 0.5 0.5"; a
// count of 0 or less still gives one copy because the loop is skipped.
std::string manyKeys(int count, const std::string& value) {
  std::string keys = value;
  for (int i = 1; i < count; ++i) keys += " " + value;
  return keys;
}


// The cases pin down rounding: "0.125" is 12.5 % → 51 = 0x33, and "0.004" is 0.4 % → 2.6, kept as
// 2, so the value is truncated. Only exactly 100 % is taken as 99: "0.997" gives 399 = 0x18F,
// "1.5" gives 601 = 0x259, and "1e9" saturates at 0xFFFF. Empty, non-numeric and negative text
// read as 0 and give 1.
TEST(Ry4KeyValueTest, PercentTimesFourPlusOne) {
  const std::pair<const char*, int> cases[] = {
      {"0", 0x0001},     {"0.5", 0x00C9},  {"0.99", 0x018D}, {"1", 0x018D},
      {"1.0", 0x018D},   {"0.997", 0x018F}, {"0.125", 0x0033}, {"0.004", 0x0002},
      {"", 0x0001},      {"abc", 0x0001},  {"-0.3", 0x0001}, {"1.5", 0x0259},
      {"1e9", 0xFFFF},
  };
  for (const auto& [piece, expected] : cases) {
    EXPECT_EQ(ry4KeyValue(piece), expected) << piece;
  }
}

// One ry4FileBytes call: `sweeps` becomes the job's ductor per unit, and `expected` lists byte
// runs that must appear at the given file offsets.
struct FileCase {
  const char* what;
  int pressUnits;
  int pressKeys;
  const char* jobName;
  std::vector<TestUnit> units;
  std::vector<double> sweeps;
  // Expected bytes at offsets of the file.
  std::vector<std::pair<std::size_t, std::string>> expected;
};

TEST(Ry4FileBytesTest, HeaderRecordsAndTemplateTail) {
  // 1200 bytes is longer than the records of every press in the cases (at most 48 + 8 * 198 = 1632
  // would not be, but the largest press here has 8 units only in the header case), so the tail
  // check below usually runs.
  const std::string templ = patternedTemplate(1200);
  const std::string zeros28(28, '\0');
  // Layout the cases rely on: the header is a six-digit key count, " R", an eight-character name
  // padded with '0', then one colour code per unit from offset 16 (Black 1, Cyan 2, Magenta 3,
  // Yellow 4, spot colours 5 and up). Each record is 97 keys (194 bytes), the console byte at 194,
  // the ductor doubled at 196 (12.6 → 25, 200 → 400 → low byte 0x90). Keys without a value are 00
  // 00, which is unlike "0" (01 00), and key 98 and beyond are dropped.
  const FileCase cases[] = {
      {"header of a 32-key press",
       4, 32, "abc",
       {{"Cyan", "0"}, {"Magenta", "0"}, {"Yellow", "0"}, {"Black", "0"}},
       {},
       {{0, "000032 Rabc00000" + bytesOf({2, 3, 4, 1}) + zeros28}}},
      {"key count and job name are cut to their fields",
       1, 1234567, "  LongJobName  ", {{"Cyan", "0"}}, {},
       {{0, "123456 RLongJobN"}}},
      {"spot colours count on from 5; empty and dummy units have code 0",
       8, 16, "j",
       {{"Gold", "0"}, {"Cyan", "0"}, {"Silver", "0"}, {"DummyColor", "0"}, {"", "0"},
        {" Copper", "0"}, {"key", "0"}},
       {},
       {{16, bytesOf({5, 2, 6, 0, 0, 7, 1, 0, 0})}}},
      {"units beyond the press get no code",
       2, 16, "j", {{"Cyan", "0"}, {"Black", "0"}, {"Gold", "0"}}, {},
       {{16, bytesOf({2, 1, 0})}}},
      {"key values, two bytes each; keys without a value stay 0",
       1, 16, "j", {{"Cyan", "0 0.5 0.99 1 0.997 0.125"}}, {},
       {{48, bytesOf({0x01, 0, 0xC9, 0, 0x8D, 1, 0x8D, 1, 0x8F, 1, 0x33, 0, 0, 0})}}},
      {"ductor doubled, low byte; console byte from the template",
       2, 16, "j", {{"Cyan", "0"}, {"Black", "0"}}, {12.6, 200},
       {{48 + 194, std::string(1, templ[48 + 194]) + bytesOf({0, 25, 0})},
        {48 + 198 + 196, bytesOf({0x90, 0})}}},
      {"a dummy unit is all zeros",
       1, 16, "j", {{"DummyColor", "0.5 0.5"}}, {7},
       {{48, std::string(198, '\0')}, {246, templ.substr(246, 10)}}},
      {"an empty key text writes zero keys",
       1, 16, "j", {{"Cyan", ""}}, {3},
       {{48, std::string(194, '\0') + templ[242] + bytesOf({0, 6, 0})}}},
      {"no more than 97 keys",
       1, 16, "j", {{"Cyan", manyKeys(100, "0.5")}}, {},
       {{48 + 192, bytesOf({0xC9, 0}) + templ[242]}}},
  };
  for (const FileCase& c : cases) {
    jobs::InkKeyJob job = jobWithSweeps(c.units, c.sweeps);
    const std::string file = ry4FileBytes(job, c.jobName, c.pressUnits, c.pressKeys, templ, "");
    // The bytes the writer computes itself; everything from here on is copied from the template.
    const std::size_t own = 48 + 198 * static_cast<std::size_t>(c.pressUnits);
    // The file is never shorter than the template and never shorter than its own records.
    ASSERT_EQ(file.size(), std::max(own, templ.size())) << c.what;
    // With a template shorter than the records there is no tail to compare.
    if (own < templ.size()) {
      EXPECT_EQ(file.substr(own), templ.substr(own)) << c.what;
    }
    for (const auto& [offset, bytes] : c.expected) {
      EXPECT_EQ(file.substr(offset, bytes.size()), bytes) << c.what << " at " << offset;
    }
  }
}

// Four units end at 48 + 4 * 198 = 840, and 0.4 is 40 % → 40 * 4 + 1 = 161 = 0xA1. The send job's
// own key text is expected to stay as given.
TEST(Ry4FileBytesTest, FourUnitsWrite840BytesThenTheTemplate) {
  const std::string templ = patternedTemplate(1200);
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.1"}, {"Magenta", "0.2"}, {"Yellow", "0.3"},
                                      {"Black", "0.4"}});
  const std::string file = ry4FileBytes(job, "job", 4, 16, templ, "");
  EXPECT_EQ(file.substr(840), templ.substr(840));
  EXPECT_EQ(file.substr(48 + 3 * 198, 2), bytesOf({0xA1, 0}));  // 40 % of the fourth unit
  EXPECT_EQ(job.keys[0], "0.1");

  // A template that ends within the records adds nothing.
  EXPECT_EQ(ry4FileBytes(job, "job", 4, 16, templ.substr(0, 500), "").size(), 840u);
}

// The console byte of unit i sits at 48 + 198 * i + 194. The earlier file (500 bytes) is used
// where it reaches that offset, otherwise the template (700 bytes), otherwise 0. The spot unit
// "Gold" is handled like any coloured unit.
TEST(Ry4FileBytesTest, ConsoleByteComesFromTheEarlierConsoleFileWhereItHoldsIt) {
  const std::string templ = patternedTemplate(700);
  const std::string earlier(500, '\x77');
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0"}, {"Black", "0"}, {"Gold", "0"},
                                      {"Yellow", "0"}});
  const std::string file = ry4FileBytes(job, "job", 4, 16, templ, earlier);
  EXPECT_EQ(file[48 + 194], '\x77');            // offset 242: in the earlier file
  EXPECT_EQ(file[48 + 198 + 194], '\x77');      // offset 440: in the earlier file
  EXPECT_EQ(file[48 + 396 + 194], templ[638]);  // offset 638: only the template has it
  EXPECT_EQ(file[48 + 594 + 194], '\0');        // offset 836: neither
}

class RyobiRy4Test : public ::testing::Test, public ConversionFixture {
 protected:
  // The two folders are the places the writer and reader use for templates and for the kept
  // console file.
  RyobiRy4Test() {
    // Earlier console files are purged by their age on this clock.
    clock.set(std::chrono::system_clock::now() + std::chrono::hours(1));
    platform::makeDirectory(folder / "Templates");
    platform::makeDirectory(folder / "Data/Temp");
    // A missing source template gives an empty string, which the 4000-byte assertion of the first
    // file test then catches.
    installedTemplate =
        platform::readFile(std::string(KESTAVO_SOURCE_DIR) + "/Templates/ryobitemplate.ry4")
            .value_or("");
    platform::writeFile(folder / "Templates/ryobitemplate.ry4", installedTemplate);
  }

  // The default name is the job name most tests use, with the writer's ".RY4" ending.
  std::string written(const std::string& name = "sendtarnconnect.RY4") {
    return platform::readFile(folder / ("Out/" + name)).value_or("");
  }

  std::string installedTemplate;
};

// The header name comes from jobState ("Leaflet", padded to "Leaflet0"), while the file name comes
// from the job's name. "PMS 185" is the first spot colour and gets code 5. Keys 0.5 and 0.25 give
// 0xC9 and 0x65. Units 1 and 4 keep template console bytes 0x14 and 0x17, with ductors 12.6 → 25
// and 5 → 10. Because 840 < 4000, the file has the template's size.
TEST_F(RyobiRy4Test, WritesTheJobOverTheInstalledTemplate) {
  ASSERT_EQ(installedTemplate.size(), 4000u);
  jobState.pressUnits = 4;
  jobState.pressKeys = 32;
  jobState.jobName = "Leaflet";
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.5 0.25"}, {"Magenta", "1"},
                                                  {"Yellow", "0"}, {"PMS 185", "0.1"}});
  job.inkSweep = {12.6, 30, 0, 5};
  ASSERT_TRUE(writeRyobiRy4(context(), job));
  const std::string file = written();
  ASSERT_EQ(file.size(), installedTemplate.size());
  EXPECT_EQ(file.substr(0, 20), "000032 RLeaflet0" + bytesOf({2, 3, 4, 5}));
  EXPECT_EQ(file.substr(48, 4), bytesOf({0xC9, 0, 0x65, 0}));
  EXPECT_EQ(file.substr(48 + 194, 3), bytesOf({0x14, 0, 25}));
  EXPECT_EQ(file.substr(48 + 3 * 198 + 194, 3), bytesOf({0x17, 0, 10}));
  EXPECT_EQ(file.substr(840), installedTemplate.substr(840));
  EXPECT_TRUE(logTexts().empty());
}

// With the option on and no string set, the file is "transfer.RY4". A string that already ends in
// ".ry4" is used as it is, and no file is named after the job.
TEST_F(RyobiRy4Test, FileNameFromTheStaticNameOption) {
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.5"}});
  configuration.RY4_STATIC_NAME = true;
  ASSERT_TRUE(writeRyobiRy4(context(), job));
  EXPECT_FALSE(written("transfer.RY4").empty());
  configuration.RY4_STATIC_NAME_STRING = "press.ry4";
  ASSERT_TRUE(writeRyobiRy4(context(), job));
  EXPECT_TRUE(platform::fileExists(folder / "Out/press.ry4"));
  EXPECT_FALSE(platform::fileExists(folder / "Out/press.ry4.RY4"));
  EXPECT_FALSE(platform::fileExists(folder / "Out/sendtarnconnect.RY4"));
}

// Each failing call adds exactly one log line in call order: too many units, an output folder that
// does not exist (the path is joined with "//"), an empty template and a deleted template. None of
// the calls leaves a file behind.
TEST_F(RyobiRy4Test, FailuresWriteNoFileAndSayWhy) {
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5"}});
  jobState.pressUnits = 33;
  EXPECT_FALSE(writeRyobiRy4(context(), job));
  jobState.pressUnits = 4;

  ConversionContext noFolder = context();
  noFolder.outputFolder = folder / "Missing";
  EXPECT_FALSE(writeRyobiRy4(noFolder, job));

  platform::writeFile(folder / "Templates/ryobitemplate.ry4", "");
  EXPECT_FALSE(writeRyobiRy4(context(), job));
  platform::deleteFile(folder / "Templates/ryobitemplate.ry4");
  EXPECT_FALSE(writeRyobiRy4(context(), job));

  EXPECT_FALSE(platform::fileExists(folder / "Out/job.RY4"));
  EXPECT_EQ(logTexts(), (std::vector<std::string>{
                            "RY4 file holds at most 32 units, press has 33",
                            "couldn't open file " + folder / "Missing//job.RY4",
                            "empty template", "missing template"}));
}

// The command file "transferSolvane.xml" is written only once PELLAM_CONTROL is on. It names the
// RY4 file and the action "Transfer".
TEST_F(RyobiRy4Test, TellsTheScreenControlProgramWhenItIsInUse) {
  platform::makeDirectory(folder / "Pellam");
  configuration.PATH_PELLAM_COMMANDSDIR = folder / "Pellam";
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.5"}});
  ASSERT_TRUE(writeRyobiRy4(context(), job));
  EXPECT_FALSE(platform::fileExists(folder / "Pellam/transferSolvane.xml"));

  configuration.PELLAM_CONTROL = true;
  ASSERT_TRUE(writeRyobiRy4(context(), job));
  const std::string command =
      platform::readFile(folder / "Pellam/transferSolvane.xml").value_or("");
  EXPECT_NE(command.find("Job_Name=\"sendtarnconnect.RY4\""), std::string::npos) << command;
  EXPECT_NE(command.find("Job_Action=\"Transfer\""), std::string::npos) << command;

  configuration.RY4_STATIC_NAME = true;
  configuration.RY4_STATIC_NAME_STRING = "press";
  ASSERT_TRUE(writeRyobiRy4(context(), job));
  const std::string staticCommand =
      platform::readFile(folder / "Pellam/transferSolvane.xml").value_or("");
  EXPECT_NE(staticCommand.find("Job_Name=\"transfer\""), std::string::npos) << staticCommand;
}

// This is a round trip through the file. DummyColor was written as zeros with code 0, so it reads
// back with an empty colour, no keys and ductor 0, and "Gold" reads back as the first spot name
// "S1". A value of 1 comes back as 99.00. The ductor is halved from the stored byte: 12.6 → 25 →
// 12.5, 40 → 80 → 40, and 0.4 → 0.8 → 0 → 0.
TEST_F(RyobiRy4Test, ReadsBackWhatTheWriterWroteIntoTheInkKeyFile) {
  jobState.pressUnits = 4;
  jobState.pressKeys = 4;
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0 0.5 0.99 0.125"}, {"DummyColor", "0.3"},
                                      {"Gold", "1 0.2"}, {"Black", "0.01 0.02 0.03 0.04"}});
  job.inkSweep = {12.6, 9, 40, 0.4};
  ASSERT_TRUE(writeRyobiRy4(context(), job));

  jobs::InkKeyJob readback;
  readRyobiRy4(context(), folder / "Out/job.RY4", readback);
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Cyan", "", "S1", "Black"}));
  EXPECT_EQ(readback.side, (std::vector<std::string>(4, "front")));
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"0.00,50.00,99.00,12.50", "",
                                                     "99.00,20.00,0.00,0.00",
                                                     "1.00,2.00,3.00,4.00"}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{12.5, 0, 40, 0}));

  // In the ink key file written from the readback, percents become fractions again and the unit
  // without colour appears as DummyColor with zero keys.
  const std::string inkKeys = testing::inkKeysFileFor(readback, jobState);
  using testing::separationAttributes;
  for (const std::string& expected :
       {separationAttributes("Cyan", "0.000 0.500 0.990 0.125 ", "12"),
        separationAttributes("DummyColor", "0 0 0 0", "0"),
        separationAttributes("S1", "0.990 0.200 0.000 0.000 ", "40"),
        separationAttributes("Black", "0.010 0.020 0.030 0.040 ", "0")}) {
    EXPECT_NE(inkKeys.find(expected), std::string::npos) << expected << "\n" << inkKeys;
  }
}

// The Temp file "older.ry4" is gone after the read because the fixture clock runs an hour ahead.
// The read file itself is kept byte for byte, so the next write takes unit 2's changed byte 0x5A
// from it and unit 1's 0x14 from the same copy.
TEST_F(RyobiRy4Test, TheReadFileBecomesTheEarlierConsoleFileOfTheNextWrite) {
  jobState.pressUnits = 2;
  platform::writeFile(folder / "Data/Temp/older.ry4", "old");
  std::string console = installedTemplate;
  console[48 + 198 + 194] = '\x5A';  // the console changed its setting of unit 2
  platform::writeFile(folder / "In/CONSOLE.RY4", console);

  jobs::InkKeyJob readback;
  readRyobiRy4(context(), folder / "In/CONSOLE.RY4", readback);
  EXPECT_FALSE(platform::fileExists(folder / "Data/Temp/older.ry4"));
  EXPECT_EQ(platform::readFile(folder / "Data/Temp/CONSOLE.RY4"), console);

  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5"}, {"Black", "0.5"}});
  ASSERT_TRUE(writeRyobiRy4(context(), job));
  const std::string file = written("job.RY4");
  EXPECT_EQ(file[48 + 194], '\x14');
  EXPECT_EQ(file[48 + 198 + 194], '\x5A');

  // A send of the format reads the console's file before it empties "Temp": the
  // setting reaches the console once more, and the next send starts from the template.
  ASSERT_TRUE(writeConsoleFile(context(), "ryobi(*.ry4)", job));
  EXPECT_EQ(written("job.RY4")[48 + 198 + 194], '\x5A');
  EXPECT_FALSE(platform::fileExists(folder / "Data/Temp/CONSOLE.RY4"));
  ASSERT_TRUE(writeConsoleFile(context(), "ryobi(*.ry4)", job));
  EXPECT_EQ(written("job.RY4")[48 + 198 + 194], '\x15');
}

// Colours and sides come from the preview job by unit index. The fifth unit, beyond the preview's
// four, gets "" and "front" and has no keys, because it was written without a colour code.
TEST_F(RyobiRy4Test, ColoursAndSidesComeFromSolvanesCurrentJob) {
  jobState.pressUnits = 5;
  jobState.pressKeys = 2;
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.1 0.2"}, {"Pantone 185", "0.3 0.4"},
                                      {"Black", "0.5 0.6"}, {"Gold", "0.7 0.8"}});
  ASSERT_TRUE(writeRyobiRy4(context(), job));

  // Solvane's current job prints two units on each side.
  jobs::InkKeyJob preview = jobOf("current", {{"Cyan", ""}, {"Pantone 185", ""},
                                              {"Black", ""}, {"Gold", ""}});
  preview.side = {"front", "front", "back", "back"};
  ConversionContext withPreview = context();
  withPreview.previewJob = &preview;
  jobs::InkKeyJob readback;
  readRyobiRy4(withPreview, folder / "Out/job.RY4", readback);
  EXPECT_EQ(readback.separation,
            (std::vector<std::string>{"Cyan", "Pantone 185", "Black", "Gold", ""}));
  EXPECT_EQ(readback.side,
            (std::vector<std::string>{"front", "front", "back", "back", "front"}));
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"10.00,20.00", "30.00,40.00",
                                                     "50.00,60.00", "70.00,80.00", ""}));
}

// Both format names reach readRyobiRy4 through readConsoleFile and give identical results.
TEST_F(RyobiRy4Test, BothRy4FormatsReadWithTheSameReader) {
  jobState.pressUnits = 1;
  jobState.pressKeys = 2;
  jobs::InkKeyJob job = jobOf("job", {{"Yellow", "0.25 0.75"}});
  ASSERT_TRUE(writeRyobiRy4(context(), job));
  for (const char* format : {"Ryobi(*.ry4)", "RyobiBMP(*.ry4)"}) {
    jobs::InkKeyJob readback;
    EXPECT_TRUE(readConsoleFile(context(), format, folder / "Out/job.RY4", readback));
    EXPECT_EQ(readback.keys, std::vector<std::string>{"25.00,75.00"}) << format;
    EXPECT_EQ(readback.separation, std::vector<std::string>{"Yellow"}) << format;
  }
}

// The headers say 3 and 0 keys. Three keys are read as the header says, while 0 falls back to
// jobState's 16. The same readback is used twice, so the second read appends a second unit.
TEST_F(RyobiRy4Test, KeyCountFromTheHeaderWhenItHoldsOne) {
  jobState.pressUnits = 1;
  jobState.pressKeys = 16;
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.1 0.2 0.3 0.4"}});
  const std::string threeKeys = ry4FileBytes(job, "j", 1, 3, "", "");
  const std::string zeroKeys = ry4FileBytes(job, "j", 1, 0, "", "");
  platform::writeFile(folder / "In/three.ry4", threeKeys);
  platform::writeFile(folder / "In/zero.ry4", zeroKeys);

  jobs::InkKeyJob readback;
  readRyobiRy4(context(), folder / "In/three.ry4", readback);
  readRyobiRy4(context(), folder / "In/zero.ry4", readback);
  ASSERT_EQ(readback.keys.size(), 2u);
  EXPECT_EQ(readback.keys[0], "10.00,20.00,30.00");
  EXPECT_EQ(readback.keys[1].substr(0, 24), "10.00,20.00,30.00,40.00,");  // 16 keys
}

// `good` has no template and is 48 + 3 * 198 = 642 bytes. `beyondFull` sets unit 1's first key to
// 0xFFFF, which is expected to read as 100.00 with no log line.
TEST_F(RyobiRy4Test, BadFilesReadNothingOrWhatIsValidWithALogLine) {
  jobState.pressUnits = 3;
  jobState.pressKeys = 2;
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5 0.5"}, {"Black", "0.5"}, {"Gold", "0.5"}});
  const std::string good = ry4FileBytes(job, "job", 3, 2, "", "");
  std::string beyondFull = good;
  beyondFull[48] = '\xFF';
  beyondFull[49] = '\xFF';

  struct BadFile {
    const char* name;
    std::string bytes;
    std::size_t units;
    std::string logText;  // followed by the path
  };
  // The cut file holds one whole record and part of the second, so one unit is read.
  const BadFile files[] = {
      {"garbage.ry4", std::string(900, 'x'), 0, "no RY4 header in press file "},
      {"empty.ry4", "", 0, "no RY4 header in press file "},
      {"header-only.ry4", good.substr(0, 48), 0, "RY4 press file holds 0 of 3 units "},
      {"cut.ry4", good.substr(0, 48 + 198 + 100), 1, "RY4 press file holds 1 of 3 units "},
      {"beyond-full.ry4", beyondFull, 3, ""},
  };
  std::vector<std::string> expectedLog;
  for (const BadFile& bad : files) {
    const std::string path = folder / ("In/" + std::string(bad.name));
    platform::writeFile(path, bad.bytes);
    jobs::InkKeyJob readback;
    readRyobiRy4(context(), path, readback);
    EXPECT_EQ(readback.keys.size(), bad.units) << bad.name;
    EXPECT_EQ(readback.separation.size(), bad.units) << bad.name;
    if (!bad.logText.empty()) expectedLog.push_back(bad.logText + path);
    // Only the beyond-full file has all three units to check.
    if (bad.units == 3) {
      EXPECT_EQ(readback.keys[0], "100.00,50.00");
    }
  }
  jobs::InkKeyJob readback;
  // A path that does not exist reads nothing and logs that it could not be opened.
  readRyobiRy4(context(), folder / "In/none.ry4", readback);
  EXPECT_TRUE(readback.keys.empty());
  expectedLog.push_back("couldn't open file " + folder / "In/none.ry4");
  EXPECT_EQ(logTexts(), expectedLog);
  // Files without the header are not kept as the console's file.
  EXPECT_FALSE(platform::fileExists(folder / "Data/Temp/garbage.ry4"));
}

}  // namespace
}  // namespace kestavo::formats
