/*
 * Table-driven tests of the byte and text helpers declared in key_rows.h: single key bytes under
 * each family rule, whole binary rows and their writing to a file, the Perretta fs2200 scale, and
 * the splitting and left-trimming of key texts. Each test lists its cases in a local array of
 * small structs and checks them in one loop, streaming the inputs into the failure message so that
 * a failing row names itself.
 */
#include "formats/key_rows.h"

#include <gtest/gtest.h>

#include "platform/temp_folder_for_tests.h"

namespace kestavo::formats {
namespace {

// Builds the expected row byte by byte; each int is cast to char, so 255 becomes the raw byte 0xFF
// and the string compares byte for byte with what binaryKeyRow answers.
std::string bytes(std::initializer_list<int> values) {
  std::string row;
  for (int value : values) row += static_cast<char>(value);
  return row;
}

// The expected byte is held as int; EXPECT_EQ compares it with the uint8_t after promotion, so 255
// matches the byte 0xFF.
struct ByteCase {
  double fraction;
  ByteKeyRule rule;
  int expected;
};

TEST(KeyByteTest, ConsoleQuirksOfEachRule) {
  // Traced through "%2.3f": 0.094 prints "9.400" and gives 9, while 0.0951 prints "9.510" and
  // rounds to 10. A negative opening such as -0.5 gives 0, the same as a closed key.
  const ByteCase cases[] = {
      {1.0, kStandardByteRule, 99},        // a printed 100 is clamped
      {0.997, kStandardByteRule, 100},     // 99.5 up to below 100 rounds up past the clamp
      {0.004, kStandardByteRule, 1},       // any opening up to 1 % is 1
      {0.01, kStandardByteRule, 1},
      {0.0, kStandardByteRule, 0},
      {0.456, kStandardByteRule, 46},
      {0.094, kStandardByteRule, 9},
      {0.0951, kStandardByteRule, 10},
      {-0.5, kStandardByteRule, 0},
      {1.0, kUnclampedByteRule, 100},
      {3.0, kUnclampedByteRule, 255},      // more than a byte holds
      {1.0, kFullPrecisionByteRule, 99},
      {0.997, kFullPrecisionByteRule, 100},
      {0.997, kWholePercentByteRule, 99},  // already whole: 100, clamped
      {0.004, kWholePercentByteRule, 0},   // rounded to 0 before the 1 % rule
      {0.456, kWholePercentByteRule, 46},
  };
  for (const ByteCase& c : cases) {
    EXPECT_EQ(keyByte(c.fraction, c.rule), c.expected)
        << c.fraction << " with " << c.rule.percentFormat << (c.rule.clampTo99 ? " clamped" : "");
  }
}

struct RowCase {
  const char* keyValues;
  const char* unusedKeys;
  int keyCount;
  std::string expected;
};

TEST(BinaryKeyRowTest, RowsFillDropAndZeroUnusedKeys) {
  // In the third case keys 3 and 5 are zeroed through "3, 5" (the blank after the comma is
  // tolerated), and key 4 at 1.0 becomes 99 under the default clamp. The last case shows that a
  // keyCount of 0 gives an empty row even when values are given.
  const RowCase cases[] = {
      {"", "", 4, bytes({0, 0, 0, 0})},
      {"", "1", 2, bytes({0, 0})},
      {"0.5,0.25,0.75,1.0,0.1", "3, 5", 5, bytes({50, 25, 0, 99, 0})},
      {"0.5", "", 3, bytes({50, 0, 0})},
      {"0.1,0.2,0.3", "", 2, bytes({10, 20})},
      {"0.1, 0.2", "0, 9, x, ,", 2, bytes({10, 20})},  // key numbers outside the row
      {"0.1", "", 0, ""},
  };
  for (const RowCase& c : cases) {
    EXPECT_EQ(binaryKeyRow(c.keyValues, c.unusedKeys, c.keyCount), c.expected)
        << '"' << c.keyValues << "\" unused \"" << c.unusedKeys << '"';
  }
}

// The file is closed before readFile reads it, so the readback sees the bytes that
// writeBinaryKeyRow wrote; key 3 has no value and is written as 0.
TEST(BinaryKeyRowTest, WritesTheRowToAnOpenFile) {
  platform::TempFolderForTests folder;
  std::optional<platform::File> file =
      platform::File::open(folder / "row.bin", platform::OpenMode::kCreateAlways);
  ASSERT_TRUE(file);
  EXPECT_TRUE(writeBinaryKeyRow(*file, "0.5,1.0", "", 3));
  file->close();
  EXPECT_EQ(platform::readFile(folder / "row.bin"), bytes({50, 99, 0}));
}

struct PerrettaCase {
  const char* keyValues;
  int keyCount;
  double factor;
  std::string expected;
};

TEST(PerrettaFs2200KeyRowTest, ConsoleScaleKeptBetweenFiveAndNinetyFive) {
  // An empty row fills every key with the floor 5, an opening of 0 also gives 5 and 1.0 gives the
  // ceiling 95. A factor can push a value past the ceiling: 0.8 stretched by 1.5 stays at 95.
  const PerrettaCase cases[] = {
      {"", 3, 1.0, bytes({5, 5, 5})},
      {"0.5", 3, 1.0, bytes({46, 5, 5})},
      {"0,1.0", 2, 1.0, bytes({5, 95})},
      {"0.5", 1, 2.0, bytes({92})},
      {"0.8", 1, 1.5, bytes({95})},
  };
  for (const PerrettaCase& c : cases) {
    EXPECT_EQ(perrettaFs2200KeyRow(c.keyValues, c.keyCount, c.factor), c.expected)
        << c.keyValues << " x" << c.factor;
  }
}

TEST(KeyPiecesTest, BlankAndCommaFormGiveTheSamePieces) {
  const std::vector<std::string> pieces{"0.1", "0.2", "0.3"};
  EXPECT_EQ(keyPieces("0.1 0.2 0.3"), pieces);
  EXPECT_EQ(keyPieces("0.1,0.2,0.3"), pieces);
  // A leading blank gives an empty first piece, so empty pieces are kept rather than dropped.
  EXPECT_EQ(keyPieces(" 0.1"), (std::vector<std::string>{"", "0.1"}));
}

TEST(LeftTrimmedKeyTextTest, LeadingBlanksGoInEitherForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"  0.1 0.2", "0.1,0.2"}, {",,0.1,0.2", "0.1,0.2"}, {"0.1  0.2", "0.1,,0.2"},
      {"", ""},                 {" ", ""},
  };
  for (const auto& [keys, expected] : cases) EXPECT_EQ(leftTrimmedKeyText(keys), expected) << keys;
}

}  // namespace
}  // namespace kestavo::formats
