/*
 * Tests the Win32 folder watch: that it reports each kind of change to an entry after the change
 * happens, that it starts only on an existing folder whatever its letter case, and which drive
 * types it counts on to report every change. Each change case gets a fresh scratch folder and
 * watch, checks nothing is reported yet, applies the change, then polls.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/folder_watch.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

TEST(Win32FolderWatchTest, EveryKindOfChangeToAnEntryIsSeen) {
  struct Case {
    const char* change;
    std::function<void(const std::string& folder, const std::string& root)> apply;
  };
  // Every case starts from old.csv inside the watched folder and incoming.csv beside it, so "moved
  // in" arrives from outside while the rest touch old.csv.
  const Case cases[] = {
      {"new file", [](auto& f, auto&) { writeFile(f + "/new.csv", "x"); }},
      {"cut",
       [](auto& f, auto&) {
         auto file = File::open(f + "/old.csv", OpenMode::kOpenExisting);
         // Shortening old.csv from five bytes to one changes its size without any new name.
         file->setLength(1);
       }},
      {"moved in", [](auto& f, auto& r) { moveFile(r + "/incoming.csv", f + "/in.csv"); }},
      {"renamed", [](auto& f, auto&) { moveFile(f + "/old.csv", f + "/older.csv"); }},
      {"removed", [](auto& f, auto&) { deleteFile(f + "/old.csv"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TempFolderForTests scratch;
    const std::string press = scratch / "press";
    ASSERT_TRUE(makeDirectory(press));
    ASSERT_TRUE(writeFile(press + "/old.csv", "1;2;3"));
    ASSERT_TRUE(writeFile(scratch / "incoming.csv", "4;5;6"));
    auto watch = FolderWatch::start(press);
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->changed());
    c.apply(press, scratch.path());
    // The notification is delivered by the system, not by the call that changed it.
    bool seen = false;
    // Polls up to 100 times with 10 ms sleeps, about one second, before counting the change as
    // missed.
    for (int wait = 0; wait < 100 && !seen; ++wait) {
      seen = watch->changed();
      if (!seen) ::Sleep(10);
    }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(watch->following());
  }
}

TEST(Win32FolderWatchTest, StartsOnAnExistingFolderInAnySpellingOnly) {
  TempFolderForTests scratch;
  ASSERT_TRUE(makeDirectory(scratch / "press"));
  // Made as "press" but started with a backslash and "PRESS", so the name must match regardless of
  // case.
  auto watch = FolderWatch::start(scratch.path() + "\\PRESS");
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->changed());
  EXPECT_EQ(FolderWatch::start(scratch / "missing"), nullptr);
  ASSERT_TRUE(writeFile(scratch / "file.csv", "x"));
  // A path naming a file gets no watch, just like a missing path.
  EXPECT_EQ(FolderWatch::start(scratch / "file.csv"), nullptr);
}

TEST(Win32FolderWatchTest, OnlyLocalDrivesAreTrustedToReportEveryChange) {
  EXPECT_TRUE(reportsEveryChange(DRIVE_FIXED));
  EXPECT_TRUE(reportsEveryChange(DRIVE_RAMDISK));
  EXPECT_FALSE(reportsEveryChange(DRIVE_REMOTE));
  EXPECT_FALSE(reportsEveryChange(DRIVE_CDROM));
  EXPECT_FALSE(reportsEveryChange(DRIVE_UNKNOWN));
}

}  // namespace
}  // namespace kestavo::platform
