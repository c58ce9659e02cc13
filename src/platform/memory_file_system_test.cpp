/*
 * Drives MemoryFileSystem through its public calls to pin down case-ignoring lookup, the names
 * entries keep, folder rules, listings and the error each failure leaves in lastError(). Each test
 * gets a fresh object whose SetUp makes "/data/press", since nothing can be made in a folder that
 * is missing. Each failing call is followed directly by lastError(), so that error belongs to that
 * call.
 */
#include "platform/memory_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kestavo::platform {
namespace {

class MemoryFileSystemTest : public ::testing::Test {
 protected:
  // makeDirectories makes both "/data" and "/data/press"; ASSERT stops the test if that fails.
  void SetUp() override { ASSERT_TRUE(files.makeDirectories("/data/press")); }

  MemoryFileSystem files;
};

TEST_F(MemoryFileSystemTest, AFileReadsBackUnderEverySpellingAndKeepsItsFirstName) {
  ASSERT_TRUE(files.writeFile("\\data\\press\\Job.CSV", "first"));
  // Backslashes, doubled separators and another letter case all reach the same key.
  EXPECT_EQ(files.readFile("/DATA//Press/job.csv"), "first");
  EXPECT_EQ(files.readFile("data/press/JOB.csv", 3), "fir");
  // Rewrites the existing entry: its listed name stays "Job.CSV" while the size becomes 6.
  ASSERT_TRUE(files.writeFile("/data/press/job.csv", "second"));
  const std::vector<FileInfo> listed = files.findFiles("/data/press/*");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "Job.CSV");
  EXPECT_EQ(listed[0].size, 6u);
  // The path infoOf builds for the listing reads back the same entry.
  EXPECT_EQ(files.readFile(listed[0].path), "second");
  // A size limit refuses the file as the real seam does.
  EXPECT_EQ(files.readWholeFile("/data/press/job.csv", 6), "second");
  // Six bytes exceed the limit of 5, so the read fails with kFileTooLarge instead of returning a
  // prefix.
  EXPECT_FALSE(files.readWholeFile("/data/press/job.csv", 5));
  EXPECT_EQ(files.lastError(), kFileTooLarge);
}

TEST_F(MemoryFileSystemTest, NothingIsMadeInAFolderThatIsNotThere) {
  struct Case {
    const char* what;
    bool (*operation)(MemoryFileSystem&);
    int error;
  };
  // Each case is a captureless lambda so one loop can run them on the fixture. "/DATA" fails as
  // existing because it shares the key of "/data".
  const Case cases[] = {
      {"write", [](MemoryFileSystem& f) { return f.writeFile("/missing/a.txt", "x"); }, kErrorNotFound},
      {"append", [](MemoryFileSystem& f) { return f.appendFile("/missing/a.txt", "x"); }, kErrorNotFound},
      {"folder", [](MemoryFileSystem& f) { return f.makeDirectory("/missing/sub"); }, kErrorNotFound},
      {"below a file",
       [](MemoryFileSystem& f) {
         // The first write makes "/data/file" a file, so the second, which treats it as a folder,
         // fails with kErrorNotAFolder.
         return f.writeFile("/data/file", "x") && f.writeFile("/data/file/a.txt", "y");
       },
       kErrorNotAFolder},
      {"folder twice", [](MemoryFileSystem& f) { return f.makeDirectory("/DATA"); }, kErrorExists},
      {"write over a folder", [](MemoryFileSystem& f) { return f.writeFile("/data", "x"); },
       kErrorIsFolder},
      {"read a folder", [](MemoryFileSystem& f) { return f.readFile("/data").has_value(); },
       kErrorIsFolder},
      {"read a missing file",
       [](MemoryFileSystem& f) { return f.readFile("/data/none").has_value(); }, kErrorNotFound},
      {"open", [](MemoryFileSystem& f) { return f.openFile("/data/a", OpenMode::kAppend).has_value(); },
       kErrorNotSupported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.operation(files));
    EXPECT_EQ(files.lastError(), c.error);
  }
  // fileInfo of a missing path is empty as well.
  EXPECT_FALSE(files.fileInfo("/missing"));
}

TEST_F(MemoryFileSystemTest, AListingHoldsTheMatchingEntriesOfOneFolderInNameOrder) {
  ASSERT_TRUE(files.writeFile("/data/press/b.RY4", "b"));
  ASSERT_TRUE(files.writeFile("/data/press/A.ry4", "a"));
  ASSERT_TRUE(files.writeFile("/data/press/c.txt", "c"));
  // A folder whose name matches is listed like a file.
  ASSERT_TRUE(files.makeDirectory("/data/press/sub.ry4"));
  // One level down, so outside the listing.
  ASSERT_TRUE(files.writeFile("/data/press/sub.ry4/d.ry4", "d"));
  // In "/data", not "/data/press", so left out though its name matches.
  ASSERT_TRUE(files.writeFile("/data/press.ry4", "outside"));
  // A name holding a '\' stays one name.
  ASSERT_TRUE(files.writeFile(pathInFolder("/data/press", "e\\f.ry4"), "e"));

  std::vector<std::string> names;
  // The pattern's backslashes normalize as any path's do.
  for (const FileInfo& info : files.findFiles("\\data\\press\\*.ry4")) {
    names.push_back(info.name + (info.isDirectory ? "/" : ""));
    if (!info.isDirectory) {
      // Each listed path, including the one whose name holds '\', must read back.
      EXPECT_TRUE(files.readFile(info.path)) << info.path;
    }
  }
  // Order is by lower-cased name, so "A.ry4" precedes "b.RY4"; "c.txt" fails the pattern.
  EXPECT_EQ(names, (std::vector<std::string>{"A.ry4", "b.RY4", "e\\f.ry4", "sub.ry4/"}));
  // A missing folder lists nothing.
  EXPECT_TRUE(files.findFiles("/missing/*").empty());
}

TEST_F(MemoryFileSystemTest, WholeFileOperationsKeepOrReplaceWhatTheyShould) {
  ASSERT_TRUE(files.writeFile("/data/Old.txt", "old"));
  ASSERT_TRUE(files.writeFile("/data/new.tmp", "new"));
  // A target differing only in case has the same key, so moveFile refuses it.
  EXPECT_FALSE(files.moveFile("/data/new.tmp", "/data/old.TXT"));
  EXPECT_EQ(files.lastError(), kErrorExists);
  // replaceFile overwrites instead, and the target keeps its spelling "Old.txt".
  ASSERT_TRUE(files.replaceFile("/data/new.tmp", "/data/old.TXT"));
  EXPECT_FALSE(files.fileExists("/data/new.tmp"));
  EXPECT_EQ(files.readFile("/data/old.txt"), "new");
  EXPECT_EQ(files.findFiles("/data/*.txt").at(0).name, "Old.txt");

  // Without overwrite this fails: "OLD.txt" names the existing "Old.txt".
  EXPECT_FALSE(files.copyFile("/data/old.txt", "/data/OLD.txt", false));
  ASSERT_TRUE(files.copyFile("/data/old.txt", "/data/press/copy.txt", false));
  ASSERT_TRUE(files.appendFile("/data/press/copy.txt", "+more"));
  // Appending to a missing file makes it.
  ASSERT_TRUE(files.appendFile("/data/press/log.txt", "line"));
  EXPECT_EQ(files.readFile("/data/press/copy.txt"), "new+more");
  EXPECT_EQ(files.readFile("/data/press/log.txt"), "line");

  ASSERT_TRUE(files.writeFile("/data/secret.cfg", "pw", FileAccess::kOwnerOnly));
  EXPECT_EQ(files.fileInfo("/data/secret.cfg")->permissions, 0600u);
}

TEST_F(MemoryFileSystemTest, FoldersMoveWithTheirContentsAndGoOnlyWhenEmpty) {
  ASSERT_TRUE(files.writeFile("/data/press/job.csv", "job"));
  // Sorts between the folder and its contents.
  ASSERT_TRUE(files.writeFile("/data/press.txt", "beside"));
  // The folder still holds job.csv.
  EXPECT_FALSE(files.removeDirectory("/data/press"));
  EXPECT_EQ(files.lastError(), kErrorNotEmpty);

  // The folder moves with job.csv, and the new spelling "Moved" reaches the children's paths.
  ASSERT_TRUE(files.moveFile("/data/press", "/data/Moved"));
  EXPECT_EQ(files.readFile("/data/moved/JOB.csv"), "job");
  EXPECT_EQ(files.findFiles("/data/moved/*").at(0).path, "/data/Moved/job.csv");
  EXPECT_FALSE(files.directoryExists("/data/press"));

  ASSERT_TRUE(files.deleteFile("/data/moved/job.csv"));
  EXPECT_TRUE(files.removeDirectory("/data/moved"));
  // The file beside the moved folder stays where it was.
  EXPECT_EQ(files.readFile("/data/press.txt"), "beside");

  files.clear();
  // clear removes every entry, yet the root still exists.
  EXPECT_FALSE(files.directoryExists("/data"));
  EXPECT_TRUE(files.directoryExists("/"));
}

}  // namespace
}  // namespace kestavo::platform
