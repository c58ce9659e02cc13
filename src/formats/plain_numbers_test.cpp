/*
 * Table test of isPlainNumber over the forms consoles print and their near misses.
 */
#include "formats/plain_numbers.h"

#include <gtest/gtest.h>

namespace kestavo::formats {
namespace {

TEST(PlainNumbersTest, AcceptsWhatConsolesPrintAndNothingElse) {
  // The false rows cover lone signs or points, a second point, blanks at either end, exponents,
  // hex, and the words nan and inf.
  const std::pair<const char*, bool> cases[] = {
      {"511", true},  {"0", true},     {"-3", true},   {"+7", true},  {"25.5", true},
      {".5", true},   {"5.", true},    {"", false},    {"-", false},  {".", false},
      {"1.2.3", false}, {" 5", false}, {"5 ", false},  {"1e3", false}, {"0x1f", false},
      {"abc", false}, {"12a", false},  {"nan", false}, {"inf", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(isPlainNumber(text), expected) << text;
}

}  // namespace
}  // namespace kestavo::formats
