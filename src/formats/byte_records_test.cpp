/*
 * Tests the unit-record writer and reader against hand-built bytes. record and header build the
 * expected 29-byte prefixes and 64-byte headers. The cases cover the Demia layout, the Perretta
 * FS2200 clamps and unit factors, and bad files read through readDemia together with their log
 * lines.
 */
#include "formats/byte_records.h"

#include <gtest/gtest.h>

#include "formats/demia.h"
#include "formats/perretta.h"
#include "formats/test_support.h"
#include "platform/files.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;

// One record: side byte, two code characters and the name over a NUL prefix, the ductor low byte
// first, then the key bytes as given.
std::string record(int side, const char* code, const std::string& name, int ductor,
                   const std::string& keys) {
  std::string bytes(29, '\0');
  bytes[0] = static_cast<char>(side);
  bytes[1] = code[0];
  bytes[2] = code[1];
  bytes.replace(3, name.size(), name);
  bytes[27] = static_cast<char>(ductor & 0xFF);
  bytes[28] = static_cast<char>(ductor >> 8);
  return bytes + keys;
}

// The console text padded with NUL to 64 bytes, with the unit count at byte 48 and the key count
// at byte 49; an empty console text leaves only the counts.
std::string header(int units, int keys, const std::string& console = "DEMIA") {
  std::string bytes = console;
  bytes.resize(64, '\0');
  bytes[48] = static_cast<char>(units);
  bytes[49] = static_cast<char>(keys);
  return bytes;
}

TEST(ByteRecordsTest, DemiaFileIsTheTemplateHeadThenOneRecordPerUnit) {
  // The dummy unit has only two keys and the S3 unit one, yet every row comes out with three
  // bytes.
  jobs::InkKeyJob job = jobOf("j", {{"Cyan", "1,0.997,0.004"}, {"DummyColor", "0.5,0.5"},
                                    {"S3", "0.25"}});
  job.side = {"front", "front", "back"};
  job.inkSweep = {300, 7, -4};
  const std::string templateBytes = std::string("DEMIA") + std::string(60, '\x7f');
  // Press 4 but three job units, so three records; the dummy gets a neutral all-zero row, S3 gets
  // code "07", and the sweep of -4 becomes ductor 0.
  EXPECT_EQ(byteRecordFile(kDemiaLayout, templateBytes, job, 4, 3),
            std::string("DEMIA") + std::string(43, '\x7f') + header(3, 3, "").substr(48) +
                record(0, "02", "Cyan", 300, testing::bytesOf({99, 100, 1})) +
                record(0, "00", "DummyColor", 7, testing::bytesOf({0, 0, 0})) +
                record(1, "07", "S3", 0, testing::bytesOf({25, 0, 0})));
}

TEST(ByteRecordsTest, ReaderGivesColourSideDuctorAndPercent) {
  // The header counts 3 keys, and the second name fills all 24 bytes with no NUL.
  const std::string file = header(2, 3) + record(1, "01", "Black", 513, testing::bytesOf({0, 45, 250})) +
                           record(0, "05", std::string(24, 'G'), 0, testing::bytesOf({1, 2, 3}));
  jobs::InkKeyJob read;
  std::string why;
  // Pressing 2 keys, so only the first two key bytes of each record are read.
  ASSERT_TRUE(readByteRecords(kDemiaLayout, file, 2, read, why)) << why;
  EXPECT_EQ(read.side, (std::vector<std::string>{"back", "front"}));
  EXPECT_EQ(read.separation, (std::vector<std::string>{"Black", std::string(24, 'G')}));
  // 513 comes back from the bytes 0x01, 0x02.
  EXPECT_EQ(read.inkSweep, (std::vector<double>{513, 0}));
  EXPECT_EQ(read.keys, (std::vector<std::string>{"0.0,45.0", "1.0,2.0"}));
}

// The console's own scale: ((v x 100 - 9) x 0.978... + 6) x factor, kept within 5..95.
TEST(ByteRecordsTest, PerrettaKeysStayWithinTheConsoleClamps) {
  struct Case {
    const char* keys;
    const char* unitFactors;
    std::string bytes;
  };
  // A single unit factor ("1:2;") pushes 0.6 up to the 95 ceiling; missing and empty keys are
  // padded to the floor of 5.
  const Case cases[] = {
      {"0,0.09,0.5", "", testing::bytesOf({5, 6, 46})},
      {"0.08", "", testing::bytesOf({5, 5, 5})},
      {"0.99,1,0.9", "", testing::bytesOf({94, 95, 85})},
      {"0.6", "1:2;", testing::bytesOf({95, 5, 5})},
      {"0.3", "1:2;", testing::bytesOf({53, 5, 5})},
      {"", "", testing::bytesOf({5, 5, 5})},
  };
  for (const Case& c : cases) {
    const jobs::InkKeyJob job = jobOf("j", {{"Cyan", c.keys}});
    // An empty template, so the header's console bytes are all NUL.
    const std::string file =
        byteRecordFile(perrettaFs2200Layout(c.unitFactors), "", job, 1, 3);
    // Skips the header and the one 29-byte prefix, leaving only the three key bytes.
    EXPECT_EQ(file.substr(64 + 29), c.bytes) << c.keys << " " << c.unitFactors;
  }
  // A lower-case dummy still counts as the dummy and gets the neutral row of 5s.
  const jobs::InkKeyJob dummy = jobOf("j", {{"dummycolor", "0.5,0.5,0.5"}});
  EXPECT_EQ(byteRecordFile(perrettaFs2200Layout(""), "", dummy, 1, 3).substr(64 + 29),
            testing::bytesOf({5, 5, 5}));
  // The inverse scale: 95 reads back as 100, and 53 with factor 2 as about 30.
  EXPECT_NEAR(perrettaFs2200Percent(95, 1.0), 100.0, 0.01);
  EXPECT_NEAR(perrettaFs2200Percent(46, 1.0), 49.9, 0.1);
  EXPECT_NEAR(perrettaFs2200Percent(53, 2.0), 30.0, 0.1);
}

class ByteRecordFileTest : public ::testing::Test, public ConversionFixture {};

TEST_F(ByteRecordFileTest, BadFilesReadAsNothingWithALogLine) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;
  };
  const Case cases[] = {
      {"no header", "DEMIA", "not a unit record layout (no header) in press file "},
      {"cut record", header(2, 3) + record(0, "01", "Black", 0, "abc"),
       "not a unit record layout (1 of 2 unit records) in press file "},
      {"side", header(1, 1) + record(7, "01", "Black", 0, "a"),
       "not a unit record layout (unit 1 side 7) in press file "},
      {"no units", header(0, 3), "no ink keys in press file "},
  };
  for (const Case& c : cases) {
    // The log is deleted before each case, so logTexts holds only that case's line.
    platform::deleteFile(folder / "run.log");
    const std::string path = folder / "In/console.dma";
    platform::writeFile(path, c.bytes);
    jobs::InkKeyJob read;
    EXPECT_FALSE(readDemia(context(), path, read)) << c.what;
    // A refused file adds no key row to the job.
    EXPECT_EQ(read.keyRowCount(), 0u) << c.what;
    EXPECT_EQ(logTexts(), std::vector<std::string>{c.line + path}) << c.what;
  }
}

}  // namespace
}  // namespace kestavo::formats
