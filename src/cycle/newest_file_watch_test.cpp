#include "cycle/newest_file_watch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::cycle {
namespace {

using namespace std::chrono_literals;

const platform::FileTime kBase = platform::FileTime(std::chrono::seconds(1'700'000'000));

void setWriteTime(const std::string& path, platform::FileTime time) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch());
  timespec times[2] = {{seconds.count(), 0}, {seconds.count(), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Counts the listings, to show which changes are found without one.
class CountingFiles : public CommandFileSystem {
 public:
  std::vector<platform::FileInfo> list(const std::string& pattern) override {
    ++listings;
    return CommandFileSystem::list(pattern);
  }
  int listings = 0;
};

class NewestFileWatchTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, platform::FileTime time) {
    const std::string path = folder / name;
    EXPECT_TRUE(platform::writeFile(path, "values"));
    setWriteTime(path, time);
    return path;
  }
  std::string newestName() {
    const auto found = watch.newest(folder.path(), "*.csv");
    return found ? found->name : "";
  }

  platform::TempFolderForTests folder;
  CountingFiles files;
  NewestFileWatch watch{files};
};

TEST_F(NewestFileWatchTest, UnchangedFolderIsNotListedAgain) {
  write("a.csv", kBase);
  write("b.csv", kBase + 1h);
  EXPECT_EQ(newestName(), "b.csv");
  EXPECT_EQ(newestName(), "b.csv");
  EXPECT_EQ(files.listings, 1);
}

TEST_F(NewestFileWatchTest, ChangesAreFoundAtOnceOrWithinTheFullLookInterval) {
  write("a.csv", kBase);
  const std::string b = write("b.csv", kBase + 1h);
  ASSERT_EQ(newestName(), "b.csv");

  // The console rewrites its newest file.
  setWriteTime(b, kBase + 2h);
  EXPECT_EQ(watch.newest(folder.path(), "*.csv")->writeTime, kBase + 2h);

  // A new file: the folder itself changes.
  write("c.csv", kBase + 3h);
  EXPECT_EQ(newestName(), "c.csv");

  // An old file rewritten in place changes neither the folder nor the newest file.
  setWriteTime(folder / "a.csv", kBase + 4h);
  int passes = 1;
  while (newestName() != "a.csv" && passes <= NewestFileWatch::kPassesPerFullLook) ++passes;
  EXPECT_LE(passes, NewestFileWatch::kPassesPerFullLook);

  // The newest file removed.
  platform::deleteFile(folder / "a.csv");
  EXPECT_EQ(newestName(), "c.csv");
}

}  // namespace
}  // namespace kestavo::cycle
