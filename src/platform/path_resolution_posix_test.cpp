// Resolution of letter case on a file system that keeps it: Linux.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

class ResolvePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(makeDirectory(dir / "Temp"));
    ASSERT_TRUE(writeFile(dir / "Temp/temp.BIN", "x"));
  }
  TempFolderForTests dir;
};

TEST_F(ResolvePathTest, EachComponentFindsItsEntryInAnotherCase) {
  EXPECT_EQ(resolvePath(dir.path() + "\\TEMP\\Temp.bin"), dir / "Temp/temp.BIN");
}

TEST_F(ResolvePathTest, NamesBelowAMissingFolderStayAsGiven) {
  EXPECT_EQ(resolvePath(dir.path() + "\\temp\\New\\TEMP.bin"), dir / "Temp/New/TEMP.bin");
  EXPECT_EQ(resolvePath(dir.path() + "\\temp\\New.BIN"), dir / "Temp/New.BIN");
}

TEST_F(ResolvePathTest, OfSeveralSpellingsTheFirstInNameOrderWins) {
  // Made past the seam, which would write to the existing entry instead.
  std::ofstream(dir / "Temp/temp.bin") << "y";
  std::ofstream(dir / "Temp/TEMP.BIN") << "z";
  EXPECT_EQ(resolvePath(dir / "Temp/Temp.Bin"), dir / "Temp/TEMP.BIN");
  EXPECT_EQ(resolvePath(dir / "Temp/temp.bin"), dir / "Temp/temp.bin");  // exact spelling
}

TEST_F(ResolvePathTest, KeepsATrailingSeparator) {
  EXPECT_EQ(resolvePath(dir.path() + "\\temp\\"), dir / "Temp/");
}

}  // namespace
}  // namespace kestavo::platform
