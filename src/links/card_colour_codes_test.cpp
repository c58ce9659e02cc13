/*
 * Checks that managedColourCodes gives each unit the number its colour has in a "NAME:number;"
 * table, or -1 when the table has none for it.
 */
#include "links/card_colour_codes.h"

#include <gtest/gtest.h>

namespace kestavo::links {
namespace {

constexpr const char* kTable =
    "BLK:3;CYN:1;YEL:4;MAG:2;SPOTCOLOR 1:5;SPOTCOLOR 2:6;SPOTCOLOR 4:255;";

// Builds one front unit per listed colour, with every other field blank or zero.
jobs::InkKeyJob jobOf(std::initializer_list<const char*> colours) {
  jobs::InkKeyJob job;
  for (const char* colour : colours) job.appendUnit("front", colour, "", 0, "", "", 0, true);
  return job;
}

TEST(ManagedColourCodesTest, EachUnitGetsItsNumberFromTheTableOrNone) {
  struct Case {
    const char* what;
    std::initializer_list<const char*> colours;
    std::vector<int> codes;
  };
  // Spots count as SPOTCOLOR 1, 2, ... in job order, so "Orange" is the second spot (6) and
  // "Green" the third, which the table lacks; "d" maps to 255 yet still gets -1.
  const Case cases[] = {
      {"process colours by name, any case and blanks", {" black", "Cyan", "MAG", "yellow "},
       {3, 1, 2, 4}},
      {"spot colours numbered over the job, empty and dummy units skipped",
       {"Pantone 185", "", "DummyColor", "Orange", "Green"}, {5, -1, -1, 6, -1}},
      {"a spot number the frame byte cannot carry", {"a", "b", "c", "d"}, {5, 6, -1, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(managedColourCodes(jobOf(c.colours), kTable), c.codes) << c.what;
  }
  EXPECT_EQ(managedColourCodes(jobOf({"Black", "Cyan"}), "BLK:3;CYN:1"),
            (std::vector<int>{3, -1}))
      << "an entry without its closing ';' gives none";
  EXPECT_EQ(managedColourCodes(jobOf({"Black"}), ""), (std::vector<int>{-1})) << "no table";
}

}  // namespace
}  // namespace kestavo::links
