/*
 * Pins each text helper to C's own behaviour: the digits printf gives, ASCII-only case folding,
 * atoi and atof that stop at the end of the view and not at the end of the string behind it, and
 * trimming of C white space.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kestavo::platform {
namespace {

TEST(CFormatTest, PrintsTheDigitsPrintfGives) {
  struct Case {
    std::string actual;
    std::string expected;
  };
  const Case cases[] = {
      {cformat("%2.0f", 42.4), "42"},
      {cformat("%2.0f", 42.5), "42"},  // round half to even, as printf does
      {cformat("%2.0f", 3.0), " 3"},
      {cformat("%2.3f", 1.23456), "1.235"},
      {cformat("%03d", 7), "007"},
      {cformat("%03d", -7), "-07"},
      {cformat("%s;%d", "KEY", 12), "KEY;12"},
      {cformat("%x", 255u), "ff"},
      {cformat("%s", ""), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// The output is 10003 characters, more than cformat's 256-byte stack buffer. So the result comes
// from the second vsnprintf pass over the copied argument list, and any slip there shows as a cut
// or garbled string.
TEST(CFormatTest, OutputLongerThanAnyInternalBufferIsComplete) {
  const std::string word(5000, 'k');
  const std::string result = cformat("<%s|%s>", word.c_str(), word.c_str());
  EXPECT_EQ(result, "<" + word + "|" + word + ">");
}

TEST(CaseTest, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(toLower("KBA Sheetfed(*.COL) V1"), "kba sheetfed(*.col) v1");
  EXPECT_EQ(toUpper("job.ry4"), "JOB.RY4");
  EXPECT_EQ(toLower("M\xC3\x9cLLER"), "m\xC3\x9cller");  // bytes of other letters stay
  EXPECT_TRUE(equalsIgnoreCase("Komori (pq4)", "KOMORI (PQ4)"));
  EXPECT_FALSE(equalsIgnoreCase("Hamada", "Hamad"));
  // '[' and '{' differ only in the bit that separates 'A' from 'a'. Folding by flipping that bit
  // on every byte, instead of only on A–Z, would call them equal.
  EXPECT_FALSE(equalsIgnoreCase("[", "{"));  // not the same letter under any folding
}

TEST(FindIgnoreCaseTest, Table) {
  struct Case {
    std::string_view haystack;
    std::string_view needle;
    std::size_t expected;
  };
  // An empty needle is found at 0, because the first start already passes the loop's size test. A
  // needle longer than the haystack returns npos before the loop.
  const Case cases[] = {
      {"c:\\Data\\JOB.XML", "job.xml", 8},
      {"abcabc", "CA", 2},
      {"abc", "", 0},
      {"ab", "abc", std::string_view::npos},
      {"xyz", "q", std::string_view::npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findIgnoreCase(c.haystack, c.needle), c.expected) << c.haystack << " / " << c.needle;
  }
}

TEST(AtoiCTest, Table) {
  struct Case {
    std::string_view text;
    int expected;
  };
  // strtol allows no space between the sign and the digits, so "- 3" reads nothing. The long digit
  // strings overflow int whatever the width of long, and atoiC clamps them to INT_MAX and INT_MIN.
  const Case cases[] = {
      {"  12abc", 12}, {"abc", 0}, {"-3", -3}, {"+8", 8}, {"", 0}, {"\t\n 7", 7},
      {"1.9", 1},      {"- 3", 0}, {"99999999999999", INT_MAX}, {"-99999999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(atoiC(c.text), c.expected) << '"' << c.text << '"';
}

TEST(AtoiCTest, ReadsOnlyTheViewNotTheTextBehindIt) {
  const std::string line = "12345";
  EXPECT_EQ(atoiC(std::string_view(line).substr(0, 2)), 12);
  EXPECT_EQ(atoiC(std::string_view(line).substr(3)), 45);
  const std::string longLine = std::string(300, ' ') + "321999";
  // The view holds 300 spaces and "321". At 303 characters it is too long for the 128-byte stack
  // buffer, so this tests the std::string copy path: reading "999" past the view would give
  // 321999.
  EXPECT_EQ(atoiC(std::string_view(longLine).substr(0, 303)), 321);
}

TEST(AtofCTest, Table) {
  struct Case {
    std::string_view text;
    double expected;
  };
  const Case cases[] = {
      {"1.5e2", 150.0}, {" 2.25xyz", 2.25}, {"abc", 0.0}, {"-0.5", -0.5}, {"7", 7.0}, {"", 0.0},
      {".5", 0.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(atofC(c.text), c.expected) << '"' << c.text << '"';
}

TEST(AtofCTest, ReadsOnlyTheView) {
  const std::string line = "3.75e2;9";
  // The view is "3.75". Reading on into "e2" behind it would give 375.
  EXPECT_DOUBLE_EQ(atofC(std::string_view(line).substr(0, 4)), 3.75);
}

TEST(TrimTest, RemovesCWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim(" \t\r\n\v\fKEY=1 \r\n"), "KEY=1");
  EXPECT_EQ(trim("a b"), "a b");
  EXPECT_EQ(trim(" \r\n "), "");
  EXPECT_EQ(trim(""), "");
}

}  // namespace
}  // namespace kestavo::platform
