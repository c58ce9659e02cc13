/*
 * Checks the serial board's byte layouts against examples worked out by hand: the header digits,
 * unit blocks with their check bytes, the further value taken from an earlier readback, and how
 * many blocks a job gives. It also checks how replies fill a unit record and how readback records
 * become units of a job. The helper bytes() turns lists of small integers into raw byte strings,
 * so every expected value can be written as numbers.
 */
#include "links/serial_board_data.h"

#include <gtest/gtest.h>

namespace kestavo::links {
namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  // Going through uint8_t makes values above 127, such as 250, the same char the code under test
  // writes.
  for (int value : values) text += static_cast<char>(static_cast<std::uint8_t>(value));
  return text;
}

TEST(BoardHeader, FourDigitsOfTheMachineNumber) {
  const std::pair<int, const char*> cases[] = {
      {7, "0007"}, {0, "0000"}, {1234, "1234"}, {56789, "5678"}, {-7, "0007"}};
  for (const auto& [number, header] : cases) EXPECT_EQ(boardHeader(number), header) << number;
}

// Despite its name the job has four units: a normal one, a dummy colour, one with no key text, and
// a short key list with small fractions.
jobs::InkKeyJob twoUnitJob() {
  jobs::InkKeyJob job;
  job.appendUnit("front", "Cyan", "0.1 0.2 0 0.4", 35.9, "", "", 0, false);
  job.appendUnit("front", "dummycolor", "0.5 0.5 0.5 0.5", 20, "", "", 0, false);
  job.appendUnit("front", "Black", "", 300, "", "", 0, false);
  job.appendUnit("front", "Yellow", "1 0.004 0.016", 0, "", "", 0, false);
  return job;
}

TEST(BoardUnitBlock, BlocksCarryLengthUnitKeysDuctorFurtherAndCheck) {
  const jobs::InkKeyJob job = twoUnitJob();
  // Previous readback of 4 keys: records of 6 bytes; unit 0 ends in 17, unit 1 in 250.
  const std::string previous = bytes({1, 2, 3, 4, 5, 17, 1, 2, 3, 4, 5, 250, 0, 0});
  struct Case {
    int unit;
    std::string block;
  };
  const Case cases[] = {
      // 10+20+0+40 keys, ductor 35, further 17: 0+70+35+17 = 122.
      {0, bytes({7, 0, 10, 20, 0, 40, 35, 17, 122})},
      // A dummy colour sends no keys: 1+20+250 = 271 -> 15.
      {1, bytes({7, 1, 0, 0, 0, 0, 20, 250, 15})},
      // No keys; ductor 300 keeps its low byte 44; the record is cut short: 30.
      {2, bytes({7, 2, 0, 0, 0, 0, 44, 30, 76})},
      // Missing fourth key is 0; 0.004 and 0.016 round to 0 and 2.
      {3, bytes({7, 3, 100, 0, 2, 0, 0, 30, 135})},
  };
  for (const Case& c : cases) {
    // All cases use 4 keys, so every block is 4 + 5 = 9 bytes.
    EXPECT_EQ(boardUnitBlock(job, c.unit, 4, previous), c.block) << "unit " << c.unit;
  }
}

TEST(BoardFurtherValue, LastByteOfTheUnitsRecordOrThirty) {
  const std::string previous = bytes({1, 2, 3, 9, 4, 5, 6, 8});  // 2 keys: records of 4
  EXPECT_EQ(boardFurtherValue(previous, 0, 2), 9);
  EXPECT_EQ(boardFurtherValue(previous, 1, 2), 8);
  // Unit 2's record would end at offset 11, past the 8 bytes, so the default applies.
  EXPECT_EQ(boardFurtherValue(previous, 2, 2), 30);
  EXPECT_EQ(boardFurtherValue("", 0, 2), 30);
}

TEST(BoardJobData, OneBlockPerUnitOfTheJobUpToThePress) {
  const jobs::InkKeyJob job = twoUnitJob();
  const BoardJobData data = boardJobData(job, 2, 4, 7, "");
  EXPECT_EQ(data.header, "0007");
  EXPECT_EQ(data.blockCount, 2);
  // Two blocks of K + 5 = 9 bytes each.
  EXPECT_EQ(data.blocks.size(), 2u * 9);
  // A press with more units than the job sends only the job's units.
  EXPECT_EQ(boardJobData(job, 8, 4, 7, "").blockCount, 4);
}

TEST(BoardUnitRecord, RepliesFillTheRecordAndNothingBeyondIt) {
  using Take = BoardUnitRecord::Take;
  struct Case {
    const char* what;
    std::vector<std::string> replies;
    Take last;
    std::string kept;
  };
  const std::string noData(1, static_cast<char>(kBoardNoData));
  const Case cases[] = {
      {"in pieces", {"ab", "", "cde"}, Take::kComplete, "abcde"},
      {"short", {"abc"}, Take::kMore, "abc"},
      {"no data first", {noData + "bcde"}, Take::kNoData, ""},
      // The no-data byte only ends a record that has not started.
      {"no data later", {"ab", noData + "de"}, Take::kComplete, "ab" + noData + "de"},
      {"too long at once", {"abcdef"}, Take::kTooLong, ""},
      {"too long in pieces", {"abc", "def"}, Take::kTooLong, "abc"},
  };
  for (const Case& c : cases) {
    // Each case uses records of 5 bytes, so the six bytes of "abcdef" are one too many.
    BoardUnitRecord record(5);
    Take last = Take::kMore;
    for (const std::string& reply : c.replies) last = record.take(reply);
    EXPECT_EQ(last, c.last) << c.what;
    EXPECT_EQ(record.bytes(), c.kept) << c.what;
  }
}

TEST(BoardReadback, CompleteRecordsBecomeUnits) {
  jobs::InkKeyJob preview;
  preview.appendUnit("back", "Magenta", "", 0, "", "", 0, false);
  // Two units of 3 keys: records of 5 bytes.
  const std::string data = bytes({10, 0, 255, 40, 30, 7, 8, 9, 12, 31});
  struct Case {
    std::size_t size;
    int units;
    int filled;
  };
  // Each case is {bytes given, units asked for, units expected}. 9 bytes hold one whole 5-byte
  // record, 4 bytes hold none, and asking for 1 unit caps a full 10 bytes at 1.
  const Case cases[] = {{10, 2, 2}, {9, 2, 1}, {10, 1, 1}, {4, 2, 0}, {0, 2, 0}};
  for (const Case& c : cases) {
    jobs::InkKeyJob readback;
    EXPECT_EQ(appendBoardReadback(std::string_view(data).substr(0, c.size), c.units, 3, preview,
                                  readback),
              c.filled)
        << c.size;
    EXPECT_EQ(readback.keyRowCount(), static_cast<std::size_t>(c.filled));
  }

  jobs::InkKeyJob readback;
  ASSERT_EQ(appendBoardReadback(data, 2, 3, preview, readback), 2);
  // Bytes are read as unsigned, so 255 comes back as "255".
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"10,0,255", "7,8,9"}));
  EXPECT_EQ(readback.inkSweep, (std::vector<double>{40, 12}));
  // The second unit lies beyond the preview's single unit, so it gets an empty colour and side
  // "front".
  EXPECT_EQ(readback.separation, (std::vector<std::string>{"Magenta", ""}));
  EXPECT_EQ(readback.side, (std::vector<std::string>{"back", "front"}));
}

}  // namespace
}  // namespace kestavo::links
