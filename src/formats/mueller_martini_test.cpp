/*
 * Tests the Müller Martini writer and reader. The KonfigNT.cnt text is built from fixed facts and
 * compared whole against expected strings, and the InfoNT.cnt text is checked as well. Other tests
 * write both files into a fixture folder, log the failures, clear the send folder, build the
 * save-file path, and read console save files and writer-made job files back. The fixture sets up
 * a two-unit, three-key press, and tests that need other sizes change jobState before the call.
 * The last test sends through writeConsoleFile, reads the written file through readConsoleFile,
 * and checks the ink-key file built from what it read.
 */
#include "formats/mueller_martini.h"

#include <gtest/gtest.h>

#include "formats/console_dispatch.h"
#include "formats/readback_round_trip_for_tests.h"
#include "formats/test_support.h"
#include "jobs/inkkey_writer.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;
using testing::TestUnit;

// The fixed two-line head that every KonfigNT.cnt text starts with, ahead of its AuftragName line.
constexpr char kHead[] = "[\\Druckmaschine\\AuftragsInterface]\r\nOlvar_Auftrag = TRUE\r\n";

// `count` zone entries "0," as the zone-array lines fill up with.
std::string zeros(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "0,";
  return text;
}

// An empty unit gets this line whatever the key count is: "{", then 32 entries each written as
// ",0", then ",}". This form differs from the "{,v,...,0,}" of a filled unit.
std::string emptyZoneLine(int unit) {
  std::string line = "FarbzonenArrayDW_" + std::to_string(unit) + " = {";
  for (int i = 0; i < 32; ++i) line += ",0";
  return line + ",}\r\n";
}

// One expected KonfigNT.cnt text per set of facts. Each unit gives a colour and a key text, and
// the sweeps and colours are put onto the job after jobOf has built it.
struct KonfigCase {
  const char* what;
  MuellerMartiniFacts facts;
  std::vector<TestUnit> units;
  std::vector<double> sweeps;
  std::vector<std::uint32_t> colours;
  std::string expected;
};

TEST(MuellerMartiniKonfigTextTest, LinesPerUnitFromTheJob) {
  // Traces: in case one, "0.25 0.5" with 3 keys gives 250 and 500, one 0 up to the 3 keys, then 29
  // more up to 32 entries. Case three divides 25.5 by the factor 2 to give 12.75, and 0xFFFFFFFF,
  // cast to int32, gives -1. Case four writes only one unit because pressUnits is 1. Case five
  // keeps 32 entries for an empty unit although there are 34 keys. Case six falls back to factor
  // 1.
  const KonfigCase cases[] = {
      {"fewer values than keys: zeros up to the keys, then up to 32",
       {"Job A", 4, 3, 1, 1.0},
       {{"Cyan", "0.25 0.5"}},
       {40.0},
       {255},
       std::string(kHead) +
           "AuftragName = Job A\r\nDuktorSollWertDW_0 = 40.00\r\n"
           "FarbreihenfolgeRGB_DW_0 = 255\r\nFarbreihenfolgeName_DW_0 = CYN\r\n"
           "FarbzonenArrayDW_0 = {,250,500,0," + zeros(29) + "}\r\nWendungDW_0 = TRUE\r\n"},
      {"sixteen keys give sixteen values and sixteen zeros; values past the keys drop",
       {"J", 1, 16, 0, 1.0},
       {{"Black", "0.001 0.002 0.003 0.004 0.005 0.006 0.007 0.008 0.009 0.01 0.011 0.012 "
                  "0.013 0.014 0.015 0.016 0.9"}},
       {0.0},
       {0},
       std::string(kHead) +
           "AuftragName = J\r\nDuktorSollWertDW_0 = 0.00\r\nFarbreihenfolgeRGB_DW_0 = 0\r\n"
           "FarbreihenfolgeName_DW_0 = BLK\r\nFarbzonenArrayDW_0 = {,1,2,3,4,5,6,7,8,9,10,11,"
           "12,13,14,15,16," + zeros(16) + "}\r\nWendungDW_0 = FALSE\r\n"},
      {"an empty unit, a spot colour, the ductor factor 2, a negative packed colour",
       {"Two", 4, 2, 2, 2.0},
       {{"DummyColor", "0.5 0.5"}, {"Pantone 871", "1 0.3333"}},
       {10.0, 25.5},
       {0x00FF00, 0xFFFFFFFF},
       std::string(kHead) +
           "AuftragName = Two\r\nDuktorSollWertDW_0 = 0.00\r\nDuktorSollWertDW_1 = 12.75\r\n"
           "FarbreihenfolgeRGB_DW_0 = 0\r\nFarbreihenfolgeRGB_DW_1 = -1\r\n"
           "FarbreihenfolgeName_DW_0 = \r\nFarbreihenfolgeName_DW_1 = Pantone 871\r\n" +
           emptyZoneLine(0) + "FarbzonenArrayDW_1 = {,1000,333," + zeros(30) +
           "}\r\nWendungDW_0 = FALSE\r\nWendungDW_1 = TRUE\r\n"},
      {"no more units than the press has; no keys text gives zeros",
       {"P", 1, 1, 0, 1.0},
       {{" magenta", ""}, {"Yellow", "0.5"}},
       {1.0, 1.0},
       {0, 0},
       std::string(kHead) +
           "AuftragName = P\r\nDuktorSollWertDW_0 = 1.00\r\nFarbreihenfolgeRGB_DW_0 = 0\r\n"
           "FarbreihenfolgeName_DW_0 = MAG\r\nFarbzonenArrayDW_0 = {,0," + zeros(31) +
           "}\r\nWendungDW_0 = FALSE\r\n"},
      {"an empty unit keeps 32 entries with more keys than that",
       {"K", 1, 34, 1, 1.0},
       {{"dummycolor", ""}, },
       {5.0},
       {7},
       std::string(kHead) +
           "AuftragName = K\r\nDuktorSollWertDW_0 = 0.00\r\nFarbreihenfolgeRGB_DW_0 = 0\r\n"
           "FarbreihenfolgeName_DW_0 = \r\n" + emptyZoneLine(0) + "WendungDW_0 = TRUE\r\n"},
      {"a ductor factor of 0 leaves the sweep as it is",
       {"Z", 1, 1, 1, 0.0},
       {{"Cyan", "0.1"}},
       {8.0},
       {0},
       std::string(kHead) +
           "AuftragName = Z\r\nDuktorSollWertDW_0 = 8.00\r\nFarbreihenfolgeRGB_DW_0 = 0\r\n"
           "FarbreihenfolgeName_DW_0 = CYN\r\nFarbzonenArrayDW_0 = {,100," + zeros(31) +
           "}\r\nWendungDW_0 = TRUE\r\n"},
  };
  // The case's own text names the case that failed.
  for (const KonfigCase& c : cases) {
    jobs::InkKeyJob job = jobOf("sendtarnconnect", c.units);
    job.inkSweep = c.sweeps;
    job.displayColor = c.colours;
    EXPECT_EQ(muellerMartiniKonfigText(job, c.facts), c.expected) << c.what;
  }
}

// With 40 keys the fill runs to the key count rather than to 32: one value and 39 zeros, 40
// entries in all.
TEST(MuellerMartiniKonfigTextTest, MoreKeysThan32CarryExactlyTheKeys) {
  jobs::InkKeyJob job = jobOf("j", {{"Cyan", "0.5"}});
  const std::string text = muellerMartiniKonfigText(job, {"j", 1, 40, 1, 1.0});
  EXPECT_NE(text.find("FarbzonenArrayDW_0 = {,500," + zeros(39) + "}\r\n"), std::string::npos);
}

// A front count of 0 marks no unit, because front - 1 is -1. Counts of 4 and 8 mark units 3 and 7,
// so the last unit can be TRUE.
TEST(MuellerMartiniKonfigTextTest, TurningLineIsTrueOnlyBehindTheLastFrontUnit) {
  for (int front : {0, 4, 8}) {
    std::vector<TestUnit> units(8, TestUnit{"Cyan", "0.1"});
    jobs::InkKeyJob job = jobOf("j", units);
    const std::string text = muellerMartiniKonfigText(job, {"j", 8, 1, front, 1.0});
    for (int u = 0; u < 8; ++u) {
      const std::string line = "WendungDW_" + std::to_string(u) + " = " +
                               (u == front - 1 ? "TRUE" : "FALSE") + "\r\n";
      EXPECT_NE(text.find(line), std::string::npos) << front << " " << line;
    }
  }
}

// pressUnits is 4 but each job has only two separations, so both texts hold two units. Commas in
// the key text replace the blanks before the split, so both forms give the same zone arrays.
TEST(MuellerMartiniKonfigTextTest, KeyTextsInCommaFormWriteAsInBlankForm) {
  const jobs::InkKeyJob blanks = jobOf("j", {{"Cyan", "0.1 0.2"}, {"DummyColor", "0.3 0.4"}});
  const jobs::InkKeyJob commas = jobOf("j", {{"Cyan", "0.1,0.2"}, {"DummyColor", "0.3,0.4"}});
  EXPECT_EQ(muellerMartiniKonfigText(commas, {"j", 4, 2, 0, 1.0}),
            muellerMartiniKonfigText(blanks, {"j", 4, 2, 0, 1.0}));
}

// The text ends with "[Beschreibung]" and has no CR LF after it.
TEST(MuellerMartiniInfoTextTest, MachineTypeAndNumberWithoutFinalLineEnd) {
  EXPECT_EQ(muellerMartiniInfoText("Alprinta 74", 12),
            "[MaschinenTyp]\r\nAlprinta 74\r\n\r\n[MaschinenNummer]\r\n12\r\n\r\n[Beschreibung]");
}

// Two front units out of two means WendungDW_1 is the TRUE line in every fixture send.
class MuellerMartiniTest : public ::testing::Test, public ConversionFixture {
 protected:
  MuellerMartiniTest() {
    jobState.jobName = "Job 1";
    jobState.pressUnits = 2;
    jobState.pressKeys = 3;
    jobState.frontUnitCount = 2;
    configuration.MACHINE_TYPE = "Concepta";
    configuration.MACHINE_NO = 3;
  }

  // Writes `text` as a file below the fixture's In folder and returns the path built by folder's
  // "/" operator.
  std::string press(const std::string& name, const std::string& text) {
    const std::string path = folder / ("In/" + name);
    EXPECT_TRUE(platform::writeFile(path, text));
    return path;
  }

  // The read-back record as Solvane gets it in the ink-key file.
  std::string inkKeysFileOf(const jobs::InkKeyJob& readback) {
    // An empty text means the read-back record could not be turned into an ink-key file.
    const std::string text = testing::inkKeysFileFor(readback, jobState);
    EXPECT_FALSE(text.empty());
    return text;
  }
};

// A 5000-byte file stands in the place first. The read-back must equal the new text exactly, so no
// tail of the old file may remain. A good send logs nothing.
TEST_F(MuellerMartiniTest, WritesBothFilesAndCutsAnOlderLongerFile) {
  ASSERT_TRUE(platform::writeFile(folder / "Out/KonfigNT.cnt", std::string(5000, 'x')));
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.1 0.2 0.3"}});
  ASSERT_TRUE(writeMuellerMartini(context(), job));
  EXPECT_EQ(platform::readFile(folder / "Out/KonfigNT.cnt"),
            muellerMartiniKonfigText(job, muellerMartiniFacts(context())));
  EXPECT_EQ(platform::readFile(folder / "Out/InfoNT.cnt"),
            "[MaschinenTyp]\r\nConcepta\r\n\r\n[MaschinenNummer]\r\n3\r\n\r\n[Beschreibung]");
  EXPECT_TRUE(logTexts().empty());
}

// Three failures, each logged once. A blocked KonfigNT.cnt stops the send before InfoNT.cnt. A
// blocked InfoNT.cnt still leaves KonfigNT.cnt written. A missing parent folder fails too, with
// the no-such-folder error. The log text keeps the spelling of kCouldNotCreateFileText.
TEST_F(MuellerMartiniTest, FileThatCannotBeOpenedIsAFailedSend) {
  jobs::InkKeyJob job = jobOf("j", {{"Cyan", "0.1"}});
  // A folder in the place of the file.
  ASSERT_TRUE(platform::makeDirectory(folder / "Out/KonfigNT.cnt"));
  EXPECT_FALSE(writeMuellerMartini(context(), job));
  EXPECT_FALSE(platform::fileExists(folder / "Out/InfoNT.cnt"));

  ASSERT_TRUE(platform::removeDirectory(folder / "Out/KonfigNT.cnt"));
  ASSERT_TRUE(platform::makeDirectory(folder / "Out/InfoNT.cnt"));
  EXPECT_FALSE(writeMuellerMartini(context(), job));
  EXPECT_TRUE(platform::fileExists(folder / "Out/KonfigNT.cnt"));

  ConversionContext nowhere = context();
  nowhere.outputFolder = folder / "Missing/PRESS";
  EXPECT_FALSE(writeMuellerMartini(nowhere, job));

  const std::vector<std::string> log = logTexts();
  ASSERT_EQ(log.size(), 3u);
  const std::string isFolder = " " + std::to_string(platform::kErrorIsFolder);
  const std::string noFolder = " " + std::to_string(platform::kErrorNoSuchFolder);
  EXPECT_EQ(log[0], "coudn't create file " + folder / "Out\\KonfigNT.cnt" + isFolder);
  EXPECT_EQ(log[1], "coudn't create file " + folder / "Out\\InfoNT.cnt" + isFolder);
  EXPECT_EQ(log[2], "coudn't create file " + folder / "Missing/PRESS\\KonfigNT.cnt" + noFolder);
}

// The preset folder is given with a backslash and checked with slashes. The context's own Out
// folder gets nothing.
TEST_F(MuellerMartiniTest, PresetGoesIntoTheGivenFolderMadeWhenMissing) {
  jobs::InkKeyJob job = jobOf("j", {{"Cyan", "0.1"}});
  ASSERT_TRUE(writeMuellerMartiniPreset(context(), job, folder / "Data\\PRESET"));
  EXPECT_TRUE(platform::fileExists(folder / "Data/PRESET/KonfigNT.cnt"));
  EXPECT_TRUE(platform::fileExists(folder / "Data/PRESET/InfoNT.cnt"));
  EXPECT_FALSE(platform::fileExists(folder / "Out/KonfigNT.cnt"));
}

// The console is picked by its name in UTF-8. Job 1.mm is removed. Names holding ".olvar" in any
// case and at any place are kept. Nested loses its file but stays, because "deeper" is still
// inside it.
TEST_F(MuellerMartiniTest, SendClearsTheFolderButSparesTheSiblingsFolders) {
  const std::string send = folder / "Out";
  ASSERT_TRUE(platform::writeFile(send + "/old.cnt", "x"));
  for (const char* sub : {"Job 1.mm", "Kept.OLVAR", "data.olvar.1", "Nested"}) {
    ASSERT_TRUE(platform::makeDirectory(send + "/" + sub));
    ASSERT_TRUE(platform::writeFile(send + "/" + sub + "/KonfigNT.cnt", "x"));
  }
  ASSERT_TRUE(platform::makeDirectory(send + "/Nested/deeper"));

  jobs::InkKeyJob job = jobOf("j", {{"Cyan", "0.1"}});
  // Only below a folder the run may empty: PATH_INPUTPRESSDIR naming it proves nothing.
  ConversionContext unlisted = context();
  // With no clearable roots the send still succeeds but clears nothing, so old.cnt survives.
  unlisted.clearable = {};
  configuration.PATH_INPUTPRESSDIR = folder.path();
  EXPECT_TRUE(writeConsoleFile(unlisted, "m\xC3\xBCller martini", job));
  EXPECT_TRUE(platform::fileExists(send + "/old.cnt"));
  EXPECT_TRUE(writeConsoleFile(context(), "m\xC3\xBCller martini", job));
  EXPECT_FALSE(platform::fileExists(send + "/old.cnt"));
  EXPECT_FALSE(platform::directoryExists(send + "/Job 1.mm"));
  EXPECT_TRUE(platform::fileExists(send + "/Kept.OLVAR/KonfigNT.cnt"));
  EXPECT_TRUE(platform::fileExists(send + "/data.olvar.1/KonfigNT.cnt"));
  // Emptied of its files, kept for the folder it still holds.
  EXPECT_FALSE(platform::fileExists(send + "/Nested/KonfigNT.cnt"));
  EXPECT_TRUE(platform::directoryExists(send + "/Nested/deeper"));
  EXPECT_TRUE(platform::fileExists(send + "/KonfigNT.cnt"));
  EXPECT_TRUE(platform::fileExists(send + "/InfoNT.cnt"));
}

TEST(MuellerMartiniSaveFileTest, PathBelowTheJobFolder) {
  // The second call shows safeFileNameComponent turning "../a\\b" into "___a_b", which keeps the
  // job one folder below "/mm".
  EXPECT_EQ(muellerMartiniSaveFilePath("D:\\MM", "Job 1", "CNT"), "D:\\MM\\Job 1.mm\\KonfigNT.CNT");
  EXPECT_EQ(muellerMartiniSaveFilePath("/mm", "../a\\b", "cnt"), "/mm\\___a_b.mm\\KonfigNT.cnt");
}

// A console save file: two sub-sections per unit, as the console writes them.
std::string savedUnit(int number, const std::string& ductor, const std::string& zones) {
  // The unit number is padded to two digits, 1 to "01" and 10 to "10", matching the "%02d" the
  // reader searches for.
  const std::string section = "[\\Druckmaschine\\Druckwerk" +
                              std::string(number < 10 ? "0" : "") + std::to_string(number);
  // The second sub-section carries 99 and 999. The reader ends a unit's part at that unit's second
  // section, so these values must never show up in any result.
  return section + "\\Farbwerk]\r\nDuktorBasisSollProz = " + ductor +
         "\r\nFarbzonenArraySaveToFile = " + zones + "\r\n" + section + "\\Feuchtwerk]\r\n"
         "DuktorBasisSollProz = 99\r\nFarbzonenArraySaveToFile = {,999,}\r\n";
}

// Ten units. The name is trimmed to "Mein Job". Per mille becomes percent by multiplying by 0.1,
// so 100 gives 10.0. The ductor 37.26 is rounded to one decimal, 37.3. The preview job has only
// two units, and the expectations show units past those as an empty colour on the front.
TEST_F(MuellerMartiniTest, ReadsNameDuctorAndZonesOfEveryUnitSection) {
  jobState.pressUnits = 10;
  std::string text = "[\\Druckmaschine\\Auftrag]\r\nAuftragName =  Mein Job \r\n";
  text += savedUnit(1, "37.26", "{,100,200,300,}");
  for (int unit = 2; unit <= 9; ++unit) text += savedUnit(unit, "1", "{,0,}");
  text += savedUnit(10, "12", "{,5,15,}");

  jobs::InkKeyJob preview = jobOf("p", {{"Cyan", ""}, {"Magenta", ""}});
  preview.side[1] = "back";
  jobs::InkKeyJob readback;
  readMuellerMartiniText(text, jobState, &preview, readback);

  EXPECT_EQ(readback.name, "Mein Job");
  ASSERT_EQ(readback.keys.size(), 10u);
  EXPECT_EQ(readback.keys[0], "10.0,20.0,30.0");
  EXPECT_EQ(readback.keys[1], "0.0");
  EXPECT_EQ(readback.keys[9], "0.5,1.5");
  ASSERT_EQ(readback.inkSweep.size(), 10u);
  EXPECT_DOUBLE_EQ(readback.inkSweep[0], 37.3);
  EXPECT_DOUBLE_EQ(readback.inkSweep[9], 12.0);
  EXPECT_EQ(readback.separation[0], "Cyan");
  EXPECT_EQ(readback.side[1], "back");
  EXPECT_EQ(readback.separation[2], "");
  EXPECT_EQ(readback.side[2], "front");
}

TEST_F(MuellerMartiniTest, SaveFileReadingCases) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> keys;
    std::vector<double> sweeps;
  };
  // The fixture has 3 keys and 2 units. Four entries are cut to three. A lone section of unit 01
  // ends at section 02. A missing unit 01 gets "" and 0 because unit 02 has values. A missing
  // brace drops the zones but not the ductor. LF-only text reads to the file's end. With no values
  // nothing is appended, and neither is anything for text without the layout.
  const Case cases[] = {
      {"no more entries than keys", savedUnit(1, "5", "{,10,20,30,40,}"), {"1.0,2.0,3.0"}, {5}},
      {"one section of a unit runs to the next unit",
       "[\\DRUCKMASCHINE\\DRUCKWERK01]\r\nDUKTORBASISSOLLPROZ = 4\r\n"
       "FARBZONENARRAYSAVETOFILE = {,1,}\r\n[\\DRUCKMASCHINE\\DRUCKWERK02]\r\n"
       "DUKTORBASISSOLLPROZ = 6\r\n",
       {"0.1", ""},
       {4, 6}},
      {"a unit without section keeps its place", savedUnit(2, "3", "{,7,}"), {"", "0.7"}, {0, 3}},
      {"a zone array without closing brace", savedUnit(1, "2", "{,1,2"), {""}, {2}},
      {"line feeds only and no final line end",
       "[\\Druckmaschine\\Druckwerk01]\nFarbzonenArraySaveToFile = {,50,}\nDuktorBasisSollProz = 8",
       {"5.0"},
       {8}},
      {"sections without values", "[\\Druckmaschine\\Druckwerk01]\r\n", {}, {}},
      {"nothing of the layout", std::string("\0\xff{}}{,=\r", 9), {}, {}},
  };
  for (const Case& c : cases) {
    jobs::InkKeyJob readback;
    readMuellerMartiniText(c.text, jobState, nullptr, readback);
    EXPECT_EQ(readback.keys, c.keys) << c.what;
    EXPECT_EQ(readback.inkSweep, c.sweeps) << c.what;
    // One separation is appended per press unit whether or not the file held values for it.
    EXPECT_EQ(readback.separation.size(), 2u) << c.what;
  }
}

// The reader logs its own line first. The failed open adds the second line, and nothing is
// appended to the job.
TEST_F(MuellerMartiniTest, MissingFileIsLoggedAndReadsNothing) {
  jobs::InkKeyJob readback;
  const std::string path = folder / "In/Job.mm/KonfigNT.CNT";
  readMuellerMartini(context(), path, readback);
  EXPECT_TRUE(readback.separation.empty());
  EXPECT_EQ(logTexts(), (std::vector<std::string>{"read file " + path,
                                                  "couldn't open file " + path}));
}

// The writer's job file has no Druckwerk sections, so the reader takes its numbered-line form. The
// expected colours and sides are the round-trip result. With a front unit count of 2, WendungDW_1
// is TRUE and units 2 and 3 read as back.
TEST_F(MuellerMartiniTest, JobWrittenByTheWriterReadsBackToTheSentValues) {
  jobState.pressUnits = 4;
  jobState.pressKeys = 4;
  jobState.frontUnitCount = 2;
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.25 0.5 1 0.0456"},
                                                  {"Pantone 805 C", "0.1 0 0.3"},
                                                  {"DummyColor", "0.5 0.5 0.5 0.5"},
                                                  {"Black", "0.9 0.8 0.7 0.6"}});
  job.inkSweep = {40.0, 12.5, 3.0, 77.0};
  ASSERT_TRUE(writeConsoleFile(context(), "M\xC3\xBCller Martini", job));
  jobs::InkKeyJob readback;
  readback.name = jobState.jobName;
  ASSERT_TRUE(readConsoleFile(context(), "M\xC3\xBCller Martini", folder / "Out/KonfigNT.cnt",
                              readback));
  EXPECT_EQ(readback.separation,
            (std::vector<std::string>{"Cyan", "Pantone 805 C", "", "Black"}));
  EXPECT_EQ(readback.side, (std::vector<std::string>{"front", "front", "back", "back"}));

  const std::string inkKeys = inkKeysFileOf(readback);
  EXPECT_NE(inkKeys.find("DescriptiveName=\"Job 1\""), std::string::npos);
  // The file carries per mille, so 0.0456 comes back as 0.046. The spot colour's missing fourth
  // key was written as 0 and reads as 0.000. The DummyColor unit wrote no values.
  for (const char* partition :
       {"Separation=\"Cyan\" ZoneSettingsX=\"0.250 0.500 1.000 0.046 \" mr:InkSweep=\"40\"",
        "Separation=\"Pantone 805 C\" ZoneSettingsX=\"0.100 0.000 0.300 0.000 \" "
        "mr:InkSweep=\"12\"",
        "Separation=\"DummyColor\" ZoneSettingsX=\"0 0 0 0\" mr:InkSweep=\"0\"",
        "Separation=\"Black\" ZoneSettingsX=\"0.900 0.800 0.700 0.600 \" mr:InkSweep=\"77\""}) {
    EXPECT_NE(inkKeys.find(partition), std::string::npos) << partition << "\n" << inkKeys;
  }
  EXPECT_NE(inkKeys.find("Side=\"Back\""), std::string::npos);
}

}  // namespace
}  // namespace kestavo::formats
