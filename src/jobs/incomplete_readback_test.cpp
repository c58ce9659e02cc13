/*
 * Checks unitsMissingFrom against one six-unit preview whose units 2 and 3 have no colour, and
 * checks both wordings of incompleteReadbackText.
 */
#include "jobs/incomplete_readback.h"

#include <gtest/gtest.h>

namespace kestavo::jobs {
namespace {

TEST(IncompleteReadback, OnlyUnitsWithAColourAndNoKeyRowAreMissing) {
  InkKeyJob preview;
  for (const char* colour : {"Cyan", "", "DummyColor", "Black", "Yellow", "Orange"}) {
    preview.appendUnit("front", colour, "", 0.0, "", "", 0.0, false);
  }
  struct Case {
    std::vector<std::string> keys;
    int pressUnits;
    std::vector<int> missing;
  };
  // In the second case, unit 4's blank row and unit 6's absent row are missing, while empty units
  // 2 and 3 are skipped.
  const Case cases[] = {
      {{"1,2", "", "", "3,4", "5,6", "7,8"}, 6, {}},
      {{"1,2", "", "", " ", "5,6"}, 6, {4, 6}},
      {{}, 6, {1, 4, 5, 6}},
      // Units beyond the press are not asked for.
      {{"1,2"}, 1, {}},
  };
  for (const Case& c : cases) {
    InkKeyJob readback;
    readback.keys = c.keys;
    EXPECT_EQ(unitsMissingFrom(readback, preview, c.pressUnits), c.missing);
  }
  EXPECT_EQ(incompleteReadbackText({2, 3, 4}), "readback incomplete: units 2, 3, 4 missing");
  EXPECT_EQ(incompleteReadbackText({1}), "readback incomplete: unit 1 missing");
}

}  // namespace
}  // namespace kestavo::jobs
