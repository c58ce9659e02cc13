#include "formats/broken_keys.h"

#include <gtest/gtest.h>

namespace kestavo::formats {
namespace {

TEST(BrokenKeysTest, ListedKeysOfTheRowAreClosed) {
  struct Case {
    const char* keys;
    const char* broken;
    const char* expected;
  };
  const Case cases[] = {
      {"0.1,0.2,0.3", "2", "0.1,0,0.3"},
      {"0.1 0.2 0.3", "1, 3", "0,0.2,0"},    // blank form comes back in comma form
      {",,0.1,0.2", "1", ",,0,0.2"},         // leading blanks are no keys
      {"0.1,0.2", "3,0,x,", "0.1,0.2"},      // no such key: unchanged
      {"0.1 0.2", "", "0.1 0.2"},            // nothing broken: unchanged
      {"", "1", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withBrokenKeysClosed(c.keys, c.broken), c.expected)
        << '"' << c.keys << "\" broken \"" << c.broken << '"';
  }
}

}  // namespace
}  // namespace kestavo::formats
