#include "platform/file_system.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/fault_injecting_file_system.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

class WriteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(platform::writeFile(path, old));
  }

  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const FileInfo& info : findFiles(dir / "*")) found.push_back(info.name);
    return found;
  }

  TempFolderForTests dir;
  const std::string path = dir / "inkkeys.xml";
  const std::string old = "<JDF>" + std::string(5000, 'o') + "</JDF>";
};

// However a write ends, readers find the old file whole, and nothing is left beside it.
TEST_F(WriteFileTest, AFailedWriteLeavesTheOldFileWhole) {
  struct Fault {
    const char* name;
    void (*inject)(FaultInjectingFileSystem& files, const std::string& folder);
    int error;
  };
  const Fault faults[] = {
      {"disk full mid-write", [](auto& files, auto&) { files.fillDisk(4096); }, ENOSPC},
      {"disk full", [](auto& files, auto&) { files.fillDisk(0); }, ENOSPC},
      {"device error", [](auto& files, auto&) { files.failNthWrite(1); }, EIO},
      {"read-only folder", [](auto& files, auto& folder) { files.makeReadOnly(folder); }, EROFS},
  };
  const std::string replacement = "<JDF>" + std::string(9000, 'n') + "</JDF>";
  for (const Fault& fault : faults) {
    FaultInjectingFileSystem files;
    fault.inject(files, dir.path());
    EXPECT_FALSE(files.writeFile(path, replacement)) << fault.name;
    EXPECT_EQ(files.lastError(), fault.error) << fault.name;
    EXPECT_EQ(platform::readFile(path), old) << fault.name;
    EXPECT_EQ(names(), std::vector<std::string>{"inkkeys.xml"}) << fault.name;

    files.clearFaults();
    EXPECT_TRUE(files.writeFile(path, replacement)) << fault.name;
    EXPECT_EQ(platform::readFile(path), replacement) << fault.name;
    ASSERT_TRUE(platform::writeFile(path, old));
  }
}

// Stands for a process killed while it writes.
class KilledWhileWriting : public FaultInjectingFileSystem {
 public:
  std::optional<File> openFile(std::string_view path, OpenMode mode) override {
    std::optional<File> file = FaultInjectingFileSystem::openFile(path, mode);
    if (file) file->addWriteGate([](std::size_t) -> WriteVerdict { ::raise(SIGKILL); return {}; });
    return file;
  }
};

TEST_F(WriteFileTest, AFileLeftByAKilledWriteNeverTakesThePlaceOfTheTarget) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KilledWhileWriting files;
    files.writeFile(path, "<JDF>new</JDF>");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(platform::readFile(path), old);
  const std::vector<std::string> left = names();
  ASSERT_EQ(left.size(), 2u);  // the killed write's own file stays behind

  ASSERT_TRUE(platform::writeFile(path, "<JDF>next</JDF>"));
  EXPECT_EQ(platform::readFile(path), "<JDF>next</JDF>");
  EXPECT_EQ(names(), left);
}

}  // namespace
}  // namespace kestavo::platform
