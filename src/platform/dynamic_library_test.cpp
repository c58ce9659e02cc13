/*
 * Checks that DynamicLibrary::open loads a built library whose two version exports answer 6 and 0,
 * that symbol gives null for a name the library does not export, and that a file that does not
 * exist fails with a non-empty error text.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <string>

namespace kestavo::platform {
namespace {

using VersionFunction = unsigned (*)();

TEST(DynamicLibrary, LoadsOurStandInAndFindsItsExports) {
  const std::string folder = std::string(KESTAVO_BINARY_DIR) + "/tools/osinfo/fixed_6_0";
  // The path mixes '/' and a backslash; on Windows, candidates turns every '/' into a backslash
  // before loading.
  auto library = DynamicLibrary::open(folder + "\\OSInfo.dll");
  ASSERT_TRUE(library.has_value());
  auto major = reinterpret_cast<VersionFunction>(library->symbol("GetMajorOSVersion"));
  auto minor = reinterpret_cast<VersionFunction>(library->symbol("GetMinorOSVersion"));
  ASSERT_NE(major, nullptr);
  ASSERT_NE(minor, nullptr);
  EXPECT_EQ(major(), 6u);
  EXPECT_EQ(minor(), 0u);
  EXPECT_EQ(library->symbol("NoSuchExport"), nullptr);
}

TEST(DynamicLibrary, MissingLibraryReportsWhy) {
  std::string error;
  EXPECT_FALSE(DynamicLibrary::open("/nonexistent/folder/OSInfo.dll", &error).has_value());
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kestavo::platform
