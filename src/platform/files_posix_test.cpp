// File seam behaviour that only a POSIX file system can show: names holding '\\', named
// pipes, a second file system at /dev/shm.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

  TempFolderForTests dir;
};

TEST_F(PosixFilesTest, MoveFileCrossesFileSystems) {
  struct stat here, shm;
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  TempFolderForTests other("/dev/shm");
  ASSERT_FALSE(other.path().empty());
  ASSERT_TRUE(writeFile(dir / "press.ry4", "keys"));
  ASSERT_TRUE(writeFile(other / "taken.ry4", "old"));
  EXPECT_FALSE(moveFile(dir / "press.ry4", other / "TAKEN.ry4"));
  EXPECT_EQ(readFile(other / "taken.ry4"), "old");
  ASSERT_TRUE(moveFile(dir / "PRESS.RY4", other / "press.ry4"));
  EXPECT_FALSE(fileExists(dir / "press.ry4"));
  EXPECT_EQ(readFile(other / "press.ry4"), "keys");
}

// A file planted in a press folder under a name built to climb out of it.
TEST_F(PosixFilesTest, AListedNameIsOneComponentWhateverItHolds) {
  ASSERT_TRUE(makeDirectory(dir / "outside"));
  ASSERT_TRUE(writeFile(dir / "outside/victim.CSV", "outside content"));
  ASSERT_TRUE(makeDirectory(dir / "install"));
  ASSERT_TRUE(makeDirectory(dir / "install/press"));
  const std::string planted = "..\\..\\outside\\victim.CSV";
  {
    std::FILE* file = std::fopen((dir / "install/press/" + planted).c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("press content", file);
    std::fclose(file);
  }

  const std::vector<FileInfo> listed = findFiles(dir.path() + "\\install\\press\\*.csv");
  ASSERT_EQ(listed.size(), 1u);
  const FileInfo& entry = listed[0];
  EXPECT_EQ(entry.name, planted);
  EXPECT_EQ(entry.path, pathInFolder(dir / "install/press", entry.name));
  EXPECT_EQ(fileNameOf(entry.path), planted);
  EXPECT_EQ(fileInfo(entry.path)->size, 13u);
  EXPECT_EQ(readFile(entry.path), "press content");
  ASSERT_TRUE(copyFile(entry.path, dir / "copy.csv"));
  EXPECT_EQ(readFile(dir / "copy.csv"), "press content");
  EXPECT_EQ(newestFile(dir / "install/press/*.CSV")->path, entry.path);

  ASSERT_TRUE(deleteFile(entry.path));
  EXPECT_TRUE(findFiles(dir / "install/press/*").empty());
  EXPECT_EQ(readFile(dir.path() + "\\outside\\victim.CSV"), "outside content");
  // Gone now, the name still names nothing outside its folder.
  EXPECT_FALSE(readFile(entry.path));
  EXPECT_FALSE(deleteFile(entry.path));
  EXPECT_TRUE(fileExists(dir / "outside/victim.CSV"));
  EXPECT_EQ(pathInFolder(dir.path(), ".."), "");
  EXPECT_EQ(pathInFolder(dir.path(), "a/b"), "");
}

// A named pipe with no writer blocks a plain open for good. Each operation runs on its
// own thread, so that a blocked one fails the test instead of hanging it: the pipe is
// then opened for writing, which releases the open.
TEST_F(PosixFilesTest, ANamedPipeIsRefusedWithoutWaitingOnIt) {
  ASSERT_TRUE(writeFile(dir / "file.xml", "job"));
  const std::string pipe = dir / "job.xml";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const struct {
    const char* name;
    std::function<bool()> operation;
  } cases[] = {
      {"readFile", [&] { return readFile(pipe).has_value(); }},
      {"readFile with a limit", [&] { return readFile(pipe, 100, 1000).has_value(); }},
      {"copyFile from it", [&] { return copyFile(pipe, dir / "copy.xml"); }},
      {"File::open", [&] { return File::open(pipe, OpenMode::kOpenExisting).has_value(); }},
      {"appendFile", [&] { return appendFile(pipe, "line"); }},
      // Last: released, a write into a pipe nobody reads ends the process (SIGPIPE).
      {"copyFile onto it", [&] { return copyFile(dir / "file.xml", pipe); }},
  };
  for (const auto& c : cases) {
    auto result = std::async(std::launch::async, [&] {
      const bool ok = c.operation();
      return std::make_pair(ok, lastError());
    });
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << c.name << " blocked on the pipe";
      // A writer that comes and goes wakes the open, and the read then meets the end.
      ::close(::open(pipe.c_str(), O_RDWR | O_NONBLOCK));
      result.wait();
      continue;
    }
    const auto [ok, error] = result.get();
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(error, kNotRegularFile) << c.name;
  }
  EXPECT_EQ(refusalText(kNotRegularFile), "not a regular file");
  EXPECT_FALSE(fileExists(dir / "copy.xml"));
  EXPECT_EQ(readFile(dir / "file.xml"), "job");
  // A folder is still told as a folder.
  EXPECT_FALSE(readFile(dir.path()));
  EXPECT_EQ(lastError(), kErrorIsFolder);
}

}  // namespace
}  // namespace kestavo::platform
