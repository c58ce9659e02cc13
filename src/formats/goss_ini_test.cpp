/*
 * Tests the Goss INI couple numbering, the template patcher on small texts, and the writer on the
 * installed template. They check the file name, the failures with their log lines, and the reader
 * on well-formed, partly broken and unrelated files. A round trip writes a job, reads it back and
 * passes it through InkKeyWriter. The patch test is table driven; the file tests use
 * ConversionFixture's folders, configuration, job state and log.
 */
#include "formats/goss_ini.h"

#include <gtest/gtest.h>

#include "formats/test_support.h"
#include "jobs/inkkey_writer.h"

// The installed template Templates/gosstemplate.ini was made once with python3: a
// "[Console]" head, then the sections "[Inkey_G1]" to "[Inkey_G24]", each with the lines
// "K1=0" to "K64=0" and "Enabled=0", all lines ending in CR LF.

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;

// One unit as appendUnit takes it; update defaults to true, so a unit is switched on unless it
// says otherwise.
struct Unit {
  std::string side;
  std::string colour;
  std::string keys;
  double inkSweep = 0.0;
  bool update = true;
};

jobs::InkKeyJob jobOf(const std::vector<Unit>& units) {
  jobs::InkKeyJob job;
  // This name becomes the output file "sendtarnconnect.INI" when STATIC_NAME is off.
  job.name = "sendtarnconnect";
  for (const Unit& unit : units) {
    job.appendUnit(unit.side, unit.colour, unit.keys, unit.inkSweep, "", "", 0.0, unit.update);
  }
  return job;
}

TEST(GossSectionNumberTest, FrontUnitsTakeOddCouplesBackUnitsEven) {
  struct Case {
    int unit;
    int frontUnitCount;
    int expected;
  };
  // {2, 2, 2}: unit 2 is the first back unit when two print on the front, so it takes couple 2.
  // {0, 0, 2}: without front units, unit 0 is already a back couple. {23, 12, 24}: the twelfth
  // back unit, 2 · 11 + 2.
  const Case cases[] = {{0, 4, 1}, {1, 4, 3}, {2, 4, 5}, {3, 4, 7}, {0, 2, 1},  {1, 2, 3},
                        {2, 2, 2}, {3, 2, 4}, {4, 2, 6}, {0, 0, 2}, {11, 12, 23}, {23, 12, 24}};
  for (const Case& c : cases) {
    EXPECT_EQ(gossSectionNumber(c.unit, c.frontUnitCount), c.expected)
        << c.unit << " of " << c.frontUnitCount;
  }
}

// Two couples of two keys.
constexpr char kSmallTemplate[] =
    "[Inkey_G1]\r\nK1=0\r\nK2=0\r\nEnabled=0\r\n[Inkey_G2]\r\nK1=0\r\nK2=0\r\nEnabled=0\r\n";

// what labels the failure, expected is the whole patched text, and missingSection is the couple
// patchGossIni should report, 0 for none.
struct PatchCase {
  const char* what;
  const char* templateText;
  int pressUnits;
  int frontUnitCount;
  std::vector<Unit> units;
  const char* expected;
  int missingSection;
};

TEST(PatchGossIniTest, KeysAndSwitchOfEachUnitInItsCouple) {
  // Traced third case: frontUnitCount 0 puts units 0..3 on couples 2, 4, 6 and 8. G1 and G3 are
  // not touched and keep Enabled=1. G2 (dummy) gets K1=10 but is switched off. G4 (not updated)
  // gets K1=20 and is switched off. G6 (blank colour) is off, so its missing section is passed
  // over. G8 (Gold) is on but missing, so 8 is reported.
  const PatchCase cases[] = {
      {"keys in percent, unit switched on", kSmallTemplate, 4, 1,
       {{"front", "Cyan", "0.25 0.5"}},
       "[Inkey_G1]\r\nK1=25\r\nK2=50\r\nEnabled=1\r\n[Inkey_G2]\r\nK1=0\r\nK2=0\r\nEnabled=0\r\n",
       0},
      {"front and back interleave", kSmallTemplate, 4, 1,
       {{"front", "Cyan", "0.1"}, {"back", "Black", "0.3 0.4"}},
       "[Inkey_G1]\r\nK1=10\r\nK2=0\r\nEnabled=1\r\n[Inkey_G2]\r\nK1=30\r\nK2=40\r\nEnabled=1\r\n",
       0},
      {"dummy, not updated and colourless units are switched off, keys still patched",
       "[Inkey_G1]\r\nK1=0\r\nEnabled=1\r\n[Inkey_G2]\r\nK1=0\r\nEnabled=1\r\n"
       "[Inkey_G3]\r\nK1=0\r\nEnabled=1\r\n[Inkey_G4]\r\nK1=0\r\nEnabled=1\r\n",
       4, 0,
       {{"back", "dummycolor", "0.1"}, {"back", "Cyan", "0.2", 0, false}, {"back", " ", "0.3"},
        {"back", "Gold", "0.4"}},
       "[Inkey_G1]\r\nK1=0\r\nEnabled=1\r\n[Inkey_G2]\r\nK1=10\r\nEnabled=0\r\n"
       "[Inkey_G3]\r\nK1=0\r\nEnabled=1\r\n[Inkey_G4]\r\nK1=20\r\nEnabled=0\r\n",
       8},
      {"a key without a line stays unwritten, values beyond it still go in",
       "[Inkey_G1]\r\nK1=7\r\nK2=7\r\nK4=7\r\n Enabled=0\r\n", 4, 1,
       {{"front", "Cyan", "0.1 0.2 0.3 0.4 0.5"}},
       "[Inkey_G1]\r\nK1=10\r\nK2=20\r\nK4=40\r\n Enabled=1\r\n", 0},
      {"openings outside 0..1, leading blanks, empty key text", kSmallTemplate, 4, 1,
       {{"front", "Cyan", "  1.2 -0.1"}, {"back", "Black", ""}},
       "[Inkey_G1]\r\nK1=100\r\nK2=0\r\nEnabled=1\r\n[Inkey_G2]\r\nK1=0\r\nK2=0\r\nEnabled=1\r\n",
       0},
      {"no more units than the press has", kSmallTemplate, 1, 1,
       {{"front", "Cyan", "0.5"}, {"back", "Black", "0.5"}},
       "[Inkey_G1]\r\nK1=50\r\nK2=0\r\nEnabled=1\r\n[Inkey_G2]\r\nK1=0\r\nK2=0\r\nEnabled=0\r\n",
       0},
      {"a switch without value, line feeds alone, key names inside other names",
       "[Inkey_G1]\nXK1=5\nK11=5\nK1=5\nEnabled=\n", 4, 1, {{"front", "Cyan", "0.3"}},
       "[Inkey_G1]\nXK1=5\nK11=5\nK1=30\nEnabled=1\n", 0},
      {"a section without switch does not reach into the next one",
       "[Inkey_G1]\r\nK1=0\r\n[Inkey_G3]\r\nK1=0\r\nEnabled=0\r\n", 4, 2,
       {{"front", "Cyan", "0.5"}, {"front", "Black", "0.6"}},
       "[Inkey_G1]\r\nK1=0\r\n[Inkey_G3]\r\nK1=60\r\nEnabled=1\r\n", 1},
      {"a unit switched off needs no section", "[Inkey_G1]\r\nK1=0\r\nEnabled=0\r\n", 4, 2,
       {{"front", "Cyan", "0.5"}, {"front", "DummyColor", "0.6"}},
       "[Inkey_G1]\r\nK1=50\r\nEnabled=1\r\n", 0},
  };
  // In the case "a section without switch", G1's only "Enabled=" lies beyond "\n[Inkey_G3]", so G1
  // is missing and reported as 1. Unit 1, at couple 3 with two front units, still gets K1=60.
  for (const PatchCase& c : cases) {
    jobs::InkKeyJob job = jobOf(c.units);
    const GossIniPatch patch = patchGossIni(c.templateText, job, c.pressUnits, c.frontUnitCount);
    EXPECT_EQ(patch.text, c.expected) << c.what;
    EXPECT_EQ(patch.missingSection, c.missingSection) << c.what;
  }
}

class GossIniTest : public ::testing::Test, public ConversionFixture {
 protected:
  GossIniTest() {
    platform::makeDirectory(folder / "Templates");
    // A missing source template reads as empty; the tests that need it assert it is not empty.
    installedTemplate =
        platform::readFile(KESTAVO_SOURCE_DIR "/Templates/gosstemplate.ini").value_or("");
  }

  // The installed template below the data folder, where the writer looks for it.
  void installTemplate(const std::string& text) {
    ASSERT_TRUE(platform::writeFile(folder / "Templates/gosstemplate.ini", text));
  }

  std::string press(const std::string& text) {
    // Every call overwrites the same press file.
    const std::string path = folder / "In/1.INI";
    EXPECT_TRUE(platform::writeFile(path, text));
    return path;
  }

  std::string installedTemplate;
};

// `text` with the value of line `line` of section `section` replaced.
std::string withLine(std::string text, int section, const std::string& line,
                     const std::string& value) {
  const std::size_t sectionAt = text.find("[Inkey_G" + std::to_string(section) + "]");
  // The leading "\r\n" makes the search hit a whole line ("K1=" never matches inside "K10="), and
  // + 2 steps over it. The match is the first one after the section name, which works because the
  // installed template has every line in every section.
  const std::size_t at = text.find("\r\n" + line + "=", sectionAt) + 2;
  const std::size_t end = text.find("\r\n", at);
  return text.replace(at, end - at, line + "=" + value);
}

// Two front units: Cyan and Magenta take couples 1 and 3, Black and DummyColor couples 2 and 4.
// Black's "1" becomes 100. DummyColor's key is still written as 20, but its Enabled stays at the
// template's 0, so no line is changed for it.
TEST_F(GossIniTest, TwoSidedJobPatchesInterleavedCouplesOfTheInstalledTemplate) {
  ASSERT_FALSE(installedTemplate.empty());
  installTemplate(installedTemplate);
  configuration.STATIC_NAME = false;
  jobState.frontUnitCount = 2;
  jobs::InkKeyJob job = jobOf({{"front", "Cyan", "0.25 0.5"},
                               {"front", "Magenta", "0.1"},
                               {"back", "Black", "1"},
                               {"back", "DummyColor", "0.2"}});
  ASSERT_TRUE(writeGossIni(context(), job));

  std::string expected = installedTemplate;
  expected = withLine(expected, 1, "K1", "25");
  expected = withLine(expected, 1, "K2", "50");
  expected = withLine(expected, 1, "Enabled", "1");
  expected = withLine(expected, 3, "K1", "10");
  expected = withLine(expected, 3, "Enabled", "1");
  expected = withLine(expected, 2, "K1", "100");
  expected = withLine(expected, 2, "Enabled", "1");
  expected = withLine(expected, 4, "K1", "20");
  EXPECT_EQ(platform::readFile(folder / "Out/sendtarnconnect.INI"), expected);
}

TEST_F(GossIniTest, FileNameIsTheStaticNameOrTheJobName) {
  installTemplate(kSmallTemplate);
  struct Case {
    bool staticName;
    std::string staticNameString;
    std::string jobName;
    std::string expectedFile;
  };
  // A name already ending in ".ini", in any case, is kept as it is; other names get ".INI".
  const Case cases[] = {{true, "1", "job", "1.INI"},
                        {true, "press.ini", "job", "press.ini"},
                        {false, "1", "Job 7", "Job 7.INI"},
                        {false, "1", "again.Ini", "again.Ini"}};
  for (const Case& c : cases) {
    configuration.STATIC_NAME = c.staticName;
    configuration.STATIC_NAME_STRING = c.staticNameString;
    jobs::InkKeyJob job = jobOf({{"front", "Cyan", "0.5"}});
    job.name = c.jobName;
    EXPECT_TRUE(writeGossIni(context(), job)) << c.expectedFile;
    EXPECT_EQ(gossIniPath(context(), job), folder / "Out//" + c.expectedFile);
    EXPECT_TRUE(platform::fileExists(folder / "Out/" + c.expectedFile)) << c.expectedFile;
  }
  // No doubled extension was made for the static name "press.ini".
  EXPECT_FALSE(platform::fileExists(folder / "Out/press.ini.INI"));
}

// Each failure in turn logs one line: no template, an empty template, a template lacking couple 25
// (unit 12 of 13 front units is 2 · 12 + 1), and an output folder that does not exist. The refused
// patch leaves Out empty.
TEST_F(GossIniTest, NothingIsWrittenWithoutTemplateRoomOrFolder) {
  jobs::InkKeyJob job = jobOf({{"front", "Cyan", "0.5"}});
  EXPECT_FALSE(writeGossIni(context(), job));
  installTemplate("");
  EXPECT_FALSE(writeGossIni(context(), job));

  // Thirteen front units need the couple 25, which the installed template lacks.
  installTemplate(installedTemplate);
  jobState.pressUnits = 13;
  jobState.frontUnitCount = 13;
  jobs::InkKeyJob big;
  for (int u = 0; u < 13; ++u) big.appendUnit("front", "Cyan", "0.5", 0, "", "", 0, true);
  EXPECT_FALSE(writeGossIni(context(), big));
  EXPECT_TRUE(platform::findFiles(folder / "Out/*.*").empty());

  ConversionContext missingFolder = context();
  missingFolder.outputFolder = folder / "NoSuchFolder";
  EXPECT_FALSE(writeGossIni(missingFolder, job));
  EXPECT_EQ(logTexts(),
            (std::vector<std::string>{
                "missing template", "empty template",
                "no section [Inkey_G25] with Enabled= in template gosstemplate.ini",
                "couldn't open file " + folder / "NoSuchFolder//1.INI"}));
}

// Couples 1, 3, 2 and 4 hold units 0..3; their order in the file does not matter. G1's " 11 " is
// trimmed, and K5 lies beyond pressKeys 4. G3 lacks K1 and K3, which read 0. Enabled=0 does not
// stop a section being read. The preview has three units, so the fourth gets "" and "front". The
// sent job has three sweeps, so three come back.
TEST_F(GossIniTest, ReadsCouplesWithPreviewColoursAndSentDuctors) {
  jobState.pressUnits = 4;
  jobState.frontUnitCount = 2;
  jobState.pressKeys = 4;
  const jobs::InkKeyJob preview =
      jobOf({{"front", "Cyan", ""}, {"front", "Magenta", ""}, {"back", "Black", ""}});
  const jobs::InkKeyJob sent =
      jobOf({{"front", "Cyan", "", 11}, {"front", "Magenta", "", 22}, {"back", "Black", "", 33}});
  jobs::InkKeyJob readback;
  readGossIniWithJobs(context(),
                      press("[Inkey_G2]\r\nK1=30\r\nK2=31\r\nEnabled=1\r\n"
                            "[Inkey_G1]\r\nK1=10\r\nK2= 11 \r\nK3=12\r\nK4=13\r\nK5=14\r\n"
                            "Enabled=1\r\n"
                            "[Inkey_G3]\r\nK2=20\r\nK4=22.5\r\nEnabled=0\r\n"
                            "[Inkey_G4]\r\nK1=40\r\nEnabled=0\r\n"),
                      sent, preview, readback);
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Cyan", "Magenta", "Black", ""}));
  EXPECT_EQ(readback.side, (std::vector<std::string>{"front", "front", "back", "front"}));
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"10,11,12,13", "0,20,0,22.5", "30,31", "40"}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{11, 22, 33}));
  EXPECT_TRUE(logTexts().empty());
}

// A unit that cannot be read must not take the keys of the unit before it: Solvane would
// learn another couple's corrections for it.
TEST_F(GossIniTest, UnitWithoutSectionSwitchOrNumbersGetsAnEmptyRow) {
  // All four units are front units, on couples 1, 3, 5 and 7. G3 has no "Enabled=" before G7
  // starts, G5 is absent, and G7's "4O" is not a number. Each of these gets an empty row, never
  // its neighbour's. The empty jobs give no colours and no sweeps.
  jobState.pressUnits = 4;
  jobState.frontUnitCount = 4;
  jobState.pressKeys = 2;
  jobs::InkKeyJob readback;
  const std::string path = press(
      "[Inkey_G1]\r\nK1=10\r\nK2=11\r\nEnabled=1\r\n"
      "[Inkey_G3]\r\nK1=20\r\nK2=21\r\n"
      "[Inkey_G7]\r\nK1=4O\r\nEnabled=1\r\n");
  readGossIniWithJobs(context(), path, jobs::InkKeyJob{}, jobs::InkKeyJob{}, readback);
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"10,11", "", "", ""}));
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"", "", "", ""}));
  EXPECT_TRUE(readback.inkSweep.empty());
  EXPECT_EQ(logTexts(), (std::vector<std::string>{
                            "no section [Inkey_G3] with Enabled= in press file " + path,
                            "no section [Inkey_G5] with Enabled= in press file " + path,
                            "bad key value in [Inkey_G7] of press file " + path}));
}

TEST_F(GossIniTest, FilesWithoutCouplesReadNothing) {
  // None of these files holds a readable section of the press's units: G9 is not one of them, G2
  // is cut before its switch, and the binary text has no section name. Each read appends nothing
  // and logs "no ink keys"; a missing file logs that it cannot be opened.
  const std::pair<const char*, std::string> files[] = {
      {"text", "hello world"},
      {"other couples only", "[Inkey_G9]\r\nK1=5\r\nEnabled=1\r\n"},
      {"section cut before its switch", "[Inkey_G2]\r\nK1=5\r\nK2="},
      {"binary", std::string("\0[Inkey_G\xff\r\n\0", 14)},
      {"empty", ""},
  };
  std::vector<std::string> expectedLog;
  for (const auto& [what, text] : files) {
    jobs::InkKeyJob readback;
    const std::string path = press(text);
    readGossIni(context(), path, readback);
    EXPECT_TRUE(readback.keys.empty()) << what;
    EXPECT_TRUE(readback.separation.empty()) << what;
    expectedLog.push_back("no ink keys in press file " + path);
  }
  jobs::InkKeyJob readback;
  readGossIni(context(), folder / "In/none.INI", readback);
  EXPECT_TRUE(readback.side.empty());
  expectedLog.push_back("couldn't open file " + folder / "In/none.INI");
  EXPECT_EQ(logTexts(), expectedLog);
}

// Round trip: 0.996 is written as 100 and comes back as 1.000, and 0.333 as 33, coming back as
// 0.330. Yellow's 0.004 is written as 0. The DummyColor unit is switched off but its keys were
// written, so 0.100 returns. pressKeys 3 limits each row to three keys. The template's own zeros
// fill Yellow's other keys.
TEST_F(GossIniTest, SentKeysComeBackInTheInkKeyFileInWholePercent) {
  installTemplate(installedTemplate);
  jobState.pressUnits = 4;
  jobState.frontUnitCount = 2;
  jobState.pressKeys = 3;
  jobs::InkKeyJob sent = jobOf({{"front", "Cyan", "0.25 0.5 0.996", 40},
                                {"front", "DummyColor", "0.1 0.1 0.1", 0},
                                {"back", "Black", "0 0.333 1", 12.7},
                                {"back", "Yellow", "0.004", 5}});
  const jobs::InkKeyJob preview = sent;
  ASSERT_TRUE(writeGossIni(context(), sent));
  jobs::InkKeyJob readback;
  readback.name = "Job 2";
  readGossIniWithJobs(context(), folder / "Out/1.INI", sent, preview, readback);

  // Writes the readback job to inkkeys.xml in the Data folder.
  jobs::InkKeyWriter writer({context().log, clock, configuration, jobState, folder / "Data",
                             folder / "Data"});
  ASSERT_TRUE(writer.writeInkKeys(readback, jobs::kInkKeysFile));
  const std::string inkKeys = platform::readFile(folder / "Data/inkkeys.xml").value_or("");
  // Units on the back must appear after the first back side in the written file, and front units
  // before it.
  const std::size_t back = inkKeys.find("Side=\"Back\"");
  ASSERT_NE(back, std::string::npos) << inkKeys;
  const std::pair<const char*, bool> units[] = {
      {"Separation=\"Cyan\" ZoneSettingsX=\"0.250 0.500 1.000 \" mr:InkSweep=\"40\"", false},
      {"Separation=\"DummyColor\" ZoneSettingsX=\"0.100 0.100 0.100 \" mr:InkSweep=\"0\"",
       false},
      {"Separation=\"Black\" ZoneSettingsX=\"0.000 0.330 1.000 \" mr:InkSweep=\"12\"", true},
      {"Separation=\"Yellow\" ZoneSettingsX=\"0.000 0.000 0.000 \" mr:InkSweep=\"5\"", true},
  };
  for (const auto& [unit, onBack] : units) {
    const std::size_t at = inkKeys.find(unit);
    ASSERT_NE(at, std::string::npos) << unit << "\n" << inkKeys;
    EXPECT_EQ(at > back, onBack) << unit;
  }
}

}  // namespace
}  // namespace kestavo::formats
