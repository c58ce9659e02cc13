/*
 * Runs one table of cases through both tagValue and TagIndex::value, so the one-pass index must
 * answer each case exactly as the plain search does, and checks holdsTag against tag shapes and
 * stray less-than signs.
 */
#include "config/tag_value.h"

#include <ostream>
#include <utility>

#include <gtest/gtest.h>

namespace kestavo::config {
namespace {

struct TagCase {
  const char* name;
  const char* text;
  const char* key;
  const char* expected;
};

const TagCase kTagCases[] = {
    {"plain", "<A>1</A>", "A", "1"},
    {"spaces are kept", "<A> x y </A>", "A", " x y "},
    {"first open and first close win", "<A>1</A><A>2</A>", "A", "1"},
    {"open tag missing", "A>1</A>", "A", ""},
    {"close tag missing", "<A>1", "A", ""},
    {"close tag before open tag", "</A><A>1", "A", ""},
    {"case-sensitive key", "<a>1</a>", "A", ""},
    {"value with a less-than sign", "<A>x<y</A>", "A", "x<y"},
    {"value spanning lines", "<A>1\r\n2</A>", "A", "1\r\n2"},
    {"longer key is not a match", "<AB>1</AB>", "A", ""},
    {"empty text", "", "A", ""},
    {"no entity decoding", "<A>&amp;</A>", "A", "&amp;"},
    {"open tag behind a stray less-than sign", "<<A>1</A>", "A", "1"},
    {"close tag behind a stray less-than sign", "<A>1<</A>", "A", "1<"},
    {"tags overlapping", "<A></A>", "A", ""},
    {"greater-than sign in the value", "<A>>1></A>", "A", ">1>"},
    {"unclosed tag before the key", "<B <A>1</A>", "A", "1"},
    {"a run of less-than signs shares one greater-than sign", "<<<<A>1<<<</A>", "A", "1<<<"},
};

// Printing a case as its name lets the test framework name the failing row.
std::ostream& operator<<(std::ostream& out, const TagCase& c) { return out << c.name; }

class TagValueTest : public testing::TestWithParam<TagCase> {};

TEST_P(TagValueTest, FindsTheTextBetweenTheFirstTags) {
  const TagCase& c = GetParam();
  EXPECT_EQ(tagValue(c.text, c.key), c.expected) << c.name;
  // For "<<<<A>1<<<</A>" the index finds "<A>" at 3 and "</A>" at 10, so the value starts at
  // 3+1+2=6 and runs four characters, "1<<<", as tagValue gives.
  EXPECT_EQ(TagIndex(c.text).value(c.key), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TagValueTest, testing::ValuesIn(kTagCases));

TEST(HoldsTagTest, TellsTagShapesFromOtherLessThanSigns) {
  // A name needs at least one character and must run straight to '>': "<>" and "<A b>" fail, while
  // "<<A>" passes because each '<' is tried in turn.
  const std::pair<const char*, bool> cases[] = {
      {"plain text", false},      {"<SYNC_DELAY>", true}, {"x</PRESS_FORMAT>y", true},
      {"a < b > c", false},       {"<>", false},          {"</>", false},
      {"1<2 and 3>2", false},     {"<<A>", true},         {"<A", false},
      {"<A b>", false},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(holdsTag(value), expected) << value;
}

}  // namespace
}  // namespace kestavo::config
