/*
 * Tests the token format, the comparison, the address scheme, the token file's contents and
 * permissions, and how long page tokens stay accepted.
 */
#include "web/access.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::web {
namespace {

TEST(AccessToken, IsThirtyTwoHexDigitsAndNewEachTime) {
  const std::string first = randomToken();
  const std::string second = randomToken();
  ASSERT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Two successive tokens must differ.
  EXPECT_NE(first, second);
}

TEST(AccessToken, SameTokenNeedsEqualNonEmptyTexts) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Upper case does not match lower case, and two empty texts are not the same.
  const Case cases[] = {
      {"abc123", "abc123", true}, {"abc123", "abc124", false}, {"abc123", "abc12", false},
      {"abc123", "abc1234", false}, {"", "", false},           {"ABC123", "abc123", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sameToken(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(AccessToken, TheAddressCarriesTheTokenInItsPath) {
  EXPECT_EQ(pageAddress(8087, "ab12"), "http://127.0.0.1:8087/t/ab12/");
  EXPECT_EQ(tokenPathPrefix("ab12"), "/t/ab12");
}

TEST(AccessToken, TokenFileIsReadableByItsOwnerOnly) {
  platform::TempFolderForTests temp;
  // The file is made first with content "old" and mode 0644, so the checks show writeTokenFile
  // replacing both rather than only creating a new file.
  ASSERT_TRUE(platform::writeFile(temp / "operator-page.token", "old"));
  const bool bits = platform::filePermissionsAreEnforced();
  if (bits) {
    ASSERT_TRUE(platform::setPermissionBitsForTests(temp / "operator-page.token", 0644));
  }
  ASSERT_TRUE(writeTokenFile(platform::realFileSystem(), temp.path(), "0123abcd"));
  EXPECT_EQ(platform::readFile(temp / "operator-page.token"), "0123abcd");
  // The contents are checked on every system; only the mode check is skipped where permission bits
  // are not enforced.
  if (!bits) GTEST_SKIP() << "no permission bits on this system";
  EXPECT_EQ(platform::permissionBitsForTests(temp / "operator-page.token"), 0600u);
}

TEST(PageTokens, AcceptsOnlyTokensItIssuedLately) {
  PageTokens tokens;
  const std::string first = tokens.issue();
  const std::string second = tokens.issue();
  EXPECT_TRUE(tokens.accepts(first));
  EXPECT_TRUE(tokens.accepts(second));
  EXPECT_FALSE(tokens.accepts(""));
  EXPECT_FALSE(tokens.accepts(randomToken()));
  // Two issued plus kKept - 1 more makes kKept + 1 in all, one past the limit: only the first
  // falls out, and second becomes the oldest kept.
  for (std::size_t i = 0; i < PageTokens::kKept - 1; ++i) tokens.issue();
  EXPECT_FALSE(tokens.accepts(first));
  EXPECT_TRUE(tokens.accepts(second));
}

}  // namespace
}  // namespace kestavo::web
