#include "config/key_value.h"

#include <gtest/gtest.h>

#include <string>

namespace kestavo::config {
namespace {

TEST(KeyValue, FindsTheValueUpToTheTerminator) {
  const struct {
    std::string text;
    std::string key;
    std::string value;  // keyValue with the default "DEF"
    std::string raw;
  } cases[] = {
      {"A=x$;", "A=", "x", "x"},
      {"A=  x y \r\n$;", "A=", "x y", "  x y \r\n"},
      {"B=1$;", "A=", "DEF", ""},             // missing key: the default
      {"B=1$;A=\\in", "A=", "", ""},          // no terminator: empty, not the default
      {"A=$;", "A=", "", ""},
      {"A=1$;A=2$;", "A=", "1", "1"},         // the first occurrence wins
      {"A=a\r\nb$;", "A=", "a\r\nb", "a\r\nb"},  // line breaks play no part
      {"a=1$;", "A=", "DEF", ""},             // keys compare with case
      {"XA=1$;A=2$;", "A=", "1", "1"},        // a plain text search
      {"A=1$B$;", "A=", "1$B", "1$B"},
      {"", "A=", "DEF", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyValue(c.text, c.key, "DEF"), c.value) << c.text;
    EXPECT_EQ(keyValueRaw(c.text, c.key), c.raw) << c.text;
  }
}

}  // namespace
}  // namespace kestavo::config
