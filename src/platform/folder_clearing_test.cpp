#include "platform/folder_clearing.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

class FolderClearing : public ::testing::Test {
 protected:
  void SetUp() override {
    root = temp.path();
    ASSERT_TRUE(writeFile(root + "/a.txt", "a"));
    ASSERT_TRUE(writeFile(root + "/NODOT", "b"));
    ASSERT_TRUE(makeDirectory(root + "/job.olvar"));
    ASSERT_TRUE(writeFile(root + "/job.olvar/x", "x"));
    ASSERT_TRUE(makeDirectory(root + "/other"));
    ASSERT_TRUE(writeFile(root + "/other/y", "y"));
  }
  TempFolderForTests temp;
  std::string root;
};

TEST_F(FolderClearing, FilesOnlyLeavesEverySubfolder) {
  clearFolder(root);
  EXPECT_FALSE(fileExists(root + "/a.txt"));
  EXPECT_FALSE(fileExists(root + "/NODOT"));
  EXPECT_TRUE(fileExists(root + "/job.olvar/x"));
  EXPECT_TRUE(fileExists(root + "/other/y"));
}

TEST_F(FolderClearing, PatternRemovesOnlyMatchingSubfolders) {
  clearFolder(root, true, ".OLVAR");
  EXPECT_FALSE(fileExists(root + "/a.txt"));
  EXPECT_FALSE(directoryExists(root + "/job.olvar"));
  EXPECT_TRUE(fileExists(root + "/other/y"));
}

TEST_F(FolderClearing, NoPatternRemovesEverySubfolder) {
  clearFolder(root, true);
  EXPECT_FALSE(directoryExists(root + "/job.olvar"));
  EXPECT_FALSE(directoryExists(root + "/other"));
}

}  // namespace
}  // namespace kestavo::platform
