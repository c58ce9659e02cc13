/*
 * Checks the page pieces against literal expectations: escapeHtml over a table of inputs and
 * outputs, and htmlPage for the escaped page token in its meta tag, the four navigation links, the
 * escaped title and the body passed through unchanged.
 */
#include "web/html.h"

#include <gtest/gtest.h>

namespace kestavo::web {
namespace {

TEST(EscapeHtml, NothingTypedBecomesMarkup) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain text", "plain text"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror=y>", "&quot;&gt;&lt;img src=x onerror=y&gt;"},
      {"it's & that", "it&#39;s &amp; that"},
      {"&amp;", "&amp;amp;"},
      {"a\x01" "b\x7f" "c\td\r\n", "abc\td\r\n"},
      {"Müller Martini", "Müller Martini"},
  };
  // The input is streamed after a failed check, so a mismatch names its case.
  for (const auto& [text, expected] : cases) EXPECT_EQ(escapeHtml(text), expected) << text;
}

TEST(HtmlPage, CarriesThePageTokenAndTheNavigation) {
  // The title and token hold characters that must be escaped, while the body is markup that must
  // come through as given.
  const std::string page = htmlPage("Status <1>", "t0k\"en", "<p id=\"x\">body</p>");
  EXPECT_NE(page.find("<meta name=\"csrf\" content=\"t0k&quot;en\">"), std::string::npos);
  for (const char* link : {"href=\"./\"", "href=\"settings\"", "href=\"log\"", "href=\"links\""}) {
    EXPECT_NE(page.find(link), std::string::npos) << link;
  }
  EXPECT_NE(page.find("<h1>Status &lt;1&gt;</h1>"), std::string::npos);
  EXPECT_NE(page.find("<p id=\"x\">body</p>"), std::string::npos);
  // Everything the page needs comes with it.
  EXPECT_EQ(page.find("http"), std::string::npos);
  // With an empty page token no csrf meta tag is written at all, not an empty one.
  EXPECT_EQ(htmlPage("Log", "", "").find("name=\"csrf\""), std::string::npos);
}

}  // namespace
}  // namespace kestavo::web
