/*
 * Tests the REP and KRP writer and reader. The pure cases call mitsubishiFileBytes on a patterned
 * template and check the size and chosen byte runs of the header, the records and the file end.
 * The fixture cases run the writers and readers through a test folder holding copies of the
 * installed templates, a settable clock and a captured log. The readback cases build console files
 * in the writer's layout with consoleFile and check per-unit keys, ductors and names, units
 * skipped in short files, and how a read console file becomes the next write's template. The last
 * case round-trips a job through the dispatch table by format name.
 */
#include "formats/mitsubishi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <utility>

#include "formats/console_dispatch.h"
#include "formats/readback_round_trip_for_tests.h"
#include "formats/split_trimmed.h"
#include "formats/test_support.h"
#include "platform/text.h"

// The installed templates were made once with a python3 snippet. Both start with a
// 20-byte console name ("MHI DAIYA REP V2.10" or "MHI DAIYA KRP V2.10", zero-padded),
// unit slots 1, 2, 3, 4 at bytes 20-23, byte 35 = 4 and bytes 0x20 + i at 36-47; then 24
// records of 99 bytes with byte 97 = 0x2A. Templates/mitsureptemplate.rep ends there
// (2424 bytes); Templates/mitsukrptemplate.krp has 176 more bytes, "KRP-END " and
// (i * 13) % 251, standing for the console's own settings (2600 bytes).

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;
using testing::TestUnit;
using testing::bytesOf;
using testing::jobWithSweeps;
using testing::patternedTemplate;


// A run of zero bytes, as the writer leaves in the unused header slots and in REP padding records.
std::string zeros(std::size_t count) { return std::string(count, '\0'); }



// Units that all carry one key of 0.5, which is written as key byte 50. Used where only the unit
// count matters.
std::vector<TestUnit> coloured(int count) {
  std::vector<TestUnit> units;
  for (int u = 0; u < count; ++u) units.push_back({"Cyan", "0.5"});
  return units;
}

// A unit's value is matched by its whole key, so unit 1 in "U11=4;U1=2;" gives "2", not "4". A
// missing final semicolon still ends the value at the end of the text. An absent unit or an empty
// text gives "".
TEST(MitsubishiBrokenKeysTest, ValueOfTheUnitKeyUpToTheSemicolon) {
  const std::pair<std::pair<const char*, int>, const char*> cases[] = {
      {{"U1=3,5;U2=7;", 1}, "3,5"}, {{"U1=3,5;U2=7;", 2}, "7"}, {{"U1=3,5;U2=7;", 3}, ""},
      {{"U11=4;U1=2;", 1}, "2"},    {{"U11=4;U1=2;", 11}, "4"}, {{"U1=9", 1}, "9"},
      {{"", 1}, ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(brokenKeysOf(input.first, input.second), expected)
        << input.first << " unit " << input.second;
  }
}

// One mitsubishiFileBytes call and its checks. Only the listed byte runs and the total size are
// compared; all other bytes are left unchecked.
struct FileCase {
  const char* what;
  const MitsubishiFormat* format;
  int pressUnits;
  std::vector<TestUnit> units;
  std::vector<double> sweeps;
  std::vector<std::string> brokenKeys;
  std::size_t size;
  // Expected bytes at offsets of the file.
  std::vector<std::pair<std::size_t, std::string>> expected;
};

TEST(MitsubishiFileBytesTest, HeaderRecordsAndFileEnd) {
  // The template is KRP-sized (2600 bytes). The REP cases still expect 2424 bytes, so REP output
  // stops after 24 records whatever the template's length.
  const std::string templ = patternedTemplate(2600);
  const std::string headStart = templ.substr(0, 20);
  // Header trace for four units: bytes 20-23 hold slots 1-4, bytes 24-34 are zero, byte 35 holds
  // the count 4, and bytes 36-47 are zeroed even though the template has data there. Ten units
  // fill only eight slots. In the sweep case, 12.9 is stored as 12 and 300 as its low byte, 44.
  // The double blank in " 0.25  0.75" yields an empty key that is written as 0. A record whose
  // colour is empty is all zeros, trailer included. A colour of two blanks is still written.
  // Broken keys "3, 5" count from 1 and tolerate the blank after the comma. With two colours on
  // four units, REP still adds 20 padding records, and KRP takes the template rest from offset 246
  // = 48 + 2*99.
  const FileCase cases[] = {
      {"four units: slots 1-4, byte 35 = 4, REP runs to 24 records",
       &kMitsubishiRep, 4, coloured(4), {}, {}, 48 + 24 * 99,
       {{0, headStart + bytesOf({1, 2, 3, 4}) + zeros(11) + bytesOf({4}) + zeros(12)},
        {48 + 4 * 99, zeros(20 * 99)}}},
      {"ten units number eight slots; byte 35 = 10",
       &kMitsubishiRep, 10, coloured(10), {}, {}, 48 + 24 * 99,
       {{20, bytesOf({1, 2, 3, 4, 5, 6, 7, 8}) + zeros(7) + bytesOf({10}) + zeros(12)}}},
      {"key bytes, then the template byte at 149 + 99 u and the ductor",
       &kMitsubishiRep, 2, {{"Cyan", "0 0.5 1.0 0.997 0.004"}, {"Black", " 0.25  0.75"}},
       {12.9, 300}, {}, 48 + 24 * 99,
       {{48, bytesOf({0, 50, 99, 100, 1, 0})},
        {48 + 97, std::string(1, templ[149]) + bytesOf({12})},
        {147, bytesOf({25, 0, 75, 0})},
        {147 + 97, std::string(1, templ[248]) + bytesOf({44})}}},
      {"a dummy unit is written with its key row; an empty colour is all zeros",
       &kMitsubishiRep, 3, {{"", "0.5"}, {"DummyColor", "0.3"}, {"  ", "0.4"}}, {5, 6, 7}, {},
       48 + 24 * 99,
       {{48, zeros(99)},
        {147, bytesOf({30, 0})},
        {147 + 98, bytesOf({6, 40})}}},
      {"an empty key text gives 97 zero keys and the trailer",
       &kMitsubishiRep, 1, {{"Cyan", ""}}, {9}, {}, 48 + 24 * 99,
       {{48, zeros(97) + templ[149] + bytesOf({9})}}},
      {"broken keys are written as 0",
       &kMitsubishiRep, 2, {{"Cyan", "0.1 0.2 0.3 0.4 0.5 0.6"}, {"Black", "0.1 0.2"}}, {},
       {"3, 5", ""}, 48 + 24 * 99,
       {{48, bytesOf({10, 20, 0, 40, 0, 60})}, {147, bytesOf({10, 20})}}},
      {"fewer colours than units: REP is short by the missing records",
       &kMitsubishiRep, 4, coloured(2), {}, {}, 48 + 22 * 99,
       {{20, bytesOf({1, 2, 3, 4})}, {48 + 2 * 99, zeros(20 * 99)}}},
      {"KRP: the template rest follows the records",
       &kMitsubishiKrp, 4, coloured(4), {}, {}, 2600,
       {{0, headStart + bytesOf({1, 2, 3, 4})}, {444, templ.substr(444)}}},
      {"KRP with fewer colours: the rest starts after the records written",
       &kMitsubishiKrp, 4, coloured(2), {}, {}, 2600,
       {{246, templ.substr(246)}}},
  };
  for (const FileCase& c : cases) {
    jobs::InkKeyJob job = jobWithSweeps(c.units, c.sweeps);
    // The whole 2600-byte template is passed, so the KRP rest is taken from the same offsets as in
    // the input.
    const std::string file = mitsubishiFileBytes(*c.format, templ, job, c.pressUnits, c.brokenKeys);
    EXPECT_EQ(file.size(), c.size) << c.what;
    for (const auto& [offset, bytes] : c.expected) {
      EXPECT_EQ(file.substr(offset, bytes.size()), bytes) << c.what << " at " << offset;
    }
  }
}

// Leading blanks and leading commas must both be dropped, and commas must separate keys just as
// blanks do; all three spellings have to give identical bytes. A 100-byte template is enough
// because only equality between the calls is checked.
TEST(MitsubishiFileBytesTest, LeadingBlanksAreTrimmedInBlankAndCommaForm) {
  const jobs::InkKeyJob trimmed = jobOf("job", {{"Cyan", "0.1 0.2"}, {"", "0.3 0.4"}});
  const std::string expected =
      mitsubishiFileBytes(kMitsubishiRep, patternedTemplate(100), trimmed, 4, {});
  for (const char* keys : {"  0.1 0.2", ",,0.1,0.2"}) {
    const jobs::InkKeyJob job = jobOf("job", {{"Cyan", keys}, {"", "0.3 0.4"}});
    EXPECT_EQ(mitsubishiFileBytes(kMitsubishiRep, patternedTemplate(100), job, 4, {}), expected)
        << keys;
  }
}

class MitsubishiTest : public ::testing::Test, public ConversionFixture {
 protected:
  // Setting the clock an hour ahead makes every file the test writes into Data/Temp count as old.
  MitsubishiTest() {
    // The kept console files are purged by their age on this clock.
    clock.set(std::chrono::system_clock::now() + std::chrono::hours(1));
    platform::makeDirectory(folder / "Templates");
    platform::makeDirectory(folder / "Data/Temp");
    // Copies the templates from the source tree into the test folder. A missing source file
    // becomes an empty template instead of a setup failure.
    for (const char* name : {"mitsureptemplate.rep", "mitsukrptemplate.krp"}) {
      const std::string bytes =
          platform::readFile(std::string(KESTAVO_SOURCE_DIR) + "/Templates/" + name)
              .value_or("");
      platform::writeFile(folder / ("Templates/" + std::string(name)), bytes);
    }
    // Four press units matches the four slots the installed templates already carry.
    jobState.pressUnits = 4;
  }

  std::string installed(const char* name) {
    return platform::readFile(folder / ("Templates/" + std::string(name))).value_or("");
  }
  std::string written(const std::string& name) {
    return platform::readFile(folder / ("Out/" + name)).value_or("");
  }
  // Places a console file under In and returns its path for the readers. A failed write fails the
  // test here.
  std::string press(const std::string& name, const std::string& bytes) {
    const std::string path = folder / ("In/" + name);
    EXPECT_TRUE(platform::writeFile(path, bytes));
    return path;
  }
};

TEST_F(MitsubishiTest, WritesBothTwinsFromTheInstalledTemplates) {
  const std::string rep = installed("mitsureptemplate.rep");
  const std::string krp = installed("mitsukrptemplate.krp");
  // Both installed templates are checked first, so a broken template shows up as a size mismatch
  // and not as confusing byte diffs later.
  ASSERT_EQ(rep.size(), 48u + 24 * 99);
  ASSERT_EQ(krp.size(), 48u + 24 * 99 + 176);
  jobs::InkKeyJob job = jobOf("sendtarnconnect", coloured(4));
  ASSERT_TRUE(writeMitsubishiRep(context(), job));
  ASSERT_TRUE(writeMitsubishiKrp(context(), job));
  // Only bytes 0-35 are compared. The template already holds slots 1-4 and a count of 4 there,
  // while bytes 36-47 are zeroed by the writer.
  EXPECT_EQ(written("sendtarnconnect.rep").substr(0, 36), rep.substr(0, 36));
  EXPECT_EQ(written("sendtarnconnect.rep").size(), rep.size());
  // 444 = 48 + 4*99. KRP keeps every template byte after the four records.
  EXPECT_EQ(written("sendtarnconnect.krp").substr(444), krp.substr(444));
  EXPECT_TRUE(logTexts().empty());
}

TEST_F(MitsubishiTest, FileNameAndFolderByOptionAndFormat) {
  jobs::InkKeyJob job = jobOf("sendtarnconnect", coloured(1));
  configuration.COL_GRO_STATIC_NAME = true;
  ASSERT_TRUE(writeMitsubishiRep(context(), job));
  ASSERT_TRUE(writeMitsubishiKrp(context(), job));
  EXPECT_TRUE(platform::fileExists(folder / "Out/55555555.rep"));
  EXPECT_TRUE(platform::fileExists(folder / "Out/55555555.krp"));

  // The floppy-emulator format sends into Data/send, the data folder being the test's app-data
  // path. The folder is made first because a missing folder makes the write fail.
  configuration.PRESS_FORMAT = "diskora V2";
  platform::makeDirectory(folder / "Data/send");
  ASSERT_TRUE(writeMitsubishiKrp(context(), job));
  EXPECT_TRUE(platform::fileExists(folder / "Data/send/55555555.krp"));
  configuration.COL_GRO_STATIC_NAME = false;
  ASSERT_TRUE(writeMitsubishiRep(context(), job));
  EXPECT_TRUE(platform::fileExists(folder / "Data/send/sendtarnconnect.rep"));
}

TEST_F(MitsubishiTest, ReplacesALongerEarlierFile) {
  // The new 2600-byte file must replace the 9000-byte one completely, leaving no old tail.
  platform::writeFile(folder / "Out/job.krp", std::string(9000, 'x'));
  jobs::InkKeyJob job = jobOf("job", coloured(4));
  ASSERT_TRUE(writeMitsubishiKrp(context(), job));
  EXPECT_EQ(written("job.krp").size(), installed("mitsukrptemplate.krp").size());
}

TEST_F(MitsubishiTest, BrokenKeysFileOfTheDataFolder) {
  // Units in the file count from 1. U1=2 zeroes the second key of record 0 (10,0,30), and U2=1,3
  // zeroes the first and third keys of record 1 (0,20,0).
  platform::writeFile(folder / "Data/brokenkeys.txt", "U1=2;U2=1,3;");
  jobs::InkKeyJob job = jobOf("job", {{"Cyan", "0.1 0.2 0.3"}, {"Black", "0.1 0.2 0.3"}});
  ASSERT_TRUE(writeMitsubishiRep(context(), job));
  const std::string file = written("job.rep");
  EXPECT_EQ(file.substr(48, 3), bytesOf({10, 0, 30}));
  EXPECT_EQ(file.substr(147, 3), bytesOf({0, 20, 0}));
}

TEST_F(MitsubishiTest, FailuresWriteNoFileAndSayWhy) {
  jobs::InkKeyJob job = jobOf("job", coloured(1));
  // 25 units is one more than a REP file holds. The count is restored so that the later failures
  // come from the folder and the template.
  jobState.pressUnits = 25;
  EXPECT_FALSE(writeMitsubishiRep(context(), job));
  jobState.pressUnits = 4;

  ConversionContext noFolder = context();
  noFolder.outputFolder = folder / "Missing";
  EXPECT_FALSE(writeMitsubishiRep(noFolder, job));

  platform::makeDirectory(folder / "Out/job.rep");  // the name is taken by a folder
  EXPECT_FALSE(writeMitsubishiRep(context(), job));

  platform::deleteFile(folder / "Templates/mitsukrptemplate.krp");
  EXPECT_FALSE(writeMitsubishiKrp(context(), job));
  EXPECT_FALSE(platform::fileExists(folder / "Out/job.krp"));

  // Order matches the calls above. A missing output folder logs the platform error code, while a
  // name taken by a folder logs the path.
  EXPECT_EQ(logTexts(), (std::vector<std::string>{
                            "rep file holds at most 24 units, press has 25",
                            "coudn't create file error" +
                                std::to_string(platform::kErrorNoSuchFolder),
                            "coudn't create file " + folder / "Out\\job.rep",
                            "missing template"}));
}

// A console file of `size` bytes in the writer's layout: `keyRows[u]` at 48 + 99 u and
// `ductors[u]` at the end of that record, 48 + 99 u + 98; the byte before it, the
// console's own, is 0x2A as in the installed templates.
std::string consoleFile(const std::vector<std::string>& keyRows, const std::vector<int>& ductors,
                        std::size_t size) {
  std::string bytes = patternedTemplate(48);
  // Grows the buffer to hold every requested record so the writes below stay in range. The final
  // resize then cuts to `size`, which may drop whole or partial records.
  bytes.resize(std::max(size, 48 + 99 * std::max(keyRows.size(), ductors.size())), '\0');
  for (std::size_t u = 0; u < std::max(keyRows.size(), ductors.size()); ++u) {
    bytes[48 + 99 * u + 97] = '\x2A';
  }
  for (std::size_t u = 0; u < ductors.size(); ++u) {
    bytes[48 + 99 * u + 98] = static_cast<char>(ductors[u]);
  }
  for (std::size_t u = 0; u < keyRows.size(); ++u) {
    bytes.replace(48 + 99 * u, keyRows[u].size(), keyRows[u]);
  }
  bytes.resize(size);
  return bytes;
}

TEST_F(MitsubishiTest, ReadsTheConsoleFileRecordByRecord) {
  // Three units are read even though the file has room for four; pressUnits sets the count.
  jobState.pressUnits = 3;
  jobState.pressKeys = 3;
  const std::string file = consoleFile({bytesOf({10, 20, 30}), bytesOf({15, 99, 100}),
                                        bytesOf({30, 2, 0})},
                                       {15, 30, 200}, 48 + 99 * 4);
  jobs::InkKeyJob readback;
  readMitsubishiRep(context(), press("55555555.rep", file), readback);
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"10.0,20.0,30.0", "15.0,99.0,100.0",
                                                     "30.0,2.0,0.0"}));
  // A ductor byte of 200 reads back as 200, so the reader treats bytes as unsigned.
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{15, 30, 200}));
  EXPECT_EQ(readback.separation, (std::vector<std::string>(3, "Color")));
  EXPECT_EQ(readback.side, (std::vector<std::string>(3, "front")));

  // With the send job at hand its colours and sides name the units it has.
  jobs::InkKeyJob send = jobOf("job", {{"Cyan", "0"}, {"Gold", "0"}});
  send.side[1] = "back";
  jobs::InkKeyJob named;
  // The KRP reader reads the same bytes at the same stride. Units past the send job's two colours
  // fall back to Color and front.
  readMitsubishi(context(), kMitsubishiKrp, press("55555555.krp", file), &send, named);
  EXPECT_EQ(named.separation, (std::vector<std::string>{"Cyan", "Gold", "Color"}));
  EXPECT_EQ(named.side, (std::vector<std::string>{"front", "back", "front"}));
  EXPECT_EQ(named.keys, readback.keys);
}

TEST_F(MitsubishiTest, KeyBytesAboveAFullOpeningReadAsOneHundredPercent) {
  jobState.pressUnits = 1;
  jobState.pressKeys = 5;
  // Bytes 101, 150 and 255 are all capped at 100.0; 100 and 0 pass through unchanged.
  const std::string file = consoleFile({bytesOf({101, 150, 255, 100, 0})}, {3}, 2424);
  jobs::InkKeyJob readback;
  readMitsubishiRep(context(), press("55555555.rep", file), readback);
  EXPECT_EQ(readback.keys, std::vector<std::string>{"100.0,100.0,100.0,100.0,0.0"});
}

TEST_F(MitsubishiTest, NoMoreKeysThanARecordHoldsWhateverThePressSays) {
  jobState.pressUnits = 2;
  // pressKeys of 120 exceeds a record's 97 key bytes, so each unit is cut to 97 keys. The second
  // row shows keys past its one written byte reading as 0.0.
  jobState.pressKeys = 120;
  std::string keys;
  for (int k = 1; k <= 97; ++k) keys += static_cast<char>(k);
  const std::string file = consoleFile({keys, bytesOf({50})}, {7, 8}, 2424);
  jobs::InkKeyJob readback;
  readMitsubishiRep(context(), press("55555555.rep", file), readback);
  ASSERT_EQ(readback.keys.size(), 2u);
  const std::vector<std::string> first = splitTrimmed(readback.keys[0], ",");
  ASSERT_EQ(first.size(), 97u);
  EXPECT_EQ(first.front(), "1.0");
  EXPECT_EQ(first.back(), "97.0");
  EXPECT_EQ(readback.keys[1].substr(0, 9), "50.0,0.0,");
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{7, 8}));
}

TEST_F(MitsubishiTest, ReadsOnlyTheStaticNameFile) {
  jobState.pressKeys = 2;
  const std::string file = consoleFile({bytesOf({40, 50})}, {7}, 2424);
  jobs::InkKeyJob readback;
  // A file that does not carry the static name is rejected with a log line. So is 55555555.rep
  // given to the KRP reader, whose static name is 55555555.krp. Neither rejected file is kept in
  // Data/Temp.
  const std::string other = press("4711.rep", file);
  readMitsubishiRep(context(), other, readback);
  readMitsubishiKrp(context(), press("55555555.rep", file), readback);
  EXPECT_TRUE(readback.keys.empty());
  EXPECT_TRUE(platform::findFiles(folder / "Data/Temp/*.*").empty());

  readMitsubishiRep(context(), press("55555555.rep", file), readback);
  // The fixture's four press units are all read, since the 2424-byte file has room for 24 records.
  ASSERT_EQ(readback.keys.size(), 4u);
  EXPECT_EQ(readback.keys[0], "40.0,50.0");
  EXPECT_EQ(readback.inkSweep[0], 7);
  EXPECT_EQ(logTexts(),
            (std::vector<std::string>{"not the console's 55555555.rep: " + other,
                                      "not the console's 55555555.krp: " +
                                          folder / "In/55555555.rep"}));
}

TEST_F(MitsubishiTest, ShortFilesSkipTheUnitsTheyCannotHold) {
  jobState.pressUnits = 4;
  jobState.pressKeys = 16;
  struct ShortFile {
    std::size_t size;
    std::size_t units;
  };
  // A unit needs its whole record, ductor byte included, within the file.
  const ShortFile files[] = {{0, 0}, {40, 0}, {146, 0}, {147, 1}, {245, 1}, {246, 2},
                             {443, 3}, {444, 4}};
  std::vector<std::string> expectedLog;
  for (const ShortFile& file : files) {
    const std::string path = press("55555555.rep", consoleFile({}, {}, file.size));
    jobs::InkKeyJob readback;
    readMitsubishiRep(context(), path, readback);
    EXPECT_EQ(readback.keys.size(), file.units) << file.size;
    EXPECT_EQ(readback.inkSweep.size(), file.units) << file.size;
    // The count line is logged whenever fewer than four units fit, including zero. A file that
    // cannot be opened logs only the open failure.
    if (file.units < 4) {
      expectedLog.push_back(platform::cformat("%zu of 4 units in press file ", file.units) + path);
    }
  }
  jobs::InkKeyJob readback;
  readMitsubishiRep(context(), folder / "In/none/55555555.rep", readback);
  expectedLog.push_back("couldn't open file " + folder / "In/none/55555555.rep");
  EXPECT_EQ(logTexts(), expectedLog);
}

TEST_F(MitsubishiTest, AfterAReadbackTheNextSendPatchesTheConsolesOwnFile) {
  const struct {
    const MitsubishiFormat* format;
    const char* templateName;
  } twins[] = {{&kMitsubishiRep, "mitsureptemplate.rep"},
               {&kMitsubishiKrp, "mitsukrptemplate.krp"}};
  for (const auto& twin : twins) {
    const std::string extension(twin.format->extension);
    platform::writeFile(folder / ("Data/Temp/older." + extension), installed(twin.templateName));
    // The console's file differs from the installed template in every byte.
    std::string console = patternedTemplate(installed(twin.templateName).size());
    for (char& byte : console) byte = static_cast<char>(byte ^ 0x5A);
    const std::string path = press(std::string(twin.format->staticName), console);
    jobs::InkKeyJob readback;
    readMitsubishi(context(), *twin.format, path, nullptr, readback);
    // The readback purges the older Temp file and keeps the console's bytes under the static name.
    EXPECT_FALSE(platform::fileExists(folder / ("Data/Temp/older." + extension)));
    EXPECT_EQ(platform::readFile(folder / ("Data/Temp/" + std::string(twin.format->staticName))),
              console);

    jobs::InkKeyJob job = jobOf("job", coloured(4));
    job.inkSweep = {1, 2, 3, 4};
    ASSERT_TRUE(writeMitsubishi(context(), *twin.format, job));
    const std::string file = written("job." + extension);
    // Header bytes 20-47 are always set by the writer. Byte 97 of record u comes from console
    // offset 149 + 99u, and the record ends with sweep u + 1.
    EXPECT_EQ(file.substr(0, 20), console.substr(0, 20)) << extension;
    EXPECT_EQ(file.substr(20, 28), bytesOf({1, 2, 3, 4}) + zeros(11) + bytesOf({4}) + zeros(12));
    for (std::size_t u = 0; u < 4; ++u) {
      EXPECT_EQ(file.substr(48 + 99 * u + 97, 2),
                std::string(1, console[149 + 99 * u]) + static_cast<char>(u + 1))
          << extension << " unit " << u;
    }
    if (extension == "krp") {
      EXPECT_EQ(file.substr(444), console.substr(444));
    }
  }
}

TEST_F(MitsubishiTest, AConsoleFileWithoutAHeaderIsNotKeptAsTemplate) {
  // 30 bytes cannot hold the 48-byte header. The write logs this and falls back to the installed
  // template.
  platform::writeFile(folder / "Data/Temp/older.rep", std::string(30, 'x'));
  jobs::InkKeyJob job = jobOf("job", coloured(4));
  ASSERT_TRUE(writeMitsubishiRep(context(), job));
  EXPECT_EQ(written("job.rep").substr(0, 20), installed("mitsureptemplate.rep").substr(0, 20));

  jobs::InkKeyJob readback;
  readMitsubishiRep(context(), press("55555555.rep", std::string(30, 'y')), readback);
  // After the readback, neither the older file nor the new 30-byte console file is left as a REP
  // template.
  EXPECT_TRUE(platform::findFiles(folder / "Data/Temp/*.rep").empty());
  const std::string olderFile = folder / "Data/Temp/older.rep";
  EXPECT_EQ(logTexts(), (std::vector<std::string>{
                            "console file too short for a template " + olderFile,
                            "0 of 4 units in press file " + folder / "In/55555555.rep"}));
}

TEST_F(MitsubishiTest, EveryUnitReadsBackWhatTheWriterWroteIntoTheInkKeyFile) {
  jobState.pressUnits = 3;
  jobState.pressKeys = 4;
  configuration.COL_GRO_STATIC_NAME = true;
  jobs::InkKeyJob job = jobOf("job", {{"Magenta", "0.25 0.5 1.0 0.004"},
                                      {"Cyan", "0.1 0.2 0.3 0.4"},
                                      {"Yellow", "0.997 0 0.05 0.6"}});
  job.inkSweep = {42.7, 9, 100};
  // Written under the static name so that the reader accepts the file it gets back.
  ASSERT_TRUE(writeConsoleFile(context(), "Mitsubishi(*.rep)", job));

  jobs::InkKeyJob readback;
  // The format name is matched without regard to case.
  ASSERT_TRUE(readConsoleFile(context(), "mitsubishi(*.REP)", folder / "Out/55555555.rep",
                              readback));
  // Traced through the writer: 1.0 becomes 99, 0.004 becomes 1, and 0.997 becomes 100. The sweep
  // 42.7 comes back as 42.
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"25.0,50.0,99.0,1.0", "10.0,20.0,30.0,40.0",
                                                     "100.0,0.0,5.0,60.0"}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{42, 9, 100}));
  const std::string inkKeys = testing::inkKeysFileFor(readback, jobState);
  // The ink-key file gives each percent as a fraction with three decimals, such as 99 as 0.990 and
  // 1 as 0.010.
  for (const std::string& expected :
       {testing::separationAttributes("Color", "0.250 0.500 0.990 0.010 ", "42"),
        testing::separationAttributes("Color", "0.100 0.200 0.300 0.400 ", "9"),
        testing::separationAttributes("Color", "1.000 0.000 0.050 0.600 ", "100")}) {
    EXPECT_NE(inkKeys.find(expected), std::string::npos) << expected << "\n" << inkKeys;
  }

  // "Diskora v2" reads its REP and KRP images with the same readers.
  diskoraSubFormat = "KRP";
  ASSERT_TRUE(writeMitsubishiKrp(context(), job));
  jobs::InkKeyJob fromImage;
  ASSERT_TRUE(readConsoleFile(context(), "Diskora v2", folder / "Out/55555555.krp", fromImage));
  EXPECT_EQ(fromImage.keys, readback.keys);
  EXPECT_EQ(fromImage.inkSweep, readback.inkSweep);
}

}  // namespace
}  // namespace kestavo::formats
