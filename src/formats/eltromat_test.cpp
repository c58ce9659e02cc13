/*
 * Tests the Eltromat writer and reader. The checksum and step-value helpers run on fixed cases,
 * and eltromatText runs on a small inline template with a fixed stamp. Through the console
 * dispatch, a file is written from the installed template and every section checksum is
 * recomputed. The failure paths are checked with their log lines, and both written and hand-made
 * files are read back. The EltromatTest fixture copies the installed template into the test folder
 * and sets a three-unit, three-key press named "Job 7", and the tests built on it rely on that
 * state.
 */
#include "formats/eltromat.h"

#include <gtest/gtest.h>

#include "formats/console_dispatch.h"
#include "formats/readback_round_trip_for_tests.h"
#include "formats/test_support.h"

// The installed template Templates/eltromattemplate.eltromat was made once by a small
// python3 script: header, machine, printing-unit (one sample BLACK unit of 32 zero
// steps) and register sections, CR LF line ends, each section closed by "CRC= " and the
// sum of its body's bytes as signed 8-bit numbers.

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;
using testing::TestUnit;

// Worked sums: "AB\r\n" is 65+66+13+10 = 154, so line ends count; adding 0xE9 (-23) gives 131; the
// UTF-8 bytes of "ü" count -61 and -68, so "Grün" gives 71+114-61-68+110 = 166; an empty body
// still gets a line, with 0.
TEST(EltromatChecksumTest, SignedBytesIncludingLineEnds) {
  const std::pair<std::string, std::string> cases[] = {
      {"AB\r\n", "CRC= 154\r\n"},
      {"", "CRC= 0\r\n"},
      // é in an 8-bit colour name: 233 counts as 233 - 256.
      {"AB\xE9\r\n", "CRC= 131\r\n"},
      {"Gr\xC3\xBCn", "CRC= 166\r\n"},
      {"\xFF\xFF", "CRC= -2\r\n"},
  };
  for (const auto& [body, line] : cases) {
    EXPECT_EQ(eltromatChecksumLine(body), line) << body;
  }
}

// Each key fraction is printed times 100 with three decimals (0.9999 as 99.990). pressKeys only
// pads with zeros and never cuts, so two keys with pressKeys 1 give two values, and blank-only
// text gives no key of its own.
TEST(EltromatStepValuesTest, PercentWithThreeDecimalsFilledUpToTheKeys) {
  struct Case {
    const char* keys;
    int pressKeys;
    const char* expected;
  };
  const Case cases[] = {
      {"0.25", 2, "25.000,0.000,"},
      {"", 3, "0.000,0.000,0.000,"},
      {"   ", 1, "0.000,"},
      {"  0.5 1", 1, "50.000,100.000,"},
      {"0.004 0.9999", 0, "0.400,99.990,"},
  };
  for (const Case& c : cases) {
    std::string keys = c.keys;
    EXPECT_EQ(eltromatStepValues(keys, c.pressKeys), c.expected) << c.keys;
  }
  // 210 keys of 0.1 with pressKeys 16 come out as exactly 201 entries of 10.000, so the
  // kEltromatMaxSteps cap cuts the row.
  std::string many;
  for (int key = 0; key < 210; ++key) many += key == 0 ? "0.1" : " 0.1";
  std::string expected;
  for (int key = 0; key < kEltromatMaxSteps; ++key) expected += "10.000,";
  EXPECT_EQ(eltromatStepValues(many, 16), expected);
}

constexpr char kSmallTemplate[] =
    "[HEADER_BEGIN]\r\nDATE_SAVE=01012000\r\nCRC= 1\r\nOLD=1\r\n[HEADER_END]\r\n"
    "[MACHINE_BEGIN]\r\nJOB=TEMPLATE\r\nCRC= 2\r\n[MACHINE_END]\r\n"
    "[PRUNIT_BEGIN]\r\n[UNIT_BEGIN]\r\nold\r\n[UNIT_END]\r\n[PRUNIT_END]\r\nTAIL\r\n";

EltromatStamp stampForTests() {
  EltromatStamp stamp;
  stamp.jobName = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  stamp.pressUnits = 3;
  stamp.pressKeys = 3;
  stamp.colourTable = config::PressPaths{}.colorsNumbering;
  stamp.today = {2024, 3, 5};
  return stamp;
}

TEST(EltromatTextTest, StampsHeaderAndMachineAndRebuildsTheUnits) {
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.25 0.5"},
                                      {"DummyColor", "0.5"},
                                      {" pantone 871**metallic", ""},
                                      {"Black", "0.5"}});
  job.inkSweep = {40, 10, 12.6, 50};
  job.displayColor = {0x00FF8000u, 0, 0, 0};
  // Traced: the header keeps only the new DATE_SAVE line and its checksum, dropping OLD=1, and the
  // 25-letter job name is cut to 20. Unit 2, the dummy colour, gets no block, and neither does
  // unit 4, which lies beyond pressUnits 3. The old template block is replaced. The spot colour is
  // trimmed, upper-cased and cut at the asterisks, gets COLOR_CODE 5, and its empty keys are
  // padded to three zeros. DUKTOR rounds 12.6 to 13, COLOR_VIEW prints 0x00FF8000 lowest byte
  // first as 0, 128, 255, and TAIL stays.
  const std::string expected =
      "[HEADER_BEGIN]\r\nDATE_SAVE=05032024\r\nCRC= 1168\r\n[HEADER_END]\r\n"
      "[MACHINE_BEGIN]\r\nJOB=ABCDEFGHIJKLMNOPQRST\r\nCRC= 1793\r\n[MACHINE_END]\r\n"
      "[PRUNIT_BEGIN]\r\n"
      "[UNIT_BEGIN]\r\nNR=1\r\nUPPER_LOWER=u\r\nCOLOR_CODE=1\r\nCOLOR_NAME=CYAN\r\n"
      "COLOR_VIEW=0, 128, 255, \r\nSTEP_VALUE=25.000,50.000,0.000,\r\n"
      "STATUS_VALUE=0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\r\nDUKTOR=40\r\nWATER=0\r\n"
      "VIBRATOR=0\r\nASSIGNED_UL=u\r\nASSIGNED_NR=1\r\nCRC= 13290\r\n[UNIT_END]\r\n"
      "[UNIT_BEGIN]\r\nNR=3\r\nUPPER_LOWER=u\r\nCOLOR_CODE=5\r\nCOLOR_NAME=PANTONE 871\r\n"
      "COLOR_VIEW=0, 0, 0, \r\nSTEP_VALUE=0.000,0.000,0.000,\r\n"
      "STATUS_VALUE=0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\r\nDUKTOR=13\r\nWATER=0\r\n"
      "VIBRATOR=0\r\nASSIGNED_UL=u\r\nASSIGNED_NR=3\r\nCRC= 13401\r\n[UNIT_END]\r\n"
      "[PRUNIT_END]\r\nTAIL\r\n";
  EXPECT_EQ(eltromatText(kSmallTemplate, job, stampForTests()), expected);
}

TEST(EltromatTextTest, SectionsWithoutBothMarkersStayAsTheyAre) {
  // An end marker before its begin marker counts as no section, as the third case shows; for the
  // last case the body "JOB=CRC=1\r\n" sums 74+79+66+61+67+82+67+61+49+13+10 = 629.
  const std::pair<std::string, std::string> cases[] = {
      {"[HEADER_BEGIN]\r\nDATE_SAVE=1\r\nCRC= 1\r\n",
       "[HEADER_BEGIN]\r\nDATE_SAVE=1\r\nCRC= 1\r\n"},
      {"JOB=X\r\n[MACHINE_END]\r\n", "JOB=X\r\n[MACHINE_END]\r\n"},
      {"[PRUNIT_END]\r\n[PRUNIT_BEGIN]\r\nX\r\n", "[PRUNIT_END]\r\n[PRUNIT_BEGIN]\r\nX\r\n"},
      // A job name holding the checksum key does not cut the section short; a section
      // without its own checksum line gets one.
      {"[MACHINE_BEGIN]\r\nJOB=A\r\n[MACHINE_END]",
       "[MACHINE_BEGIN]\r\nJOB=CRC=1\r\nCRC= 629\r\n[MACHINE_END]"},
  };
  for (const auto& [templateText, expected] : cases) {
    jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5"}});
    EltromatStamp stamp = stampForTests();
    stamp.jobName = "CRC=1";
    EXPECT_EQ(eltromatText(templateText, job, stamp), expected) << templateText;
  }
}

class EltromatTest : public ::testing::Test, public ConversionFixture {
 protected:
  // writeEltromat finds its template in the test folder's Templates only after this copy; the
  // stamp takes job name and press size from jobState, so written files say "Job 7" while being
  // named after the job.
  EltromatTest() {
    platform::makeDirectory(folder / "Templates");
    platform::copyFile(KESTAVO_SOURCE_DIR "/Templates/eltromattemplate.eltromat",
                       folder / "Templates/eltromattemplate.eltromat");
    configuration.PRESS_FORMAT = "Eltromat(*.eltromat)";
    jobState.jobName = "Job 7";
    jobState.pressUnits = 3;
    jobState.pressKeys = 3;
  }
};

// Every section of a file whose "CRC= " line holds the sum of the bytes before it.
bool everyChecksumHolds(const std::string& text) {
  int sections = 0;
  for (std::size_t crc = text.find("CRC= "); crc != std::string::npos;
       crc = text.find("CRC= ", crc + 1)) {
    const std::size_t bodyEnd = crc;
    // The nearest begin marker before the checksum, so a unit block's checksum is checked over
    // that block alone, not the printing-unit section around it.
    std::size_t bodyStart = text.rfind("_BEGIN]\r\n", crc);
    if (bodyStart == std::string::npos) return false;
    // 9 is the length of "_BEGIN]\r\n", so the body starts on the line after the marker.
    bodyStart += 9;
    long sum = 0;
    for (std::size_t i = bodyStart; i < bodyEnd; ++i) {
      const unsigned char byte = static_cast<unsigned char>(text[i]);
      sum += byte > 127 ? byte - 256 : byte;
    }
    const std::size_t lineEnd = text.find("\r\n", crc);
    if (text.substr(crc + 5, lineEnd - crc - 5) != std::to_string(sum)) return false;
    ++sections;
  }
  return sections > 0;
}

TEST_F(EltromatTest, WritesFromTheInstalledTemplate) {
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.5"}, {"Gr\xC3\xBCn", "0.1"}});
  ASSERT_TRUE(writeConsoleFile(context(), "eltromat(*.ELTROMAT)", job));
  const std::optional<std::string> text =
      platform::readFile(folder / "Out/sendtarnconnect.eltromat");
  ASSERT_TRUE(text);
  EXPECT_TRUE(everyChecksumHolds(*text));
  EXPECT_NE(text->find("DATE_SAVE=01011970\r\n"), std::string::npos);
  EXPECT_NE(text->find("JOB=Job 7\r\n"), std::string::npos);
  // Upper-casing changes only ASCII letters; the UTF-8 bytes of "ü" pass through unchanged.
  EXPECT_NE(text->find("COLOR_NAME=GR\xC3\xBCN\r\n"), std::string::npos);
  EXPECT_EQ(text->find("COLOR_NAME=BLACK"), std::string::npos);
  // The sections the writer does not know stay as the template has them.
  EXPECT_NE(text->find("[REGISTER_BEGIN]\r\nMODE=0\r\nWEB_SPEED=0\r\nSENSOR=1\r\nCRC= 1850\r\n"
                       "[REGISTER_END]\r\n"),
            std::string::npos);
}

TEST_F(EltromatTest, MissingTemplateTooManyKeysOrNoFolderWriteNothing) {
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5"}});
  jobState.pressKeys = kEltromatMaxSteps + 1;
  // One key over kEltromatMaxSteps fails even with the template in place, and the log gives both
  // counts.
  EXPECT_FALSE(writeEltromat(context(), job));
  jobState.pressKeys = 3;

  ConversionContext noFolder = context();
  noFolder.outputFolder = folder / "NoSuchFolder";
  // The log shows the path as eltromatPath builds it, with its doubled slash.
  EXPECT_FALSE(writeEltromat(noFolder, job));

  platform::writeFile(folder / "Templates/eltromattemplate.eltromat", "");
  EXPECT_FALSE(writeEltromat(context(), job));
  platform::deleteFile(folder / "Templates/eltromattemplate.eltromat");
  EXPECT_FALSE(writeEltromat(context(), job));

  EXPECT_FALSE(platform::fileExists(folder / "Out/job.eltromat"));
  EXPECT_EQ(logTexts(), (std::vector<std::string>{
                            "press has more keys than the Eltromat file holds: 202 of 201",
                            "couldn't open file " + folder / "NoSuchFolder//job.eltromat",
                            "empty template", "missing template"}));
}

TEST_F(EltromatTest, SentKeysComeBackInTheInkKeyFile) {
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.456 0 1"},
                                                  {"DummyColor", "0.3 0.3 0.3"},
                                                  {"Gold", "0.25 0.125 0.5"}});
  job.inkSweep = {35, 80, 20.4};
  ASSERT_TRUE(writeEltromat(context(), job));

  jobs::InkKeyJob readback;
  ASSERT_TRUE(readConsoleFile(context(), "Eltromat(*.eltromat)",
                              folder / "Out/sendtarnconnect.eltromat", readback));
  // The dummy unit, which got no block, comes back at its place with empty keys and colour and
  // sweep 0 although 80 was sent; fractions return as percent with one decimal, and 20.4 comes
  // back as 20.
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"45.6,0.0,100.0", "", "25.0,12.5,50.0"}));
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"CYAN", "", "GOLD"}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{35, 0, 20}));

  // Turned back into an ink-key file, percent becomes fractions with three decimals again, and the
  // empty unit is written as DummyColor with closed keys and sweep 0.
  const std::string inkKeys = testing::inkKeysFileFor(readback, jobState);
  for (const std::string& unit :
       {testing::separationAttributes("CYAN", "0.456 0.000 1.000 ", "35"),
        testing::separationAttributes("DummyColor", "0 0 0", "0"),
        testing::separationAttributes("GOLD", "0.250 0.125 0.500 ", "20")}) {
    EXPECT_NE(inkKeys.find(unit), std::string::npos) << unit;
  }
}

TEST(EltromatReadTest, BlocksInOrderWithTheirPlacesAndDuctors) {
  const std::string blocks =
      "[UNIT_BEGIN]\r\nNR=2\r\nCOLOR_NAME=CYAN\r\nSTEP_VALUE=10.000,20.000,\r\n"
      "[UNIT_END]\r\n"
      "[UNIT_BEGIN]\nNR=1\nSTEP_VALUE=1.25,abc,3\nDUKTOR=7\n[UNIT_END]"
      "[UNIT_BEGIN]\r\nNR=9999\r\nSTEP_VALUE=5,\r\nDUKTOR=x\r\n[UNIT_END]\r\n"
      "[UNIT_BEGIN]\r\nNR=1\r\nSTEP_VALUE=1,2,";
  jobs::InkKeyJob preview;
  preview.appendUnit("front", "Black", "", 0, "", "", 0, true);
  preview.appendUnit("back", "Cyan", "", 0, "", "", 0, true);

  jobs::InkKeyJob readback;
  // The UNIT_BEGIN before PRUNIT_BEGIN is not read, and the last block never reaches its end
  // marker, so the four blocks inside count 3.
  EXPECT_EQ(readEltromatText("[HEADER_BEGIN]\r\n[UNIT_BEGIN]\r\n[PRUNIT_BEGIN]\r\n" + blocks +
                                 "\r\n[PRUNIT_END]\r\n",
                             &preview, readback),
            3);
  // NR=2 puts the first block at place 2 and leaves place 1 empty; NR=1 after it and NR=9999 do
  // not move their blocks, which take places 3 and 4. "1.25,abc,3" comes back as 1.2 and 0.0: the
  // unreadable value counts as zero and the trailing 3 is not read.
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"", "10.0,20.0", "1.2,0.0", "5.0"}));
  // A block without DUKTOR gets the sum of its steps (10 + 20 = 30), while an unreadable DUKTOR=x
  // gives 0, not the sum.
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{0, 30, 7, 0}));
  // Colours and sides come from the preview by place, even for the empty place 1 and over the
  // block's own CYAN; places beyond the preview get an empty colour and "front".
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Black", "Cyan", "", ""}));
  EXPECT_EQ(readback.side, (std::vector<std::string>{"front", "back", "front", "front"}));
}

TEST_F(EltromatTest, FilesWithoutUnitBlocksReadNothingWithALogLine) {
  // The binary case passes its length, 15, so both NUL bytes stay; the last case has its unit
  // block only after the printing-unit section closes.
  const std::pair<const char*, std::string> files[] = {
      {"empty.eltromat", ""},
      {"garbage.eltromat", "hello"},
      {"binary.eltromat", std::string("\0[UNIT_BEGIN]\xff\0", 15)},
      {"units-outside.eltromat", "[PRUNIT_BEGIN][PRUNIT_END][UNIT_BEGIN]NR=1[UNIT_END]"},
  };
  std::vector<std::string> expectedLog;
  for (const auto& [name, text] : files) {
    const std::string path = folder / ("In/" + std::string(name));
    platform::writeFile(path, text);
    jobs::InkKeyJob readback;
    readEltromat(context(), path, readback);
    EXPECT_TRUE(readback.keys.empty()) << name;
    EXPECT_TRUE(readback.separation.empty()) << name;
    expectedLog.push_back("no ink keys in press file " + path);
  }
  jobs::InkKeyJob readback;
  readEltromat(context(), folder / "In/none.eltromat", readback);
  expectedLog.push_back("couldn't open file " + folder / "In/none.eltromat");
  EXPECT_EQ(logTexts(), expectedLog);
}

}  // namespace
}  // namespace kestavo::formats
