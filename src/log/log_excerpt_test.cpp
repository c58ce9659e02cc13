/*
 * Checks that control bytes, NUL and DEL included, become escapes while UTF-8 bytes pass through.
 * Also checks that logExcerpt cuts only at character boundaries and states the full length.
 */
#include "log/log_excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace kestavo::log {
namespace {

TEST(LogExcerptTest, ControlCharactersBecomeEscapesAndTheRestStays) {
  struct Case {
    std::string text;
    const char* escaped;
  };
  const Case cases[] = {
      {"plain C:\\path\\job.xml", "plain C:\\path\\job.xml"},
      {"a\r\n(2024-01-31 08:05:03.7) forged", "a\\r\\n(2024-01-31 08:05:03.7) forged"},
      {std::string("tab\there\0nul\x1b\x7f", 14), "tab\\there\\x00nul\\x1B\\x7F"},
      {"M\xC3\xBCller", "M\xC3\xBCller"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapeControls(c.text), c.escaped) << c.escaped;
}

TEST(LogExcerptTest, LongTextIsCutAtACharacterAndSaysHowLongItWas) {
  EXPECT_EQ(logExcerpt("short", 10), "short");
  EXPECT_EQ(logExcerpt("0123456789", 10), "0123456789");
  EXPECT_EQ(logExcerpt("0123456789A", 10), "0123456789...(11 bytes)");
  // The two-byte "ü" would straddle the limit: it goes whole.
  EXPECT_EQ(logExcerpt("abcdefghi\xC3\xBCz", 10), "abcdefghi...(12 bytes)");

  // Each line break escapes to two characters, so the 256-byte excerpt grows to 512 plus the
  // suffix, hence the bound. 52428800 is 50 × 1024 × 1024.
  const std::string garbage(50 * 1024 * 1024, '\n');
  const std::string excerpt = logExcerpt(garbage);
  EXPECT_EQ(excerpt.find('\n'), std::string::npos);
  EXPECT_LT(excerpt.size(), 2 * kLogExcerptBytes + 40);
  EXPECT_NE(excerpt.find("...(52428800 bytes)"), std::string::npos);
}

}  // namespace
}  // namespace kestavo::log
