/*
 * Tests that clearFolder and deleteFilesIn delete only inside a ClearingRoots, and that
 * ClearingRoots judges a folder by where it really lies. Each test starts from a fresh temporary
 * folder holding two plain files and two sub-folders, one of them named with the ".olvar" pattern.
 * Tests that need symbolic links skip themselves where none can be made.
 */
#include "platform/folder_clearing.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/files_for_tests.h"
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
  // Built from temp.path() rather than root, which is set only in SetUp; temp is declared first,
  // so it exists when this runs.
  ClearingRoots roots{temp.path()};
};

TEST_F(FolderClearing, FilesOnlyLeavesEverySubfolder) {
  // With no removeSubfolders, the files directly in root go, while both sub-folders and their
  // files stay.
  EXPECT_TRUE(clearFolder(root, roots));
  EXPECT_FALSE(fileExists(root + "/a.txt"));
  EXPECT_FALSE(fileExists(root + "/NODOT"));
  EXPECT_TRUE(fileExists(root + "/job.olvar/x"));
  EXPECT_TRUE(fileExists(root + "/other/y"));
}

TEST_F(FolderClearing, LinksGoThemselvesAndWhatTheyPointToStays) {
  if (!linksCanBeMadeForTests()) GTEST_SKIP() << "no symbolic links can be made here";
  TempFolderForTests outside;
  ASSERT_TRUE(writeFile(outside.path() + "/kept", "k"));
  ASSERT_TRUE(makeLinkForTests(outside.path(), root + "/linked.olvar"));
  ASSERT_TRUE(makeLinkForTests(outside.path() + "/kept", root + "/file-link"));
  // "linked.olvar" matches the pattern, yet as a link it is deleted itself instead of emptied, so
  // the file it leads to survives.
  EXPECT_TRUE(clearFolder(root, roots, true, ".olvar"));
  EXPECT_EQ(readFile(outside.path() + "/kept"), "k");
  EXPECT_FALSE(fileInfo(root + "/linked.olvar"));
  EXPECT_FALSE(fileInfo(root + "/file-link"));
}

TEST_F(FolderClearing, PatternRemovesOnlyMatchingSubfolders) {
  // The pattern is lowered, so ".OLVAR" matches "job.olvar"; "other" matches nothing and keeps its
  // file.
  EXPECT_TRUE(clearFolder(root, roots, true, ".OLVAR"));
  EXPECT_FALSE(fileExists(root + "/a.txt"));
  EXPECT_FALSE(directoryExists(root + "/job.olvar"));
  EXPECT_TRUE(fileExists(root + "/other/y"));
}

TEST_F(FolderClearing, NoPatternRemovesEverySubfolder) {
  EXPECT_TRUE(clearFolder(root, roots, true));
  EXPECT_FALSE(directoryExists(root + "/job.olvar"));
  EXPECT_FALSE(directoryExists(root + "/other"));
}

TEST_F(FolderClearing, RootsDecideWhatMayBeCleared) {
  // add drops "" and "/", and the backslash root must fold to the same form as the slash spellings
  // used below.
  const ClearingRoots someRoots{"", "/", root + "\\Olvar\\press7", root + "/press/"};
  struct Case {
    std::string folder;
    bool allowed;
  };
  // root is above every root, so it is outside. "press70" shares the text prefix of "press7" but
  // is not below it, because the next character must be '/'. ".." is worked out first, so
  // "press/./sub/.." lands on a root and "press/../press2" does not.
  const Case cases[] = {
      {"", false},
      {"/", false},
      {"\\", false},
      {"/Temp", false},
      {root, false},
      {root + "/Olvar/press7", true},
      {root + "\\olvar\\PRESS7\\Kestavo\\Temp", true},
      {root + "/Olvar/press70", false},
      {root + "/Olvar/press7/../../other", false},
      {root + "/press/./sub/..", true},
      {root + "/press/../press2", false},
  };
  for (const Case& c : cases) EXPECT_EQ(someRoots.allow(c.folder), c.allowed) << c.folder;
  EXPECT_FALSE(ClearingRoots{}.allow(root));
}

// A folder that looks as if it lay inside a root but is a link to somewhere else is
// judged by where it leads; a root that is itself a link allows what it leads to.
TEST_F(FolderClearing, LinksAreJudgedByWhereTheyLead) {
  if (!linksCanBeMadeForTests()) GTEST_SKIP() << "no symbolic links can be made here";
  TempFolderForTests home;
  ASSERT_TRUE(writeFile(home.path() + "/.bashrc", "keep"));
  ASSERT_TRUE(makeDirectory(root + "/Olvar"));
  // The link sits inside the root but leads to home, which is outside it.
  ASSERT_TRUE(makeLinkForTests(home.path(), root + "/Olvar/press"));
  const ClearingRoots olvar{root + "/Olvar"};
  EXPECT_FALSE(olvar.allow(root + "/Olvar/press"));
  EXPECT_FALSE(olvar.allow(root + "/Olvar/press/sub"));
  EXPECT_FALSE(clearFolder(root + "/Olvar/press", olvar));
  EXPECT_EQ(readFile(home.path() + "/.bashrc"), "keep");

  // The root is resolved as well, so it stands for home's real path.
  const ClearingRoots linkedRoot{root + "/Olvar/press"};
  EXPECT_TRUE(linkedRoot.allow(home.path()));
  EXPECT_TRUE(linkedRoot.allow(root + "/Olvar/press"));
}

TEST_F(FolderClearing, ARefusedFolderKeepsEverything) {
  const ClearingRoots elsewhere{root + "/other"};
  // root is above the only root, so both calls refuse and delete nothing.
  EXPECT_FALSE(clearFolder(root, elsewhere, true));
  EXPECT_FALSE(deleteFilesIn(root, elsewhere));
  EXPECT_FALSE(deleteFilesIn("", roots));
  EXPECT_TRUE(fileExists(root + "/a.txt"));
  EXPECT_TRUE(fileExists(root + "/other/y"));
  EXPECT_TRUE(deleteFilesIn(root + "/other", elsewhere));
  EXPECT_FALSE(fileExists(root + "/other/y"));
}

}  // namespace
}  // namespace kestavo::platform
