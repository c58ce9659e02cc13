/*
 * Checks that oneLineText turns only control bytes into underscores, one per byte, so "\r\n"
 * becomes "__".
 */
#include "formats/line_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kestavo::formats {
namespace {

TEST(OneLineTextTest, ControlCharactersBecomeUnderscores) {
  const std::pair<std::string, std::string> cases[] = {
      {"Job 7", "Job 7"},
      {"Job\r\nColor=RAW", "Job__Color=RAW"},
      {std::string("a\0b", 3), "a_b"},
      {"\ttab\x7f", "_tab_"},
      {"M\xC3\xBCller / ..\\x", "M\xC3\xBCller / ..\\x"},  // not a file name: kept
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(oneLineText(text), expected) << text;
  }
}

}  // namespace
}  // namespace kestavo::formats
