/*
 * Checks the Komori pq4 writer and reader. komoriJobText, komoriKeyHeightFactors and
 * komoriScheduleText run on small literal templates. writeKomoriPq4 and readKomoriPq4 run through
 * a fixture that copies the templates of the source tree into a scratch folder. Expected texts are
 * built from the same fixed name "Job 7" and fixed time, so each case compares whole texts byte
 * for byte. The round-trip test writes through the console dispatch with the format named in
 * capitals and reads with it in lower case.
 */
#include "formats/komori_pq4.h"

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

// The installed templates are plain CR LF text, made once with a python3 snippet that
// writes twelve unit entries per key, lock, ink-feed and colour line and 32 key and lock
// lines per side; the writer needs the sections and keys patched below to be there.
const std::string kTemplates = KESTAVO_SOURCE_DIR "/Templates/";

// A fixed time, so the patched date reads "05/03/2024 14:07:09" in the job file and "05/03/2024
// 14:07" in the schedule: day first, and the schedule drops the seconds.
platform::CalendarTime marchFifth() {
  platform::CalendarTime time;
  time.year = 2024;
  time.month = 3;
  time.day = 5;
  time.hour = 14;
  time.minute = 7;
  time.second = 9;
  return time;
}

// Facts named "Job 7", the name that patchedGeneral and imageSection expect in the patched text.
KomoriPq4Facts factsOf(int pressUnits, int pressKeys) {
  return {"Job 7", pressUnits, pressKeys, marchFifth()};
}

// A small job template: "OriginalColor=" stands before "Color=" on purpose.
constexpr char kGeneral[] =
    "[General]\r\nProject=X\r\nJob=X\r\nDate[dd/mm/yy hh:mm:ss]=x\r\nUnits=6,Lithrone\r\n"
    "Keys=3,32.5\r\nCoater=0\r\n";
// Factor 1 for unit 1 and 10 for unit 2; every later unit falls back to factor 1.
constexpr char kKeyHeights[] = "[KHS]\r\nUpper=1,10\r\n";
// The "9,9," entries and the "Path=" value are placeholders that the writer must overwrite; the
// blank line after "Lock01=" must survive as the end of the key section.
constexpr char kRest[] =
    "[Key:Upper]\r\nKeyWidth=32.5\r\nKey01=9,9,\r\nLock01=9,9,\r\n\r\n[Ink Feed:Upper]\r\n"
    "SET=9,9,\r\nSync=0\r\n[Image:Upper]\r\nPath=C:\\x.tif\r\nOriginalColor=(x),\r\n"
    "Color=(x),\r\nImageJobName=X\r\n[End]\r\n";

// The expected "[General]" section. "Project=", "Job=" and the date take the facts; "Units=" and
// "Keys=" take the press counts and keep what follows their comma.
std::string patchedGeneral(int units, int keys) {
  return "[General]\r\nProject=Job 7\r\nJob=Job 7\r\nDate[dd/mm/yy hh:mm:ss]=05/03/2024 "
         "14:07:09\r\nUnits=" + std::to_string(units) + ",Lithrone\r\nKeys=" +
         std::to_string(keys) + ",32.5\r\nCoater=0\r\n";
}

// The expected image section: "Path=" emptied, both colour lists the same, and the facts' name
// after "ImageJobName=".
std::string imageSection(const std::string& colours) {
  return "[Image:Upper]\r\nPath=\r\nOriginalColor=" + colours + "\r\nColor=" + colours +
         "\r\nImageJobName=Job 7\r\n[End]\r\n";
}

// One whole-text case: the template, facts, the job's units and ink sweeps, and the full patched
// text expected.
struct JobTextCase {
  const char* what;
  std::string jobTemplate;
  KomoriPq4Facts facts;
  std::vector<TestUnit> units;
  std::vector<double> sweeps;
  std::string expected;
};

// Worked numbers. In the first case Magenta's 0.2 at key 2 becomes 20 percent times unit 2's
// factor 10, giving "Key02=25,200,", and its sweep 5 becomes the 50 of "SET=30,50,". In the
// second, DummyColor and the blank colour are written as empty units (keys 0, "BLANK") while their
// sweeps 50 and 1 stay; the fourth press unit, absent from the job, gets 0 and "BLANK". In the
// third, 0.456 rounds to 46, 0.004 to 0, and sweeps 12.4 and 7.5 to 12 and 8.
TEST(KomoriJobTextTest, SectionsPatchedFromTheJob) {
  const JobTextCase cases[] = {
      {"factors 1 and 10; a value beyond the keys locks its key",
       std::string(kGeneral) + kKeyHeights + kRest,
       factsOf(2, 3),
       {{"Cyan", "0.5 0.25 1"}, {"Magenta", "0.5 0.2 0.3 0.4"}},
       {30, 5},
       patchedGeneral(2, 3) + kKeyHeights +
           "[Key:Upper]\r\nKeyWidth=32.5\r\nKey01=50,500,\r\nKey02=25,200,\r\nKey03=100,300,\r\n"
           "Lock01=0,1,\r\nLock02=0,0,\r\nLock03=0,0,\r\n\r\n"
           "[Ink Feed:Upper]\r\nSET=30,50,\r\nSync=0\r\n" +
           imageSection("(Cyan),(Magenta),")},
      {"empty units and units the job does not have",
       std::string(kGeneral) + kKeyHeights + kRest,
       factsOf(4, 2),
       {{"Cyan", "0.5"}, {"DummyColor", "0.5 0.5"}, {" ", "0.5"}},
       {30, 5, 1},
       patchedGeneral(4, 2) + kKeyHeights +
           "[Key:Upper]\r\nKeyWidth=32.5\r\nKey01=50,0,0,0,\r\nKey02=0,0,0,0,\r\n"
           "Lock01=0,0,0,0,\r\nLock02=0,0,0,0,\r\n\r\n"
           "[Ink Feed:Upper]\r\nSET=30,50,1,0,\r\nSync=0\r\n" +
           imageSection("(Cyan),BLANK,BLANK,BLANK,")},
      {"no Units= and no key heights: twelve units, factor 1",
       "[General]\r\nJob=X\r\nCoater=0\r\n" + std::string(kRest),
       factsOf(2, 1),
       {{"Pantone 805 C", "0.456"}, {"Black", "0.004"}},
       {12.4, 7.5},
       "[General]\r\nJob=Job 7\r\nCoater=0\r\n[Key:Upper]\r\nKeyWidth=32.5\r\n"
       "Key01=46,0,0,0,0,0,0,0,0,0,0,0,\r\nLock01=0,0,0,0,0,0,0,0,0,0,0,0,\r\n\r\n"
       "[Ink Feed:Upper]\r\nSET=12,8,0,0,0,0,0,0,0,0,0,0,\r\nSync=0\r\n" +
           imageSection("(Pantone 805 C),(Black),BLANK,BLANK,BLANK,BLANK,BLANK,BLANK,BLANK,"
                        "BLANK,BLANK,BLANK,")},
      {"missing sections stay as they are; a missing Key01 line gets the lines at the end",
       "[Key:Upper]\r\nKeyWidth=1\r\n",
       factsOf(1, 1),
       {{"Cyan", "0.25"}},
       {1},
       "[Key:Upper]\r\nKeyWidth=1\r\nKey01=25,0,0,0,0,0,0,0,0,0,0,0,\r\n"
       "Lock01=0,0,0,0,0,0,0,0,0,0,0,0,\r\n\r\n"},
  };
  // The job's own name plays no part in the text, only the facts' name; the sweeps are set after
  // jobOf builds the job.
  for (const JobTextCase& c : cases) {
    jobs::InkKeyJob job = jobOf("sendtarnconnect", c.units);
    job.inkSweep = c.sweeps;
    EXPECT_EQ(komoriJobText(c.jobTemplate, job, c.facts), c.expected) << c.what;
  }
}

// Press units 1 takes the place of the template's "Units=6", so each line holds one entry: key 1
// reads 10 from 0.1 and the other eleven keys read 0. The last check shows the numbers stay two
// digits wide from key 10 on.
TEST(KomoriJobTextTest, KeyAndLockLinesNumberedWithTwoDigits) {
  jobs::InkKeyJob job = jobOf("j", {{"Cyan", "0.1"}});
  const std::string text =
      komoriJobText(std::string(kGeneral) + kRest, job, factsOf(1, 12));
  for (const char* line : {"\nKey01=10,\r\n", "\nKey09=0,\r\n", "\nKey10=0,\r\n",
                           "\nKey12=0,\r\nLock01=0,\r\n", "\nLock09=0,\r\n", "\nLock12=0,\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(text.find("Key010="), std::string::npos);
}

// Both units carry two values beyond the single press key; the expected "Lock01=1,0," shows that
// the key status, not those surplus values, decides the locks.
TEST(KomoriJobTextTest, SetKeyStatusKeepsSurplusKeysUnlocked) {
  jobs::InkKeyJob job = jobOf("j", {{"Cyan", "0.1 0.2 0.3"}, {"Black", "0.1 0.2 0.3"}});
  job.keyStatus = {"", "1"};
  const std::string text = komoriJobText(std::string(kGeneral) + kRest, job, factsOf(2, 1));
  EXPECT_NE(text.find("\nLock01=1,0,\r\n"), std::string::npos);
}

// An empty entry keeps factor 1. "Upper=" counts only inside "[KHS]", and "Lower=" is ignored. No
// "[KHS]" gives all ones. Entries past the twelfth are dropped, and a last line without a line end
// still counts.
TEST(KomoriKeyHeightFactorsTest, UpperLineOfTheKhsSection) {
  using Factors = std::array<int, 12>;
  const std::pair<const char*, Factors> cases[] = {
      {"[KHS]\r\nUpper=2,,3\r\n", {2, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"[KHS]\r\nLower=5,5\r\n[Key:Upper]\r\nUpper=7\r\n", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"[General]\r\nCoater=0\r\n", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"[KHS]\r\nUpper=1,2,3,4,5,6,7,8,9,10,11,12,13,14", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const auto& [text, factors] : cases) {
    EXPECT_EQ(komoriKeyHeightFactors(text), factors) << text;
  }
}

// Each patched value starts with a blank, whether the old value was empty, held text or began with
// its own blank. The start time has no seconds, and "jobend=" and the order of lines stay as they
// were.
TEST(KomoriScheduleTextTest, NameTwiceAndStartTime) {
  EXPECT_EQ(komoriScheduleText("[Schedule]\r\njobname=old\r\nprojectname=\r\njobstart= x\r\n"
                               "jobend=\r\n",
                               factsOf(4, 32)),
            "[Schedule]\r\njobname= Job 7\r\nprojectname= Job 7\r\njobstart= 05/03/2024 14:07\r\n"
            "jobend=\r\n");
}

// Sets the clock to the fixed time as UTC and a job named "Job 7" on a 4-unit, 4-key press, with
// the job name used rather than a static name; the templates folder starts empty.
class KomoriPq4Test : public ::testing::Test, public ConversionFixture {
 protected:
  KomoriPq4Test() {
    clock.set(platform::fromUtcCalendar(marchFifth()));
    jobState.jobName = "Job 7";
    jobState.pressUnits = 4;
    jobState.pressKeys = 4;
    configuration.STATIC_NAME = false;
    platform::makeDirectory(folder / "Templates");
  }

  // Installs both templates from the source tree and swaps the pq4 template's all-ones "[KHS]"
  // line (29 characters) for `khsLine`, so each test can pick its own factors.
  void installTemplates(const std::string& khsLine = "Upper=1,1,1,1,1,1,1,1,1,1,1,1") {
    ASSERT_TRUE(platform::copyFile(kTemplates + "komoritemplate.sch",
                                   folder / "Templates/komoritemplate.sch"));
    std::string job = platform::readFile(kTemplates + "komoritemplate.pq4").value_or("");
    const std::size_t at = job.find("Upper=1,1,1,1,1,1,1,1,1,1,1,1");
    ASSERT_NE(at, std::string::npos);
    job.replace(at, 29, khsLine);
    ASSERT_TRUE(platform::writeFile(folder / "Templates/komoritemplate.pq4", job));
  }

  // The ink keys file built from the readback and the fixture's job state; an empty text fails the
  // test.
  std::string inkKeysFileOf(const jobs::InkKeyJob& readback) {
    const std::string text = testing::inkKeysFileFor(readback, jobState);
    EXPECT_FALSE(text.empty());
    return text;
  }
};

// The schedule keeps the template's other lines, such as "Version=" and "press=". The job file
// takes units and keys from the job state (4 and 4), Cyan's 0.5 at key 1 as 50, and zero sweeps
// because the job sets none. In the installed template "Color=" comes before "OriginalColor=",
// unlike kRest.
TEST_F(KomoriPq4Test, WritesScheduleAndJobFileFromTheInstalledTemplates) {
  installTemplates();
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.5"}});
  ASSERT_TRUE(writeKomoriPq4(context(), job));
  EXPECT_EQ(platform::readFile(folder / "Out/sendtarnconnect.sch"),
            "[Schedule]\r\nVersion=4.00\r\nprojectname= Job 7\r\njobname= Job 7\r\n"
            "jobstart= 05/03/2024 14:07\r\njobend=\r\ncustomer=\r\noperator=\r\n"
            "press=LITHRONE\r\nside=1\r\n");
  const std::string pq4 = platform::readFile(folder / "Out/sendtarnconnect.pq4").value_or("");
  for (const char* part : {"\r\nUnits=4,Lithrone\r\nKeys=4,32.5\r\n",
                           "\r\nKey01=50,0,0,0,\r\nKey02=0,0,0,0,\r\n",
                           "\r\nLock04=0,0,0,0,\r\n\r\n[Ink Feed:Upper]\r\nMode=0\r\n"
                           "SET=0,0,0,0,\r\n",
                           "\r\nColor=(Cyan),BLANK,BLANK,BLANK,\r\nOriginalColor=(Cyan),BLANK,",
                           "\r\nImageJobName=Job 7\r\n[Key:Lower]\r\n"}) {
    EXPECT_NE(pq4.find(part), std::string::npos) << part;
  }
  // The lower side stays as the template has it.
  EXPECT_NE(pq4.find("[Key:Lower]\r\nKeyWidth=32.5\r\nKey01=0,0,0,0,0,0,0,0,0,0,0,0,\r\n"),
            std::string::npos);
  EXPECT_TRUE(logTexts().empty());
}

// The file names keep the job's own name: ".sch" is added after ".PQ4", while the job file, whose
// name already ends in ".PQ4", gets no second extension.
TEST_F(KomoriPq4Test, StaticNameGoesIntoTheFilesNotIntoTheirNames) {
  installTemplates();
  configuration.STATIC_NAME = true;
  configuration.STATIC_NAME_STRING = "0001";
  jobs::InkKeyJob job = jobOf("sendtarnconnect.PQ4", {{"Cyan", "0.5"}});
  ASSERT_TRUE(writeKomoriPq4(context(), job));
  const std::string sch = platform::readFile(folder / "Out/sendtarnconnect.PQ4.sch").value_or("");
  const std::string pq4 = platform::readFile(folder / "Out/sendtarnconnect.PQ4").value_or("");
  EXPECT_NE(sch.find("projectname= 0001\r\njobname= 0001\r\n"), std::string::npos);
  for (const char* line : {"\nProject=0001\r\n", "\nJob=0001\r\n", "\nImageJobName=0001\r\n"}) {
    EXPECT_NE(pq4.find(line), std::string::npos) << line;
  }
}

// Both refusals come before any file is written: first a 13-unit job on a 13-unit press, then a
// 1-unit job on a 14-unit press. Each logs its own line, and the output folder stays empty.
TEST_F(KomoriPq4Test, MoreUnitsThanTheFileHoldsWritesNothing) {
  installTemplates();
  std::vector<TestUnit> units(13, TestUnit{"Cyan", "0.5"});
  jobs::InkKeyJob big = jobOf("big", units);
  jobState.pressUnits = 13;
  EXPECT_FALSE(writeKomoriPq4(context(), big));

  jobState.pressUnits = 14;
  jobs::InkKeyJob small = jobOf("small", {{"Cyan", "0.5"}});
  EXPECT_FALSE(writeKomoriPq4(context(), small));

  EXPECT_TRUE(platform::findFiles(folder / "Out/*").empty());
  EXPECT_EQ(logTexts(),
            (std::vector<std::string>{
                "Komori job has 13 units, a pq4 file holds at most 12: not written",
                "Komori press has 14 units, a pq4 file holds at most 12: not written"}));
}

// Three sends: without templates, with only the job template, and into a missing folder. The first
// logs one "missing template" per template. The second still writes "job.pq4", so each file is
// handled on its own. In the third, each file that fails logs "couldn't open file" followed by
// "missing template", and the logged paths carry a doubled slash.
TEST_F(KomoriPq4Test, MissingTemplatesAndFoldersAreFailedSends) {
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.5"}});
  EXPECT_FALSE(writeKomoriPq4(context(), job));
  EXPECT_TRUE(platform::findFiles(folder / "Out/*").empty());

  installTemplates();
  ASSERT_TRUE(platform::deleteFile(folder / "Templates/komoritemplate.sch"));
  EXPECT_FALSE(writeKomoriPq4(context(), job));
  EXPECT_TRUE(platform::fileExists(folder / "Out/job.pq4"));

  installTemplates();
  ConversionContext nowhere = context();
  nowhere.outputFolder = folder / "Missing";
  EXPECT_FALSE(writeKomoriPq4(nowhere, job));
  EXPECT_EQ(logTexts(),
            (std::vector<std::string>{"missing template", "missing template", "missing template",
                                      "couldn't open file " + folder / "Missing//job.sch",
                                      "missing template",
                                      "couldn't open file " + folder / "Missing//job.pq4",
                                      "missing template"}));
}

// Factors 1, 10, 1 and 2 apply to units 1 to 4, and the reader divides them out. Magenta's values
// were stored times 10 and come back with one decimal, such as 12.3. Cyan's 0.046 was stored as
// the whole percent 5 under factor 1, so it comes back as 5 and shows as 0.050 in the ink keys
// file. DummyColor reads back with colour "" but keeps its sweep 3. Pantone's two values are
// padded with zeros to the four press keys.
TEST_F(KomoriPq4Test, JobWrittenByTheWriterReadsBackToTheSentValues) {
  installTemplates("Upper=1,10,1,2,1,1,1,1,1,1,1,1");
  jobs::InkKeyJob job = jobOf("sendtarnconnect", {{"Cyan", "0.25 0.5 1 0.046"},
                                                  {"Magenta", "0.5 0.123 0 0.9"},
                                                  {"DummyColor", "0.5 0.5 0.5 0.5"},
                                                  {"Pantone 805 C", "0.1 0.2"}});
  job.inkSweep = {40, 12.5, 3, 77};
  ASSERT_TRUE(writeConsoleFile(context(), "KOMORI (PQ4)", job));

  jobs::InkKeyJob readback;
  readback.name = jobState.jobName;
  ASSERT_TRUE(readConsoleFile(context(), "komori (pq4)", folder / "Out/sendtarnconnect.pq4",
                              readback));
  EXPECT_EQ(readback.separation,
            (std::vector<std::string>{"Cyan", "Magenta", "", "Pantone 805 C"}));
  EXPECT_EQ(readback.keys,
            (std::vector<std::string>{"25,50,100,5", "50.0,12.3,0.0,90.0", "0,0,0,0",
                                      "10.0,20.0,0.0,0.0"}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{40, 12.5, 3, 77}));

  const std::string inkKeys = inkKeysFileOf(readback);
  for (const char* partition :
       {"Separation=\"Cyan\" ZoneSettingsX=\"0.250 0.500 1.000 0.050 \" mr:InkSweep=\"40\"",
        "Separation=\"Magenta\" ZoneSettingsX=\"0.500 0.123 0.000 0.900 \" mr:InkSweep=\"12\"",
        "Separation=\"DummyColor\" ZoneSettingsX=\"0 0 0 0\" mr:InkSweep=\"0\"",
        "Separation=\"Pantone 805 C\" ZoneSettingsX=\"0.100 0.200 0.000 0.000 \" "
        "mr:InkSweep=\"77\""}) {
    EXPECT_NE(inkKeys.find(partition), std::string::npos) << partition << "\n" << inkKeys;
  }
}

// Each case reads with 4 press keys and no preview job. Rows run per unit down the key lines:
// "Key01=10,20," and "Key02=30,4" give unit 1 "10,30" and unit 2 "20,4", with no padding to the 4
// press keys. Without a "SET=" line every sweep is 0, and every unit read gets one side. The
// binary case gives its length so that the leading NUL stays in the text.
TEST(KomoriReadTextTest, ReadsWhatIsValidOfDamagedFiles) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> keys;
    std::vector<double> sweeps;
  };
  const Case cases[] = {
      {"cut after the second key line",
       "[Key:Upper]\r\nKey01=10,20,\r\nKey02=30,4", {"10,30", "20,4"}, {0, 0}},
      {"ink feed section last, without line end",
       "[Key:Upper]\r\nKey01=10,\r\n[Ink Feed:Upper]\r\nSET=33,", {"10"}, {33}},
      {"a later key line shorter than the first",
       "[Key:Upper]\r\nKey01=1,2,3,\r\nKey02=4,\r\n", {"1,4", "2,0", "3,0"}, {0, 0, 0}},
      {"more than twelve units",
       "[Key:Upper]\r\nKey01=1,2,3,4,5,6,7,8,9,10,11,12,13,14,\r\n",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
       std::vector<double>(12, 0.0)},
      {"key lines of another section", "[Key:Lower]\r\nKey01=10,\r\n", {}, {}},
      {"no key lines at all", std::string("\0\xff[Key:Upper]\r\n=,,", 18), {}, {}},
      {"empty", "", {}, {}},
  };
  for (const Case& c : cases) {
    jobs::InkKeyJob readback;
    readKomoriPq4Text(c.text, 4, nullptr, readback);
    EXPECT_EQ(readback.keys, c.keys) << c.what;
    EXPECT_EQ(readback.inkSweep, c.sweeps) << c.what;
    EXPECT_EQ(readback.side.size(), c.keys.size()) << c.what;
  }
}

// The preview's one colour, Yellow, replaces the file's Cyan. The second unit, beyond the preview,
// gets "" rather than the file's Black, and every unit read is "front".
TEST(KomoriReadTextTest, ColoursOfSolvanesJobWhenGiven) {
  jobs::InkKeyJob preview = jobOf("p", {{"Yellow", ""}});
  jobs::InkKeyJob readback;
  readKomoriPq4Text("[Key:Upper]\r\nKey01=1,2,\r\n[Image:Upper]\r\nColor=(Cyan),(Black),\r\n",
                    1, &preview, readback);
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Yellow", ""}));
  EXPECT_EQ(readback.side, (std::vector<std::string>{"front", "front"}));
}

// Both reads log a line and append nothing: a missing file, and one whose text holds no key lines.
TEST_F(KomoriPq4Test, UnreadableFileIsLogged) {
  jobs::InkKeyJob readback;
  const std::string missing = folder / "In/none.pq4";
  readKomoriPq4(context(), missing, readback);
  ASSERT_TRUE(platform::writeFile(folder / "In/bad.pq4", "[General]\r\n"));
  readKomoriPq4(context(), folder / "In/bad.pq4", readback);
  EXPECT_TRUE(readback.keys.empty());
  EXPECT_EQ(logTexts(), (std::vector<std::string>{
                            "couldn't open file " + missing,
                            "no ink keys in press file " + folder / "In/bad.pq4"}));
}

}  // namespace
}  // namespace kestavo::formats
