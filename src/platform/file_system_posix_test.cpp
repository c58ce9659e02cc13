// Whole-file writes as only POSIX can show them: a process killed mid-write, and the
// permission bits a file has from the open that creates it.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fault_injecting_file_system.h"
#include "platform/file_system.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

class PosixWriteFileTest : public ::testing::Test {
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


// Stands for a process killed while it writes.
class KilledWhileWriting : public FaultInjectingFileSystem {
 public:
  std::optional<File> openFile(std::string_view path, OpenMode mode) override {
    std::optional<File> file = FaultInjectingFileSystem::openFile(path, mode);
    if (file) file->addWriteGate([](std::size_t) -> WriteVerdict { ::raise(SIGKILL); return {}; });
    return file;
  }
};

TEST_F(PosixWriteFileTest, AFileLeftByAKilledWriteNeverTakesThePlaceOfTheTarget) {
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

// The next run's first write into a folder removes what a killed write left there (a
// console listing its folder would see it), and nothing else: not a file of a running
// process, not another file that only looks alike.
TEST_F(PosixWriteFileTest, TheFirstWriteIntoAFolderRemovesOnlyWhatAKilledWriteLeft) {
  const std::string console = dir / "console";
  ASSERT_TRUE(makeDirectory(console));
  const std::string target = console + "/sendtarnconnect.CSV";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KilledWhileWriting files;
    files.writeFile(target, "1;2;3");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const std::string leftoverStart = ".sendtarnconnect.CSV." + std::to_string(child) + "-";
  // Made without a whole-file write, which would look at the folder first.
  const std::string running = ".sendtarnconnect.CSV." + std::to_string(::getpid()) + "-999.tmp";
  for (const std::string& name : {running, std::string("notes.tmp"),
                                  ".sendtarnconnect.CSV." + std::to_string(child) + "-1.bak"}) {
    std::ofstream(console + "/" + name) << "x";
  }
  std::vector<std::string> before;
  for (const FileInfo& info : findFiles(console + "/*")) before.push_back(info.name);
  const auto leftover = std::find_if(before.begin(), before.end(), [&](const std::string& name) {
    return name.starts_with(leftoverStart) && name.ends_with(".tmp");
  });
  ASSERT_NE(leftover, before.end());

  ASSERT_TRUE(platform::writeFile(target, "4;5;6"));

  std::vector<std::string> after;
  for (const FileInfo& info : findFiles(console + "/*")) after.push_back(info.name);
  std::vector<std::string> expected;
  for (const std::string& name : before) {
    if (name != *leftover) expected.push_back(name);
  }
  expected.push_back("sendtarnconnect.CSV");
  std::sort(expected.begin(), expected.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, expected);
}

// Looks at each file the moment the open that creates it returns, before a byte or a
// permission change reaches it: what another user could open right then.
class PermissionsAtCreation : public FaultInjectingFileSystem {
 public:
  std::optional<File> openFile(std::string_view path, OpenMode mode) override {
    std::optional<File> file = FaultInjectingFileSystem::openFile(path, mode);
    if (file) {
      const std::optional<FileInfo> info = fileInfo(path);
      seen.push_back(info ? info->permissions & 0777 : 01000);
    }
    return file;
  }
  std::vector<unsigned> seen;
};

TEST_F(PosixWriteFileTest, ASecretIsOwnerOnlyFromTheOpenThatCreatesIt) {
  const mode_t oldMask = ::umask(022);
  struct Case {
    const char* name;
    unsigned existing;  // permissions of the file being replaced; 0: none
    FileAccess access;
    unsigned atCreation;
  };
  const Case cases[] = {
      {"new secret", 0, FileAccess::kOwnerOnly, 0600},
      {"secret over a readable file", 0644, FileAccess::kOwnerOnly, 0600},
      {"rewrite of a private file", 0600, FileAccess::kAsBefore, 0600},
      {"ordinary file", 0644, FileAccess::kAsBefore, 0644},
  };
  for (const Case& c : cases) {
    deleteFile(path);
    if (c.existing != 0) {
      ASSERT_TRUE(platform::writeFile(path, old));
      ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
    }
    PermissionsAtCreation files;
    ASSERT_TRUE(files.writeFile(path, "<HOST_USER_PASSWORD>pw</HOST_USER_PASSWORD>", c.access))
        << c.name;
    ASSERT_EQ(files.seen.size(), 1u) << c.name;
    EXPECT_EQ(files.seen.front(), c.atCreation) << c.name;
    EXPECT_EQ(fileInfo(path)->permissions & 0777, c.access == FileAccess::kOwnerOnly
                                                      ? 0600u
                                                      : c.existing) << c.name;
  }
  ::umask(oldMask);
}

}  // namespace
}  // namespace kestavo::platform
