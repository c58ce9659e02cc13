/*
 * Checks findFiles, newestFile, fileExists, directoryExists and fileInfo against a temporary
 * folder. The folder holds six mixed-case files and one subfolder. Patterns use backslashes and
 * case the way callers write them, so matching, folder lookup and the name returned must all
 * ignore case. Results must come back sorted by name ignoring case, and paths in the stored
 * spelling.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

std::vector<std::string> namesOf(const std::vector<FileInfo>& files) {
  std::vector<std::string> names;
  for (const FileInfo& info : files) names.push_back(info.name);
  return names;
}

// The time is whole seconds since FileTime's epoch.
void setWriteTime(const std::string& path, std::time_t seconds) {
  ASSERT_TRUE(setWriteTimeForTests(path, FileTime(std::chrono::seconds(seconds)))) << path;
}

class FindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    // Each file holds its own name, so its size equals the name's length.
    for (const char* name : {"b.txt", "JOB.RY4", "a.TXT", "README", "job2.ry4", "C.txt"}) {
      ASSERT_TRUE(writeFile(dir / name, name));
    }
    ASSERT_TRUE(makeDirectory(dir / "store"));
  }
  TempFolderForTests dir;
};

TEST_F(FindFilesTest, PatternsAsTheyAreUsed) {
  struct Case {
    std::string pattern;
    std::vector<std::string> expected;
  };
  const std::string folder = dir.path();
  // "*.*" also matches names without a dot, such as README and the folder store. "*." matches only
  // those names. The order a.TXT, b.txt, C.txt shows sorting that ignores case.
  const Case cases[] = {
      {folder + "\\*.ry4", {"JOB.RY4", "job2.ry4"}},
      {folder + "/*.*", {"a.TXT", "b.txt", "C.txt", "JOB.RY4", "job2.ry4", "README", "store"}},
      {folder + "\\*.", {"README", "store"}},
      {folder + "\\*.txt", {"a.TXT", "b.txt", "C.txt"}},
      {folder + "\\job?.RY4", {"job2.ry4"}},
      {folder + "\\readme", {"README"}},
      {folder + "\\*.xml", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(namesOf(findFiles(c.pattern)), c.expected) << c.pattern;
}

TEST_F(FindFilesTest, NeverListsDotEntries) {
  for (const char* pattern : {"\\*", "\\.*", "\\*.*", "\\?", "\\??"}) {
    for (const FileInfo& info : findFiles(dir.path() + pattern)) {
      EXPECT_NE(info.name, ".") << pattern;
      EXPECT_NE(info.name, "..") << pattern;
    }
  }
}

TEST_F(FindFilesTest, FolderInAnotherCaseAndResolvedPaths) {
  ASSERT_TRUE(writeFile(dir / "store/x.ry4", "1"));
  // "STORE" must reach the folder stored as "store". The path comes back with forward slashes, and
  // the size is 1 because the content is "1".
  const auto found = findFiles(dir.path() + "\\STORE\\*.RY4");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, dir / "store/x.ry4");
  EXPECT_EQ(found[0].size, 1u);
  EXPECT_FALSE(found[0].isDirectory);
}

TEST_F(FindFilesTest, ReportsTheWriteTimeOfEachEntry) {
  setWriteTime(dir / "b.txt", 1700000000);
  const auto found = findFiles(dir.path() + "\\B.TXT");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].writeTime, FileTime(std::chrono::seconds(1700000000)));
  // Only non-zero is checked, since the creation time may be a birth time or a status-change time.
  EXPECT_NE(found[0].creationTime, FileTime{});
}

TEST_F(FindFilesTest, MissingFolderListsNothing) {
  EXPECT_TRUE(findFiles(dir.path() + "\\nothing\\*.*").empty());
  // A missing folder must leave a not-found error, not merely an empty list.
  EXPECT_TRUE(isNotFound(lastError())) << lastError();
}

TEST_F(FindFilesTest, NewestFileGoesByWriteTimeAndSkipsFolders) {
  setWriteTime(dir / "b.txt", 1000);
  setWriteTime(dir / "a.TXT", 3000);
  setWriteTime(dir / "C.txt", 2000);
  setWriteTime(dir / "JOB.RY4", 9000);
  setWriteTime(dir / "job2.ry4", 8000);
  setWriteTime(dir / "README", 7000);
  // The folder gets the newest time of all. "*.*" must still choose JOB.RY4 (9000), because
  // folders are skipped.
  setWriteTime(dir / "store", 99000);
  auto newest = newestFile(dir.path() + "\\*.txt");
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->path, dir / "a.TXT");
  newest = newestFile(dir.path() + "\\*.*");
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->name, "JOB.RY4");
  EXPECT_FALSE(newestFile(dir.path() + "\\*.xml"));
}

TEST_F(FindFilesTest, ExistenceChecksIgnoreCaseAndTellFoldersApart) {
  EXPECT_TRUE(fileExists(dir.path() + "\\job.ry4"));
  EXPECT_FALSE(fileExists(dir.path() + "\\STORE"));
  // A trailing separator is accepted for a folder.
  EXPECT_TRUE(directoryExists(dir.path() + "\\STORE\\"));
  EXPECT_FALSE(directoryExists(dir.path() + "\\readme"));
  EXPECT_FALSE(fileExists(dir.path() + "\\missing.txt"));
  const auto info = fileInfo(dir.path() + "\\Readme");
  ASSERT_TRUE(info);
  // The name comes from the stored spelling, not from "Readme" as asked.
  EXPECT_EQ(info->name, "README");
}

}  // namespace
}  // namespace kestavo::platform
