/*
 * Tests the request text readers on literal input: percent decoding, form splitting, target
 * splitting and the building of a Request from headers and a body. Each table case prints its
 * input when it fails.
 */
#include "web/request_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestavo::web {
namespace {

TEST(RequestText, PercentDecodingTakesTwoHexDigitsOnly) {
  const struct {
    const char* text;
    bool plusIsSpace;
    std::string decoded;
  } cases[] = {
      {"a%20b", false, "a b"},     {"a+b", true, "a b"},       {"a+b", false, "a+b"},
      {"%2B%2b", true, "++"},      {"100%", true, "100%"},     {"%4", true, "%4"},
      {"%zz%41", true, "%zzA"},    {"%00x", true, std::string("\0x", 2)},
      {"%C3%A4", true, "\xC3\xA4"}, {"", true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(percentDecode(c.text, c.plusIsSpace), c.decoded) << c.text;
}

TEST(RequestText, FormTextGivesDecodedFieldsAndTheLastOfANameWins) {
  // "&&" holds an empty piece that is skipped, "=v" gives an empty name, and "%26=%3D" is decoded
  // only after the split, so it becomes the name "&" with the value "=".
  const FormFields fields = parseFormText("csrf=ab12&PATH=C%3A%5CIn+Box&&flag&x=1&x=2&=v&%26=%3D");
  const FormFields expected = {{"csrf", "ab12"}, {"PATH", "C:\\In Box"}, {"flag", ""},
                               {"x", "2"},       {"", "v"},              {"&", "="}};
  EXPECT_EQ(fields, expected);
  EXPECT_TRUE(parseFormText("").empty());
  EXPECT_TRUE(parseFormText("&&&").empty());
}

TEST(RequestText, TargetSplitsIntoDecodedPathAndRawQuery) {
  const struct {
    const char* target;
    const char* path;
    const char* query;
  } cases[] = {
      {"/", "/", ""},
      {"/settings?token=a%20b", "/settings", "token=a%20b"},
      {"/log%2Ftail", "/log/tail", ""},
      {"/?", "/", ""},
      {"http://127.0.0.1:8087/links?x=1", "/links", "x=1"},
      {"http://127.0.0.1:8087", "/", ""},
      {"*", "/", ""},
      {"", "/", ""},
  };
  for (const auto& c : cases) {
    const RequestTarget split = splitTarget(c.target);
    EXPECT_EQ(split.path, c.path) << c.target;
    EXPECT_EQ(split.query, c.query) << c.target;
  }
}

TEST(RequestText, RequestTakesTheHeadersThePageLooksAt) {
  // Mixed-case names check the case fold. The Cookie lines are not among the headers requestFrom
  // reads, and the content type carries a parameter plus odd casing.
  const HeaderLines headers = {{"host", "127.0.0.1:8087"},
                               {"COOKIE", "a=1"},
                               {"Cookie", "kestavo_token_8087=t"},
                               {"x-kestavo-token", "h"},
                               {"Content-Type", "Application/X-WWW-Form-Urlencoded; charset=UTF-8"}};
  const Request post = requestFrom("POST", "/settings?token=q", headers, "csrf=p&SYNC_DELAY=3");
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.host, "127.0.0.1:8087");
  EXPECT_EQ(post.path, "/settings");
  EXPECT_FALSE(post.pathToken);
  EXPECT_FALSE(post.queryToken) << "only a GET brings the token in its address";
  EXPECT_EQ(post.tokenHeader, "h");
  EXPECT_EQ(post.form, (FormFields{{"csrf", "p"}, {"SYNC_DELAY", "3"}}));

  // "%31" shows that the query token is decoded, to "q1". A GET body is not read as a form even
  // with a form content type.
  const Request get = requestFrom("GET", "/links?a=1&token=q%31", headers, "csrf=p");
  EXPECT_EQ(get.queryToken, "q1");
  EXPECT_TRUE(get.form.empty());

  const struct {
    const char* target;
    std::optional<std::string> token;
    const char* path;
  } paths[] = {
      {"/t/ab12/settings?x=1", "ab12", "/settings"},
      {"/t/ab12/", "ab12", "/"},
      {"/t/ab12", "ab12", ""},
      {"/t/", "", ""},
      {"/t//settings", "", "/settings"},
      {"/t/a%62/log/tail", "ab", "/log/tail"},
      {"/t", std::nullopt, "/t"},
      {"/tt/ab12/", std::nullopt, "/tt/ab12/"},
      {"/settings/t/ab12/", std::nullopt, "/settings/t/ab12/"},
  };
  for (const auto& c : paths) {
    const Request request = requestFrom("POST", c.target, headers, "");
    EXPECT_EQ(request.pathToken, c.token) << c.target;
    EXPECT_EQ(request.path, c.path) << c.target;
  }

  const Request notAForm = requestFrom("POST", "/stop", {{"Content-Type", "text/plain"}}, "csrf=p");
  EXPECT_TRUE(notAForm.form.empty());

  // A second Host, whatever its value, clears `host`.
  const Request twoHosts =
      requestFrom("GET", "/", {{"Host", "127.0.0.1:8087"}, {"Host", "evil:8087"}}, "");
  EXPECT_EQ(twoHosts.host, "");
}

}  // namespace
}  // namespace kestavo::web
