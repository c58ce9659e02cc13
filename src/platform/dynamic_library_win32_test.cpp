#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestavo::platform {
namespace {

TEST(DynamicLibrary, AWindowsNameIsLoadedAsNamed) {
  EXPECT_EQ(DynamicLibrary::candidates("C:\\app\\OSInfo.dll"),
            (std::vector<std::string>{"C:\\app\\OSInfo.dll"}));
  EXPECT_EQ(DynamicLibrary::candidates("C:/app/swbox_lib.dll"),
            (std::vector<std::string>{"C:\\app\\swbox_lib.dll"}));
}

// A library that the loader refuses (here: not a library at all) says why.
TEST(DynamicLibrary, AFileThatIsNoLibraryReportsTheLoadersReason) {
  std::string error;
  const std::string notALibrary = std::string(KESTAVO_SOURCE_DIR) + "/CMakeLists.txt";
  EXPECT_FALSE(DynamicLibrary::open(notALibrary, &error).has_value());
  EXPECT_NE(error.find("CMakeLists.txt: "), std::string::npos) << error;
}

}  // namespace
}  // namespace kestavo::platform
