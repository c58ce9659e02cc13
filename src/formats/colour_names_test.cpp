/*
 * Table tests for the colour mappings: console codes with and without numbered spots, and
 * three-letter abbreviations. They also cover KBA keys, whose spot numbers follow the order the
 * colours are met, and code-table lookups with broken delimiters or prefix-sharing keys. The spot
 * and dummy checks come last.
 */
#include "formats/colour_names.h"

#include <gtest/gtest.h>

namespace kestavo::formats {
namespace {

// One colourCode case: the name, whether numbered spot colours are allowed, and the code expected.
struct CodeCase {
  const char* colour;
  bool numberedSpots;
  const char* expected;
};

TEST(ColourCodeTest, ProcessColoursAndNumberedSpots) {
  const CodeCase cases[] = {
      {"", false, "00"},        {"Key", false, "01"},     {"BLACK", false, "01"},
      {"blk", false, "01"},     {"Cyan", false, "02"},    {"cyn", false, "02"},
      {"MAG", false, "03"},     {"magenta", false, "03"}, {"Yel", false, "04"},
      {"yellow", false, "04"},  {"S3", false, "05"},      {"S3", true, "07"},
      {"s1", true, "05"},       {"s2", true, "06"},       {"s4", true, "08"},
      {"s5", true, "05"},       {"Pantone 123", true, "05"},
      {" cyan", false, "05"},  // compared exactly, not trimmed
      // The dummy of an empty unit is no colour, not a spot colour.
      {"DummyColor", false, "00"}, {"DUMMYCOLOR", true, "00"},
  };
  for (const CodeCase& c : cases) {
    EXPECT_EQ(colourCode(c.colour, c.numberedSpots), c.expected)
        << '"' << c.colour << '"' << (c.numberedSpots ? " numbered" : "");
  }
}

// Trimmed for matching, returned untouched otherwise: " Pantone " keeps its blanks.
TEST(ThreeLetterColourTest, ProcessColoursAbbreviatedOthersAsPassed) {
  const std::pair<const char*, const char*> cases[] = {
      {"Cyan", "CYN"},       {" magenta ", "MAG"}, {"YELLOW", "YEL"},
      {"black", "BLK"},      {" Pantone ", " Pantone "}, {"", ""},
  };
  for (const auto& [colour, expected] : cases) {
    EXPECT_EQ(threeLetterColour(colour), expected) << '"' << colour << '"';
  }
}

// One counter runs across all calls. Pantone becomes SPOTCOLOR 1 (5), Gold becomes SPOTCOLOR 2
// (6), and Silver takes 3, which is missing from the table, so it gives 0. Magenta does not count,
// so Lila is 4.
TEST(KbaColourCodeTest, SpotColoursAreCountedInTheOrderMet) {
  const std::string table =
      "BLK:3;CYN:1;YEL:4;MAG:2;SPOTCOLOR 1:5;SPOTCOLOR 2:6;SPOTCOLOR 10:14;";
  int spots = 0;
  EXPECT_EQ(kbaColourCode(" black ", table, spots), 3);
  EXPECT_EQ(kbaColourCode("Cyn", table, spots), 1);
  EXPECT_EQ(kbaColourCode("Pantone 123", table, spots), 5);
  EXPECT_EQ(kbaColourCode("yellow", table, spots), 4);
  EXPECT_EQ(kbaColourCode("Gold", table, spots), 6);
  EXPECT_EQ(spots, 2);
  EXPECT_EQ(kbaColourCode("Silver", table, spots), 0);  // no SPOTCOLOR 3 in the table
  EXPECT_EQ(kbaColourKey("Magenta", spots), "MAG");
  EXPECT_EQ(kbaColourKey("Lila", spots), "SPOTCOLOR 4");
}

// "BLK 3;" lacks the colon and "BLK:3" the closing ";", so both give 0; in "XBLK:4;BLK:2;" the
// whole-key match passes over XBLK.
TEST(CodeTableNumberTest, MissingKeyOrDelimiterGivesZero) {
  const std::pair<const char*, int> cases[] = {
      {"BLK:3;", 3}, {"CYN:1;BLK:12;", 12}, {"BLK 3;", 0}, {"BLK:3", 0}, {"CYN:1;", 0},
      {"", 0},       {" BLK :7;", 7},       {"XBLK:4;BLK:2;", 2}, {"BLKX:4;", 0},
  };
  for (const auto& [table, expected] : cases) {
    EXPECT_EQ(codeTableNumber(table, "BLK"), expected) << table;
  }
}

TEST(CodeTableNumberTest, KeysMatchWholeNotAsThePrefixOfALongerKey) {
  // The longer keys come first, so a prefix match would wrongly return 14 for "SPOTCOLOR 1".
  const std::string table = "SPOTCOLOR 10:14;SPOTCOLOR 11:15;SPOTCOLOR 1:5;SPOTCOLOR 2:6;";
  const std::pair<const char*, int> cases[] = {
      {"SPOTCOLOR 1", 5}, {"SPOTCOLOR 10", 14}, {"SPOTCOLOR 11", 15}, {"SPOTCOLOR 2", 6},
      {"SPOTCOLOR 3", 0}, {"SPOTCOLOR", 0},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_EQ(codeTableNumber(table, key), expected) << key;
  }
}

// "blk" is not among the full names compared, and the trailing blank in "Cyan " defeats the match,
// so both count as spots.
TEST(SpotColourTest, ProcessColoursDummyAndEmptyAreNotSpots) {
  const std::pair<const char*, bool> cases[] = {
      {"Black", false},      {"MAGENTA", false},    {"cyan", false},   {"Yellow", false},
      {"DummyColor", false}, {"Dummycolor", false}, {"", false},       {"Pantone 123", true},
      {"blk", true},         {"Cyan ", true},
  };
  for (const auto& [colour, spot] : cases) {
    EXPECT_EQ(isSpotColour(colour), spot) << '"' << colour << '"';
  }
  EXPECT_TRUE(isDummyColour("DUMMYCOLOR"));
  // No trimming: a leading blank makes it no dummy.
  EXPECT_FALSE(isDummyColour(" DummyColor"));
}

}  // namespace
}  // namespace kestavo::formats
