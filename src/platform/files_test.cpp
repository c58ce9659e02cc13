/*
 * Runs each platform file call against a fresh temporary folder and checks that paths spelled with
 * backslashes, doubled separators or another letter case reach the one existing entry. Each test
 * builds its files with writeFile and makeDirectory, acts, then reads back contents, findFiles
 * listings, permission bits or the calling thread's lastError(). lastError() is read right after
 * the failing call it describes. Tests needing symbolic links or enforced permission bits skip
 * when the system lacks them.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/file_system.h"
#include "platform/files_for_tests.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

// The temporary folder lives for one test; SetUp stops the test when the folder could not be made.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

  std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const FileInfo& info : findFiles(folder + "/*")) names.push_back(info.name);
    return names;
  }

  TempFolderForTests dir;
};

TEST_F(FilesTest, FileWrittenInOneCaseIsOpenedInAnother) {
  ASSERT_TRUE(makeDirectory(dir / "Temp"));
  ASSERT_TRUE(writeFile(dir / "Temp/temp.BIN", "payload"));
  // Backslashes, another folder case and another file case must all lead File::open to the entry
  // written as Temp/temp.BIN.
  auto file = File::open(dir.path() + "\\Temp\\temp.bin", OpenMode::kOpenExisting);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->read(100), "payload");
  EXPECT_EQ(readFile(dir.path() + "\\TEMP\\TEMP.bin"), "payload");
}

TEST_F(FilesTest, CreatingANameThatExistsInAnotherCaseWritesThatEntry) {
  ASSERT_TRUE(writeFile(dir / "JOB.RY4", "old contents"));
  ASSERT_TRUE(writeFile(dir / "job.ry4", "new"));
  ASSERT_TRUE(appendFile(dir / "Job.Ry4", "+more"));
  // A single entry, still spelled JOB.RY4, shows the later writes went into it instead of making
  // new entries; "new+more" shows writeFile dropped the 12 old bytes first.
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"JOB.RY4"});
  EXPECT_EQ(readFile(dir / "JOB.RY4"), "new+more");
}

TEST_F(FilesTest, PathJoinedWithDoubledBackslashesLandsInTheFolder) {
  // Doubled backslashes collapse to one separator, so the folder and the log land at dir/Log.
  ASSERT_TRUE(makeDirectory(dir.path() + "\\\\Log"));
  ASSERT_TRUE(appendFile(dir.path() + "\\\\Log\\\\x.log", "line\r\n"));
  EXPECT_EQ(readFile(dir / "Log/x.log"), "line\r\n");
}

TEST_F(FilesTest, SettingTheLengthCutsAnOlderLongerFile) {
  ASSERT_TRUE(writeFile(dir / "console.txt", "a much longer older content\r\n"));
  // kOpenAlways adds only O_CREAT, no O_TRUNC, so the 5 bytes written overlay the 29-byte old text
  // and the size stays 29 until setLength(5) cuts it with ftruncate.
  auto file = File::open(dir / "CONSOLE.TXT", OpenMode::kOpenAlways);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write("new\r\n"));
  EXPECT_EQ(file->size(), 29u);  // opening did not truncate
  ASSERT_TRUE(file->setLength(5));
  file->close();
  EXPECT_EQ(readFile(dir / "console.txt"), "new\r\n");
}

TEST_F(FilesTest, WriteFileReplacesALongerFileWhole) {
  ASSERT_TRUE(writeFile(dir / "settings.cfg", std::string(10000, 'x')));
  ASSERT_TRUE(writeFile(dir / "settings.cfg", "KEY=1\r\n"));
  EXPECT_EQ(readFile(dir / "settings.cfg"), "KEY=1\r\n");
  // An empty string gives an empty file, not a failure.
  ASSERT_TRUE(writeFile(dir / "settings.cfg", ""));
  EXPECT_EQ(readFile(dir / "settings.cfg"), "");
}

TEST_F(FilesTest, OpenModes) {
  const std::string path = dir / "f.bin";
  EXPECT_FALSE(File::open(path, OpenMode::kOpenExisting));
  EXPECT_TRUE(isNotFound(lastError())) << lastError();
  ASSERT_TRUE(File::open(path, OpenMode::kCreateNew));
  // kCreateNew uses O_EXCL, so the same entry in another case is refused with EEXIST.
  EXPECT_FALSE(File::open(dir / "F.BIN", OpenMode::kCreateNew));
  EXPECT_TRUE(isExisting(lastError())) << lastError();

  ASSERT_TRUE(writeFile(path, "12345"));
  {
    auto append = File::open(path, OpenMode::kAppend);
    ASSERT_TRUE(append);
    // O_APPEND puts "67" after "12345", giving 7 bytes.
    ASSERT_TRUE(append->write("67"));
  }
  EXPECT_EQ(readFile(path), "1234567");
  // The returned File is discarded, but O_TRUNC has already emptied the file.
  ASSERT_TRUE(File::open(path, OpenMode::kCreateAlways));
  EXPECT_EQ(readFile(path), "");
  // openRegular's fstat sees a directory and fails with EISDIR.
  EXPECT_FALSE(File::open(dir.path(), OpenMode::kOpenExisting));  // a folder is no file
}

TEST_F(FilesTest, ReadFileStopsAtTheByteLimit) {
  ASSERT_TRUE(writeFile(dir / "big.bin", std::string(200000, 'z')));
  // readUpTo stops once it holds maxBytes: 10 takes one 10-byte read; 0 never enters the loop and
  // returns an empty string, not nullopt.
  EXPECT_EQ(readFile(dir / "big.bin", 10), std::string(10, 'z'));
  EXPECT_EQ(readFile(dir / "big.bin", 0), "");
  // With the default limit all 200000 bytes come back, over three 64 KiB chunks and a 3392-byte
  // remainder.
  EXPECT_EQ(readFile(dir / "big.bin")->size(), 200000u);
  EXPECT_FALSE(readFile(dir / "none.bin"));
  EXPECT_FALSE(readFile(dir.path()));
}

TEST_F(FilesTest, MoveFileRefusesAnExistingTarget) {
  ASSERT_TRUE(writeFile(dir / "scan.xml", "scan"));
  ASSERT_TRUE(writeFile(dir / "Result.xml", "earlier"));
  // The target exists in another case, so the no-replace rename, or the link fallback, refuses
  // with EEXIST and neither file changes.
  EXPECT_FALSE(moveFile(dir / "scan.xml", dir / "result.XML"));
  EXPECT_TRUE(isExisting(lastError())) << lastError();
  EXPECT_EQ(readFile(dir / "scan.xml"), "scan");
  EXPECT_EQ(readFile(dir / "Result.xml"), "earlier");
}

TEST_F(FilesTest, MoveFileMovesAndCanChangeOnlyTheCase) {
  ASSERT_TRUE(makeDirectory(dir / "done"));
  ASSERT_TRUE(writeFile(dir / "scan.xml", "scan"));
  ASSERT_TRUE(moveFile(dir.path() + "\\SCAN.xml", dir.path() + "\\DONE\\scan.xml"));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"done"});
  EXPECT_EQ(readFile(dir / "done/scan.xml"), "scan");
  // Here the target resolves to the source itself, so moveFile renames to the folder resolved plus
  // the name exactly as spelled.
  ASSERT_TRUE(moveFile(dir / "done/scan.xml", dir / "done/Scan.XML"));
  EXPECT_EQ(entries(dir / "done"), std::vector<std::string>{"Scan.XML"});
  EXPECT_FALSE(moveFile(dir / "missing", dir / "other"));
  EXPECT_TRUE(isNotFound(lastError())) << lastError();
}

TEST_F(FilesTest, CopyFileOverwritesAndKeepsEveryByte) {
  // The length argument keeps the embedded NUL, so all 9 bytes, including 0xff, must survive the
  // copy.
  std::string binary("\0\r\n\xff\x01 end", 9);
  ASSERT_TRUE(writeFile(dir / "source.bin", binary));
  ASSERT_TRUE(writeFile(dir / "Target.bin", "a longer, older target file"));
  ASSERT_TRUE(copyFile(dir / "SOURCE.BIN", dir / "target.bin"));
  EXPECT_EQ(readFile(dir / "Target.bin"), binary);
  // copyFile sets the destination's times from the source with futimens after a successful copy.
  EXPECT_EQ(fileInfo(dir / "Target.bin")->writeTime, fileInfo(dir / "source.bin")->writeTime);
}

TEST_F(FilesTest, CopyFileFailuresLeaveFilesAlone) {
  ASSERT_TRUE(writeFile(dir / "a.txt", "a"));
  ASSERT_TRUE(writeFile(dir / "b.txt", "b"));
  // With overwrite false, the lstat finds b.txt and copyFile fails with EEXIST before opening
  // anything.
  EXPECT_FALSE(copyFile(dir / "a.txt", dir / "B.TXT", false));
  EXPECT_EQ(readFile(dir / "b.txt"), "b");
  // The source fails to open before the target is touched, so c.txt is never created.
  EXPECT_FALSE(copyFile(dir / "missing.txt", dir / "c.txt"));
  EXPECT_TRUE(isNotFound(lastError())) << lastError();
  EXPECT_FALSE(fileExists(dir / "c.txt"));
  // Copying a file onto itself (here through another spelling) must not empty it.
  EXPECT_FALSE(copyFile(dir / "a.txt", dir / "A.TXT"));
  EXPECT_EQ(readFile(dir / "a.txt"), "a");
}

TEST_F(FilesTest, FoldersAreMadeOneLevelAtATime) {
  // mkdir makes one level only; a missing parent gives ENOENT.
  EXPECT_FALSE(makeDirectory(dir / "x/y"));
  EXPECT_TRUE(isNotFound(lastError())) << lastError();
  ASSERT_TRUE(makeDirectory(dir / "x"));
  EXPECT_FALSE(makeDirectory(dir / "X"));
  EXPECT_TRUE(isExisting(lastError())) << lastError();
  ASSERT_TRUE(makeDirectory(dir.path() + "\\X\\y"));
  EXPECT_TRUE(directoryExists(dir / "x/y"));
  // rmdir refuses a folder that still holds y.
  EXPECT_FALSE(removeDirectory(dir / "X"));  // not empty
  EXPECT_TRUE(removeDirectory(dir / "X/Y"));
  EXPECT_TRUE(removeDirectory(dir / "X"));
  EXPECT_FALSE(directoryExists(dir / "x"));
}

TEST_F(FilesTest, DeleteFileIgnoresCase) {
  ASSERT_TRUE(writeFile(dir / "synchronize.xml", ""));
  EXPECT_TRUE(deleteFile(dir / "Synchronize.XML"));
  EXPECT_FALSE(fileExists(dir / "synchronize.xml"));
  // The entry is gone, so unlink fails with ENOENT.
  EXPECT_FALSE(deleteFile(dir / "synchronize.xml"));
  EXPECT_TRUE(isNotFound(lastError())) << lastError();
}

TEST_F(FilesTest, RestrictToOwnerLeavesOnlyOwnerReadAndWrite) {
  ASSERT_TRUE(writeFile(dir / "secret.cfg", "password"));
  // restrictToOwner sets S_IRUSR | S_IWUSR, which is 0600; the read-back runs before the skip
  // because it holds on every system.
  ASSERT_TRUE(restrictToOwner(dir / "SECRET.cfg"));
  EXPECT_EQ(readFile(dir / "secret.cfg"), "password");  // the owner still reads it
  if (!filePermissionsAreEnforced()) GTEST_SKIP() << "no permission bits on this system";
  EXPECT_EQ(permissionBitsForTests(dir / "secret.cfg"), 0600u);
}

TEST_F(FilesTest, CurrentDirectoryResolvesRelativePaths) {
  const std::string previous = currentDirectory();
  ASSERT_FALSE(previous.empty());
  ASSERT_TRUE(makeDirectory(dir / "Work"));
  ASSERT_TRUE(setCurrentDirectory(dir.path() + "\\work"));
  const bool written = writeFile("Note.txt", "n");
  const std::string now = currentDirectory();
  // The old directory is restored before any EXPECT, so a failed check cannot leave later tests
  // running inside the temporary folder.
  ASSERT_TRUE(setCurrentDirectory(previous));
  EXPECT_TRUE(written);
  // currentDirectory reports the folder as made, Work, not as spelled to setCurrentDirectory.
  EXPECT_EQ(now, dir / "Work");
  EXPECT_EQ(readFile(dir / "Work/note.txt"), "n");
}

// Names are UTF-8 inside the program whatever the system takes at its calls.
TEST_F(FilesTest, NamesBeyondAsciiWork) {
  // The UTF-8 bytes of these names go through unchanged, and the listing must give them back the
  // same.
  const std::string folder = dir / "Aufträge";
  ASSERT_TRUE(makeDirectory(folder));
  ASSERT_TRUE(writeFile(folder + "/Straße é.xml", "ß"));
  ASSERT_TRUE(appendFile(folder + "/Straße é.xml", "ä"));
  EXPECT_EQ(readFile(dir.path() + "\\Aufträge\\Straße é.xml"), "ßä");
  const std::vector<FileInfo> listed = findFiles(folder + "/*.xml");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "Straße é.xml");
  EXPECT_EQ(readFile(listed[0].path), "ßä");
  ASSERT_TRUE(copyFile(listed[0].path, folder + "/Kopie ä.xml"));
  ASSERT_TRUE(moveFile(folder + "/Kopie ä.xml", folder + "/Kopie é.xml"));
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"Kopie é.xml", "Straße é.xml"}));
  const std::string previous = currentDirectory();
  ASSERT_TRUE(setCurrentDirectory(folder));
  const std::string now = currentDirectory();
  ASSERT_TRUE(setCurrentDirectory(previous));
  EXPECT_EQ(now, folder);
}

TEST_F(FilesTest, LastErrorBelongsToTheCallingThread) {
  EXPECT_FALSE(deleteFile(dir / "missing"));
  // The other thread's makeDirectory fails with EEXIST there; this thread must still see ENOENT
  // from its own deleteFile.
  std::thread other([this] { EXPECT_FALSE(makeDirectory(dir.path())); });
  other.join();
  EXPECT_TRUE(isNotFound(lastError())) << lastError();
}

TEST_F(FilesTest, ReplacingTakesTheEntryOfAnyCaseAndNeverWritesThroughALink) {
  ASSERT_TRUE(writeFile(dir / "INKKEYS.XML", "old"));
  ASSERT_TRUE(writeFile(dir / "new.tmp", "new"));
  // rename takes the INKKEYS.XML entry in its existing spelling, as the single listed name shows.
  ASSERT_TRUE(replaceFile(dir / "new.tmp", dir / "inkkeys.xml"));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"INKKEYS.XML"});
  EXPECT_EQ(readFile(dir / "INKKEYS.XML"), "new");

  if (!linksCanBeMadeForTests()) GTEST_SKIP() << "no symbolic links can be made here";
  ASSERT_TRUE(writeFile(dir / "private.txt", "secret"));
  ASSERT_TRUE(makeLinkForTests(dir / "private.txt", dir / "link.txt"));
  ASSERT_TRUE(writeFile(dir / "new.tmp", "public"));
  // rename replaces the link entry itself, so the new content never reaches private.txt.
  ASSERT_TRUE(replaceFile(dir / "new.tmp", dir / "link.txt"));
  EXPECT_EQ(readFile(dir / "private.txt"), "secret");
  EXPECT_EQ(readFile(dir / "link.txt"), "public");
}

TEST_F(FilesTest, LinksAreNeverFollowedToAFile) {
  if (!linksCanBeMadeForTests()) GTEST_SKIP() << "no symbolic links can be made here";
  ASSERT_TRUE(writeFile(dir / "private.txt", "secret"));
  ASSERT_TRUE(makeDirectory(dir / "elsewhere"));
  ASSERT_TRUE(makeDirectory(dir / "console"));
  ASSERT_TRUE(makeLinkForTests(dir / "private.txt", dir / "console/inkkeys.xml"));
  const std::string link = dir.path() + "\\console\\INKKEYS.XML";

  // O_NOFOLLOW makes the open fail with ELOOP when the last name is a link, which is
  // kErrorRefusedLink.
  EXPECT_FALSE(readFile(link));
  EXPECT_EQ(lastError(), kErrorRefusedLink);
  EXPECT_FALSE(writeFile(link, "overwritten"));
  EXPECT_EQ(lastError(), kErrorRefusedLink);
  EXPECT_FALSE(appendFile(link, "appended"));
  EXPECT_EQ(lastError(), kErrorRefusedLink);
  EXPECT_FALSE(File::open(link, OpenMode::kCreateAlways));
  EXPECT_FALSE(copyFile(link, dir / "copy.txt"));
  // copyFile's lstat sees S_ISLNK on the target and fails with ELOOP before opening it.
  EXPECT_FALSE(copyFile(dir / "private.txt", link));
  EXPECT_EQ(lastError(), kErrorRefusedLink);
  EXPECT_EQ(readFile(dir / "private.txt"), "secret");
  EXPECT_FALSE(fileExists(dir / "copy.txt"));

  const std::vector<FileInfo> listed = findFiles(dir / "console/*");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].isLink);
  EXPECT_TRUE(fileInfo(link)->isLink);
  EXPECT_FALSE(fileInfo(dir / "private.txt")->isLink);
  // Folders on the way may be links.
  ASSERT_TRUE(makeLinkForTests(dir / "console", dir / "linked"));
  EXPECT_TRUE(directoryExists(dir / "linked"));
  // O_NOFOLLOW checks only the last name, so a linked folder on the way still leads to
  // console/status.xml.
  EXPECT_TRUE(writeFile(dir / "linked/status.xml", "status"));
  EXPECT_EQ(readFile(dir / "console/status.xml"), "status");
}

// A sparse file: gigabytes by its size, nothing on the disk.
TEST_F(FilesTest, AFileOverTheSizeLimitIsRefusedUnread) {
  const std::string huge = dir / "job.xml";
  ASSERT_TRUE(writeFile(huge, ""));
  ASSERT_TRUE(setFileLengthForTests(huge, 3ULL * 1024 * 1024 * 1024));
  // readFile compares st_size, 3 GiB, with the 64 MiB limit before reading a byte and fails with
  // kFileTooLarge.
  EXPECT_FALSE(readFile(huge, std::numeric_limits<std::size_t>::max(), 64 * 1024 * 1024));
  EXPECT_EQ(lastError(), kFileTooLarge);
  EXPECT_EQ(refusalText(kFileTooLarge), "file too large");
  EXPECT_FALSE(realFileSystem().readWholeFile(huge, 1000));
  EXPECT_EQ(realFileSystem().lastError(), kFileTooLarge);

  ASSERT_TRUE(writeFile(dir / "small.cfg", "0123456789"));
  // A size of 10 is not over the limit of 10, so the read goes ahead and maxBytes cuts it to 4
  // bytes.
  EXPECT_EQ(readFile(dir / "small.cfg", 4, 10), "0123");  // at the limit: read
  EXPECT_EQ(realFileSystem().readWholeFile(dir / "small.cfg", 10), "0123456789");
  // 10 bytes are over a limit of 9, so nothing is returned.
  EXPECT_FALSE(realFileSystem().readWholeFile(dir / "small.cfg", 9));
  // An empty refusalText makes errorText fall back to strerror for ordinary error numbers.
  EXPECT_EQ(refusalText(kErrorNotFound), "");
}

TEST_F(FilesTest, WriteFileKeepsPermissionsAndLeavesNothingBeside) {
  const std::string path = dir / "Kestavo.cfg";
  const bool bits = filePermissionsAreEnforced();
  ASSERT_TRUE(writeFile(path, "old"));
  if (bits) {
    ASSERT_TRUE(setPermissionBitsForTests(path, 0640));
  }
  ASSERT_TRUE(writeFile(dir / "KESTAVO.CFG", "new"));
  if (bits) {
    // Rewriting through another case keeps the 0640 bits set on the entry.
    EXPECT_EQ(permissionBitsForTests(path), 0640u);
  }

  ASSERT_TRUE(writeFile(path, "password", FileAccess::kOwnerOnly));
  if (bits) {
    EXPECT_EQ(permissionBitsForTests(path), 0600u);
  }
  EXPECT_EQ(readFile(path), "password");
  // Only Kestavo.cfg is listed, so writeFile leaves no extra entry beside it after either write.
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Kestavo.cfg"});

  // The missing parent folder gives ENOENT.
  EXPECT_FALSE(writeFile(dir / "missing/x.txt", "x"));
  EXPECT_TRUE(isNotFound(lastError())) << lastError();
  EXPECT_FALSE(writeFile(dir.path(), "x"));
}

}  // namespace
}  // namespace kestavo::platform
