// The file seam where Windows differs: drive letters and network paths, letter case
// left to the system, files held open by other programs, Win32 error codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"
#include "platform/wide_text_win32.h"

namespace kestavo::platform {
namespace {

TEST(Win32PathTest, DriveLettersAndNetworkPathsKeepTheirMeaning) {
  struct Case {
    std::string_view path;
    std::string_view expected;
  };
  const Case cases[] = {
      {"C:\\Data\\Press\\job.ry4", "C:/Data/Press/job.ry4"},
      {"C:/Data//Press\\\\job.ry4", "C:/Data/Press/job.ry4"},
      {"\\\\server\\share\\Press\\job.ry4", "//server/share/Press/job.ry4"},
      {"//server/share", "//server/share"},
      {"\\\\server\\\\share", "//server/share"},
      {"\\\\/\\store", "/store"},
      {"\\statusKestavo.xml", "/statusKestavo.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizePath(c.path), c.expected) << c.path;
  // The system ignores letter case: resolving only normalizes.
  EXPECT_EQ(resolvePath("C:\\WINDOWS\\system32\\"), "C:/WINDOWS/system32/");
}

class Win32FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

  // Opens `path` the way another program that shares nothing would.
  HANDLE holdExclusively(const std::string& path) {
    return ::CreateFileW(detail::systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  TempFolderForTests dir;
};

TEST_F(Win32FilesTest, AFileHeldBrieflyByAnotherProgramIsWrittenOnceItIsFree) {
  const std::string path = dir / "inkkeys.xml";
  ASSERT_TRUE(writeFile(path, "old"));
  HANDLE held = holdExclusively(path);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread release([held] {
    ::Sleep(120);
    ::CloseHandle(held);
  });
  const bool appended = appendFile(path, "+line");
  release.join();
  EXPECT_TRUE(appended) << lastError();
  EXPECT_EQ(readFile(path), "old+line");
}

TEST_F(Win32FilesTest, AFileHeldForGoodFailsWithTheSharingViolation) {
  const std::string path = dir / "status.xml";
  ASSERT_TRUE(writeFile(path, "old"));
  HANDLE held = holdExclusively(path);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(appendFile(path, "new"));
  EXPECT_EQ(lastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(readFile(path));
  EXPECT_EQ(lastError(), ERROR_SHARING_VIOLATION);
  ::CloseHandle(held);
  EXPECT_EQ(readFile(path), "old");
  // Nothing of the failed tries is left beside it.
  EXPECT_EQ(findFiles(dir / "*").size(), 1u);
}

// A console still writing its file holds it open for writing, sharing it with readers:
// only once it lets go is the file whole.
TEST_F(Win32FilesTest, AFileIsHeldWhileAnotherProgramHasItOpenForWriting) {
  const std::string path = dir / "console.CSV";
  ASSERT_TRUE(writeFile(path, "0.0,1,2"));
  struct Case {
    DWORD access;
    DWORD sharing;
    bool held;
  };
  const Case cases[] = {
      {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
      {GENERIC_READ | GENERIC_WRITE, 0, true},
      {GENERIC_READ, FILE_SHARE_READ, false},
  };
  for (const Case& c : cases) {
    HANDLE other = ::CreateFileW(detail::systemPath(path).c_str(), c.access, c.sharing, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(noWriterHolds(path), !c.held) << c.access << " " << c.sharing;
    ::CloseHandle(other);
    EXPECT_TRUE(noWriterHolds(path));
  }
  EXPECT_TRUE(noWriterHolds(dir / "missing.CSV"));
}

// The program's own open files never stand in the way of moving or removing them.
TEST_F(Win32FilesTest, OurOwnOpenFilesDoNotBlockMovingOrDeleting) {
  const std::string path = dir / "scan.xml";
  ASSERT_TRUE(writeFile(path, "scan"));
  auto open = File::open(path, OpenMode::kOpenExisting);
  ASSERT_TRUE(open);
  EXPECT_TRUE(moveFile(path, dir / "done.xml")) << lastError();
  EXPECT_EQ(open->read(100), "scan");
  EXPECT_TRUE(deleteFile(dir / "done.xml")) << lastError();
  open->close();
  EXPECT_TRUE(findFiles(dir / "*").empty());
}

// A reader that keeps the target open (a console, a virus scanner) holds a replacement
// up only while it reads.
TEST_F(Win32FilesTest, AFileReadBrieflyByAnotherProgramIsReplacedOnceItIsFree) {
  const std::string path = dir / "inkkeys.xml";
  ASSERT_TRUE(writeFile(path, "old"));
  HANDLE held = ::CreateFileW(detail::systemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread release([held] {
    ::Sleep(120);
    ::CloseHandle(held);
  });
  const bool written = writeFile(path, "new");
  release.join();
  EXPECT_TRUE(written) << lastError();
  EXPECT_EQ(readFile(path), "new");
  EXPECT_EQ(findFiles(dir / "*").size(), 1u);
}

TEST_F(Win32FilesTest, ErrorsAreTheSystemsCodes) {
  EXPECT_FALSE(readFile(dir / "missing.xml"));
  EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(isNotFound(lastError()));
  EXPECT_FALSE(writeFile(dir / "missing/x.xml", "x"));
  EXPECT_TRUE(isNotFound(lastError())) << lastError();
  ASSERT_TRUE(makeDirectory(dir / "Log"));
  EXPECT_FALSE(makeDirectory(dir / "LOG"));
  EXPECT_EQ(lastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(isExisting(lastError()));
  EXPECT_FALSE(readFile(dir / "Log"));
  EXPECT_EQ(lastError(), kErrorIsFolder);
  EXPECT_TRUE(isOutOfSpace(ERROR_DISK_FULL));
  EXPECT_FALSE(isOutOfSpace(ERROR_FILE_NOT_FOUND));
  EXPECT_NE(errorText(ERROR_FILE_NOT_FOUND), "");
  EXPECT_FALSE(filePermissionsAreEnforced());
}

TEST_F(Win32FilesTest, AReadOnlyFileReadsAsSuchAndOpensToRead) {
  const std::string path = dir / "Kestavo.cfg";
  ASSERT_TRUE(writeFile(path, "KEY=1"));
  EXPECT_EQ(fileInfo(path)->permissions, 0666u);
  {
    auto file = File::open(path, OpenMode::kOpenExisting);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->setPermissions(0444));
  }
  EXPECT_EQ(fileInfo(path)->permissions, 0444u);
  auto file = File::open(path, OpenMode::kOpenExisting);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->read(100), "KEY=1");
  ASSERT_TRUE(file->setPermissions(0644));
  file->close();
  EXPECT_EQ(fileInfo(path)->permissions, 0666u);
}

}  // namespace
}  // namespace kestavo::platform
