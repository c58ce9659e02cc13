/*
 * Tests each fault through FaultInjectingFileSystem over the real file system, in a fresh
 * temporary folder that holds press/old.csv. Results are checked with the free platform functions,
 * which bypass the faults, to see what really reached the disk.
 */
#include "platform/fault_injecting_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

class FaultInjectingFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(makeDirectory(dir / "press"));
    ASSERT_TRUE(platform::writeFile(dir / "press/old.csv", "old content"));
  }

  TempFolderForTests dir;
  FaultInjectingFileSystem files;
};

TEST_F(FaultInjectingFileSystemTest, OnlyTheNthWriteFails) {
  // Counted from now: the second write to come, here the append of "second".
  files.failNthWrite(2);
  EXPECT_TRUE(files.writeFile(dir / "a.txt", "first"));
  EXPECT_FALSE(files.appendFile(dir / "a.txt", "second"));
  EXPECT_EQ(files.lastError(), kErrorDevice);
  EXPECT_TRUE(files.appendFile(dir / "a.txt", "+third"));
  // The failed append wrote nothing, so only the first and third writes are in the file.
  EXPECT_EQ(platform::readFile(dir / "a.txt"), "first+third");
  EXPECT_EQ(files.writes(), 3);
}

TEST_F(FaultInjectingFileSystemTest, WritesToAMatchingPathFailWhateverTheSpelling) {
  files.failWritesTo("*/inkkeys.xml", kErrorDiskFull);
  // A backslash separator and upper case still match the pattern.
  EXPECT_FALSE(files.writeFile(dir.path() + "\\INKKEYS.XML", "text"));
  EXPECT_EQ(files.lastError(), kErrorDiskFull);
  EXPECT_FALSE(files.copyFile(dir / "press/old.csv", dir / "inkkeys.xml"));
  // Opening succeeds; only the data write through the file's gate is refused, which leaves the
  // file empty.
  auto opened = files.openFile(dir / "inkkeys.xml", OpenMode::kCreateAlways);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->write("text"));
  EXPECT_EQ(opened->size(), 0u);
  EXPECT_TRUE(files.writeFile(dir / "other.xml", "text"));
}

TEST_F(FaultInjectingFileSystemTest, AFullDiskTakesWhatFitsThenRefusesEveryWrite) {
  files.fillDisk(5);
  // With 5 bytes of room, "abc" leaves 2, so "defgh" puts "de" on disk and fails; after that even
  // one byte is refused.
  EXPECT_TRUE(files.appendFile(dir / "log.txt", "abc"));
  EXPECT_FALSE(files.appendFile(dir / "log.txt", "defgh"));
  EXPECT_EQ(files.lastError(), kErrorDiskFull);
  EXPECT_EQ(platform::readFile(dir / "log.txt"), "abcde");
  EXPECT_FALSE(files.appendFile(dir / "log.txt", "i"));
  // The 11-byte copy is refused before its target exists.
  EXPECT_FALSE(files.copyFile(dir / "press/old.csv", dir / "copy.csv"));
  EXPECT_FALSE(fileExists(dir / "copy.csv"));

  files.clearFaults();
  EXPECT_TRUE(files.appendFile(dir / "log.txt", "i"));
  EXPECT_EQ(platform::readFile(dir / "log.txt"), "abcdei");
}

TEST_F(FaultInjectingFileSystemTest, AReadOnlyFolderCanBeReadButNotChanged) {
  // Registered in another spelling; comparable folds both spellings to one form.
  files.makeReadOnly(dir.path() + "\\PRESS", kErrorAccessDenied);
  const std::string old = dir / "press/old.csv";

  EXPECT_EQ(files.readFile(old), "old content");
  EXPECT_TRUE(files.fileExists(old));
  EXPECT_FALSE(files.writeFile(old, "new"));
  EXPECT_EQ(files.lastError(), kErrorAccessDenied);
  EXPECT_FALSE(files.writeFile(dir / "press/new.csv", "new"));
  EXPECT_FALSE(files.appendFile(old, "more"));
  EXPECT_FALSE(files.deleteFile(old));
  EXPECT_FALSE(files.moveFile(old, dir / "moved.csv"));
  ASSERT_TRUE(platform::writeFile(dir / "replacement.csv", "new"));
  EXPECT_FALSE(files.replaceFile(dir / "replacement.csv", old));
  EXPECT_FALSE(files.copyFile(old, dir / "press/copy.csv"));
  EXPECT_FALSE(files.makeDirectory(dir / "press/sub"));
  EXPECT_FALSE(files.openFile(dir / "press/new.csv", OpenMode::kCreateNew));
  // Opening an existing file is allowed, but a write through it is refused.
  auto existing = files.openFile(old, OpenMode::kOpenExisting);
  ASSERT_TRUE(existing);
  EXPECT_FALSE(existing->write("x"));
  existing.reset();

  EXPECT_EQ(platform::readFile(old), "old content");
  EXPECT_FALSE(fileExists(dir / "press/new.csv"));
  EXPECT_FALSE(fileExists(dir / "moved.csv"));
  EXPECT_FALSE(directoryExists(dir / "press/sub"));
  // Beside the folder, and into a folder whose name only starts the same, all works.
  EXPECT_TRUE(files.copyFile(old, dir / "copy.csv"));
  ASSERT_TRUE(files.makeDirectory(dir / "press2"));
  EXPECT_TRUE(files.writeFile(dir / "press2/x.csv", "x"));
}

TEST_F(FaultInjectingFileSystemTest, AFileListedIsGoneWhenOpened) {
  // Registered in upper case; only the next operation that names the file removes it.
  files.vanishAfterListing(dir / "press/OLD.CSV");
  const std::vector<FileInfo> listed = files.findFiles(dir / "press/*.csv");
  ASSERT_EQ(listed.size(), 1u);

  EXPECT_FALSE(files.readFile(listed[0].path));
  EXPECT_EQ(files.lastError(), kErrorNotFound);
  EXPECT_FALSE(fileExists(dir / "press/old.csv"));
  // The file is really gone from the disk, not just hidden from this file system.
  EXPECT_TRUE(files.findFiles(dir / "press/*.csv").empty());
}

}  // namespace
}  // namespace kestavo::platform
