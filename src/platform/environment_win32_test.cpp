#include <windows.h>

#include <gtest/gtest.h>

#include "platform/environment.h"

namespace kestavo::platform {
namespace {

// Windows names a variable in any letter case, and programs started with this one's block
// see "Kestavo_Ftp_Password" as KESTAVO_FTP_PASSWORD: it is read as that too, whole.
TEST(EnvironmentVariableWin32, IsReadWhateverTheLetterCaseOfItsNameAndInUtf8) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"Kestavo_Test_Password", L"Mixed\u00e9Secret"));
  EXPECT_EQ(environmentVariable("KESTAVO_TEST_PASSWORD"), "Mixed\xc3\xa9Secret");
  ASSERT_TRUE(SetEnvironmentVariableW(L"Kestavo_Test_Password", std::wstring(1000, L'x').c_str()));
  EXPECT_EQ(environmentVariable("KESTAVO_TEST_PASSWORD"), std::string(1000, 'x'));
  ASSERT_TRUE(SetEnvironmentVariableW(L"Kestavo_Test_Password", nullptr));
  EXPECT_EQ(environmentVariable("KESTAVO_TEST_PASSWORD"), std::nullopt);
}

}  // namespace
}  // namespace kestavo::platform
