/*
 * Checks the order in which file names are tried for a Windows-style ".dll" path, and that any
 * other name is tried alone.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestavo::platform {
namespace {

TEST(DynamicLibrary, AWindowsNameIsLookedForAsSharedObjectFirst) {
  EXPECT_EQ(DynamicLibrary::candidates("C:\\app\\OSInfo.dll"),
            (std::vector<std::string>{"C:/app/OSInfo.so", "C:/app/libOSInfo.so",
                                      "C:/app/OSInfo.dll"}));
  // Without the ".dll" suffix, no shared-object names are derived.
  EXPECT_EQ(DynamicLibrary::candidates("/x/plain.so"), (std::vector<std::string>{"/x/plain.so"}));
}

}  // namespace
}  // namespace kestavo::platform
