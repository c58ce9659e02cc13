/*
 * Checks NewestFileWatch against a real temporary folder, with a file system that counts listings
 * so the tests can tell which answers came without one. One table of folder changes drives the
 * main test: each change is applied after two questions and must show in the next answer. Further
 * tests show that an unchanged folder is listed once, that a folder replaced under the same path
 * is followed, and that without a watch every question lists.
 */
#include "cycle/newest_file_watch.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/fault_injecting_file_system.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::cycle {
namespace {

using namespace std::chrono_literals;

// Every test file's write time is this base plus whole hours, so the order of a.csv, b.csv and
// c.csv never depends on the clock.
const platform::FileTime kBase = platform::FileTime(std::chrono::seconds(1'700'000'000));

void setWriteTime(const std::string& path, platform::FileTime time) {
  // Cut to whole seconds before setting. An ASSERT failing here returns only from this helper, not
  // from the calling test.
  const auto whole = std::chrono::time_point_cast<std::chrono::seconds>(time);
  ASSERT_TRUE(platform::setWriteTimeForTests(path, whole)) << path;
}

// Counts the listings, to show which questions are answered without one.
class CountingFiles : public platform::FaultInjectingFileSystem {
 public:
  // One listing per call, then the real listing from the fault-injecting base.
  std::vector<platform::FileInfo> findFiles(std::string_view pattern) override {
    ++listings;
    return FaultInjectingFileSystem::findFiles(pattern);
  }
  int listings = 0;
};

struct Change {
  const char* what;
  // Acts on the folder holding a.csv (oldest), b.csv and c.csv (newest); answers the
  // newest name a fresh listing gives afterwards.
  std::function<std::string(const std::string& folder)> apply;
};

// Worked answers, with a, b and c at base +0h, +1h and +2h: a rewritten or b touched at +5h beats
// c. A new d at +5h wins. Once c is gone, no longer matches *.csv, or goes back to -5h, b at +1h
// is newest.
const Change kChanges[] = {
    {"older file rewritten in place, same size",
     [](const std::string& f) {
       auto file = platform::File::open(f + "/a.csv", platform::OpenMode::kOpenAlways);
       // "VALUES" has the length of "values", so only the content and write time change, not the
       // size.
       file->write("VALUES");
       file->close();
       setWriteTime(f + "/a.csv", kBase + 5h);
       return std::string("a.csv");
     }},
    {"older file touched",
     [](const std::string& f) {
       setWriteTime(f + "/b.csv", kBase + 5h);
       return std::string("b.csv");
     }},
    {"new file",
     [](const std::string& f) {
       platform::writeFile(f + "/d.csv", "values");
       setWriteTime(f + "/d.csv", kBase + 5h);
       return std::string("d.csv");
     }},
    {"newest removed",
     [](const std::string& f) {
       platform::deleteFile(f + "/c.csv");
       return std::string("b.csv");
     }},
    {"newest renamed to another extension",
     [](const std::string& f) {
       platform::moveFile(f + "/c.csv", f + "/c.bak");
       return std::string("b.csv");
     }},
    {"newest set back in time",
     [](const std::string& f) {
       setWriteTime(f + "/c.csv", kBase - 5h);
       return std::string("b.csv");
     }},
};

class NewestFileWatchTest : public ::testing::Test {
 protected:
  void fill() {
    for (const auto& [name, age] : {std::pair{"a.csv", 0h}, {"b.csv", 1h}, {"c.csv", 2h}}) {
      const std::string path = folder / name;
      ASSERT_TRUE(platform::writeFile(path, "values"));
      setWriteTime(path, kBase + age);
    }
  }
  // Empty when no file matches.
  std::string newestName(NewestFileWatch& watch) {
    const auto found = watch.newest(folder.path(), "*.csv");
    return found ? found->name : "";
  }

  platform::TempFolderForTests folder;
  CountingFiles files;
};

TEST_F(NewestFileWatchTest, EveryChangeIsFoundOnTheNextQuestion) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.what);
    // Clears what the last change left, such as d.csv or c.bak, so each change starts from the
    // same three files.
    for (const auto& entry : platform::findFiles(folder / "*")) platform::deleteFile(entry.path);
    fill();
    NewestFileWatch watch(files);
    // The first question lists and starts the watch. The second is answered from that listing.
    ASSERT_EQ(newestName(watch), "c.csv");
    ASSERT_EQ(newestName(watch), "c.csv");
    const std::string expected = change.apply(folder.path());
    EXPECT_EQ(newestName(watch), expected);
    // Asked twice, so the answer must hold after the change's events were taken by the question
    // before.
    EXPECT_EQ(newestName(watch), expected);
  }
}

TEST_F(NewestFileWatchTest, UnchangedFolderIsListedOnce) {
  fill();
  NewestFileWatch watch(files);
  for (int pass = 0; pass < 5; ++pass) EXPECT_EQ(newestName(watch), "c.csv");
  EXPECT_EQ(files.listings, 1);
  // The new file does not match *.csv, yet it still costs a listing, because any event in the
  // folder drops the last listing.
  platform::writeFile(folder / "unrelated.txt", "x");
  EXPECT_EQ(newestName(watch), "c.csv");
  EXPECT_EQ(files.listings, 2);
}

TEST_F(NewestFileWatchTest, FolderReplacedUnderTheSamePathIsListedAnew) {
  platform::TempFolderForTests root;
  const std::string press = root / "press";
  platform::makeDirectory(press);
  platform::writeFile(press + "/old.csv", "values");
  NewestFileWatch watch(files);
  ASSERT_EQ(watch.newest(press, "*.csv")->name, "old.csv");
  // The folder is moved aside and a new one made under its name. The answer must come from the new
  // folder, not the moved one.
  ASSERT_EQ(std::rename(press.c_str(), (root / "press-before").c_str()), 0);
  platform::makeDirectory(press);
  platform::writeFile(press + "/new.csv", "values");
  EXPECT_EQ(watch.newest(press, "*.csv")->name, "new.csv");
  platform::writeFile(press + "/newer.csv", "values");
  // new.csv took its write time from the clock, so only a time past now makes newer.csv the
  // newest.
  setWriteTime(press + "/newer.csv", std::chrono::system_clock::now() + 1h);
  EXPECT_EQ(watch.newest(press, "*.csv")->name, "newer.csv");
}

// A network share, where nothing tells this machine about changes.
TEST_F(NewestFileWatchTest, WithoutAWatchEveryQuestionListsTheFolder) {
  fill();
  // With no watch, listingStillTrue is false on every question, so both questions list.
  NewestFileWatch watch(files, [](std::string_view) { return nullptr; });
  EXPECT_EQ(newestName(watch), "c.csv");
  EXPECT_EQ(newestName(watch), "c.csv");
  EXPECT_EQ(files.listings, 2);
  setWriteTime(folder / "a.csv", kBase + 5h);
  EXPECT_EQ(newestName(watch), "a.csv");
}

}  // namespace
}  // namespace kestavo::cycle
