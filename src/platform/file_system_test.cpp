/*
 * Checks that a whole-file write that fails on a full disk, a broken device or a read-only folder
 * leaves the old file untouched with nothing beside it, and that the same file system writes
 * normally once its faults are cleared. Before each test the fixture puts a known file in a fresh
 * folder. Each fault is injected into its own FaultInjectingFileSystem, while reads and the
 * restore go through the real one.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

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

  // Every entry of the folder, to see whether a write left its new file beside the target.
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
      {"disk full mid-write", [](auto& files, auto&) { files.fillDisk(4096); }, kErrorDiskFull},
      {"disk full", [](auto& files, auto&) { files.fillDisk(0); }, kErrorDiskFull},
      {"device error", [](auto& files, auto&) { files.failNthWrite(1); }, kErrorDevice},
      {"read-only folder", [](auto& files, auto& folder) { files.makeReadOnly(folder); }, kErrorReadOnly},
  };
  const std::string replacement = "<JDF>" + std::string(9000, 'n') + "</JDF>";
  for (const Fault& fault : faults) {
    FaultInjectingFileSystem files;
    fault.inject(files, dir.path());
    EXPECT_FALSE(files.writeFile(path, replacement)) << fault.name;
    EXPECT_EQ(files.lastError(), fault.error) << fault.name;
    EXPECT_EQ(platform::readFile(path), old) << fault.name;
    // Only the target remains: the failed write removed the file it had started.
    EXPECT_EQ(names(), std::vector<std::string>{"inkkeys.xml"}) << fault.name;

    files.clearFaults();
    EXPECT_TRUE(files.writeFile(path, replacement)) << fault.name;
    EXPECT_EQ(platform::readFile(path), replacement) << fault.name;
    // Back to `old`, so each fault starts from the same file.
    ASSERT_TRUE(platform::writeFile(path, old));
  }
}

}  // namespace
}  // namespace kestavo::platform
