/*
 * Checks splitTrimmed on empty pieces, trimming of white space at the ends and multi-character
 * separators.
 */
#include "formats/split_trimmed.h"

#include <gtest/gtest.h>

namespace kestavo::formats {
namespace {

struct SplitCase {
  const char* text;
  const char* separator;
  std::vector<std::string> pieces;
};

TEST(SplitTrimmedTest, PiecesBetweenSeparatorsTrimmedAndEmptyPiecesKept) {
  // Trimming removes "\r\n" and tabs only at a piece's ends, so inner line ends stay. A separator
  // that is only partly present, such as "$" for "$;", does not split.
  const SplitCase cases[] = {
      {"a,,b", ",", {"a", "", "b"}},
      {"", ",", {""}},
      {"abc", ",", {"abc"}},
      {" a , b ,", ",", {"a", "b", ""}},
      {",", ",", {"", ""}},
      {"1\r\n,2\t", ",", {"1", "2"}},
      {"4\r\nCYAN,5", ",", {"4\r\nCYAN", "5"}},  // inner line ends stay in the piece
      {"x$;y$;", "$;", {"x", "y", ""}},
      {"x$y", "$;", {"x$y"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(splitTrimmed(c.text, c.separator), c.pieces) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kestavo::formats
