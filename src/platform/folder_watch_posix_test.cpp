/*
 * Tests FolderWatch on Linux against real changes in temporary folders. Each kind of entry change
 * must make changed() true once and then false. A folder that no longer is the path must stay
 * changed, with following() false. Symbolic links and extra hard links keep it changed on every
 * call, and an overflowed event queue counts as a change. Missing paths, plain files and non-local
 * file-system types get no watch.
 */
#include "platform/folder_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

class FolderWatchTest : public ::testing::Test {
 protected:
  // The body runs after root and folder are set, root being declared first so folder can be built
  // from it. It makes "press" with one file and a sibling "elsewhere" with a file to move in.
  FolderWatchTest() {
    makeDirectory(folder);
    makeDirectory(root / "elsewhere");
    writeFile(folder + "/old.csv", "1;2;3");
    writeFile(root / "elsewhere/incoming.csv", "4;5;6");
  }

  // A fresh watch on a folder with no links or shared files must start quiet, so callers need the
  // fixture folder free of such entries.
  std::unique_ptr<FolderWatch> startQuiet() {
    auto watch = FolderWatch::start(folder);
    EXPECT_NE(watch, nullptr);
    if (watch) {
      EXPECT_FALSE(watch->changed());
    }
    return watch;
  }

  TempFolderForTests root;
  const std::string folder = root / "press";
};

TEST_F(FolderWatchTest, EveryKindOfChangeToAnEntryIsSeenOnce) {
  struct Case {
    const char* change;
    std::function<void(const std::string& folder, const std::string& root)> apply;
  };
  const Case cases[] = {
      {"new file", [](auto& f, auto&) { writeFile(f + "/new.csv", "x"); }},
      {"rewritten in place",
       [](auto& f, auto&) {
         auto file = File::open(f + "/old.csv", OpenMode::kOpenAlways);
         file->write("7;8;9");
       }},
      {"cut", [](auto& f, auto&) { ASSERT_EQ(::truncate((f + "/old.csv").c_str(), 1), 0); }},
      {"write time set",
       [](auto& f, auto&) {
         timespec times[2] = {{1'000'000, 0}, {1'000'000, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, (f + "/old.csv").c_str(), times, 0), 0);
       }},
      {"moved in", [](auto& f, auto& r) { moveFile(r + "/elsewhere/incoming.csv", f + "/in.csv"); }},
      {"moved out", [](auto& f, auto& r) { moveFile(f + "/old.csv", r + "/elsewhere/out.csv"); }},
      {"renamed", [](auto& f, auto&) { moveFile(f + "/old.csv", f + "/older.csv"); }},
      {"removed", [](auto& f, auto&) { deleteFile(f + "/old.csv"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Each case gets a fresh folder, so it sees no events or entries left by another case.
    TempFolderForTests scratch;
    const std::string press = scratch / "press";
    makeDirectory(press);
    makeDirectory(scratch / "elsewhere");
    writeFile(press + "/old.csv", "1;2;3");
    writeFile(scratch / "elsewhere/incoming.csv", "4;5;6");
    auto watch = FolderWatch::start(press);
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->changed());
    c.apply(press, scratch.path());
    // One call drains every queued event, so the same change is not reported again.
    EXPECT_TRUE(watch->changed());
    EXPECT_FALSE(watch->changed());
    EXPECT_TRUE(watch->following());
  }
}

TEST_F(FolderWatchTest, AFolderThatIsNoLongerThePathStaysChanged) {
  struct Case {
    const char* change;
    std::function<void(const std::string& folder, const std::string& root)> apply;
  };
  const Case cases[] = {
      {"removed",
       [](auto& f, auto&) {
         deleteFile(f + "/old.csv");
         removeDirectory(f);
       }},
      {"replaced",
       [](auto& f, auto& r) {
         // Renaming the watched folder raises a self-move event, and the new folder at the path
         // has another inode.
         ASSERT_EQ(std::rename(f.c_str(), (r + "/moved").c_str()), 0);
         makeDirectory(f);
       }},
      // No event reaches a watch when a folder above it is renamed.
      {"parent replaced",
       [](auto& f, auto& r) {
         // Only stillSameFolder notices: the path now names a folder with another device and inode
         // pair.
         ASSERT_EQ(std::rename((r + "/top").c_str(), (r + "/top-old").c_str()), 0);
         makeDirectory(r + "/top");
         makeDirectory(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TempFolderForTests scratch;
    makeDirectory(scratch / "top");
    const std::string press = scratch / "top/press";
    makeDirectory(press);
    writeFile(press + "/old.csv", "1;2;3");
    auto watch = FolderWatch::start(press);
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->changed());
    c.apply(press, scratch.path());
    EXPECT_TRUE(watch->changed());
    EXPECT_FALSE(watch->following());
    // Once following() is false, changed() answers true without looking again.
    EXPECT_TRUE(watch->changed());
  }
}

TEST_F(FolderWatchTest, EntriesThatChangeByAnotherPathKeepTheFolderChanged) {
  struct Case {
    const char* entry;
    std::function<void(const std::string& folder, const std::string& root)> make;
  };
  const Case cases[] = {
      {"symbolic link",
       [](auto& f, auto& r) {
         ASSERT_EQ(::symlink((r + "/elsewhere/incoming.csv").c_str(), (f + "/link.csv").c_str()), 0);
       }},
      {"second name",
       [](auto& f, auto& r) {
         ASSERT_EQ(::link((r + "/elsewhere/incoming.csv").c_str(), (f + "/hard.csv").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    auto watch = startQuiet();
    ASSERT_NE(watch, nullptr);
    c.make(folder, root.path());
    // The first pass has an event and finds the entry on rescan. Later passes have no event, but
    // the stored flag keeps them true.
    for (int pass = 0; pass < 3; ++pass) EXPECT_TRUE(watch->changed());
    // Once it is gone, quiet passes are quiet again.
    for (const auto& entry : findFiles(folder + "/*")) {
      if (entry.name != "old.csv") deleteFile(entry.path);
    }
    // The deletion is an event, so the folder is rescanned and found plain, and the next pass is
    // quiet.
    EXPECT_TRUE(watch->changed());
    EXPECT_FALSE(watch->changed());
    // A watch started on such a folder knows it from the start.
    c.make(folder, root.path());
    EXPECT_TRUE(FolderWatch::start(folder)->changed());
    // All cases share the fixture folder, so this clearing lets the next case's startQuiet see a
    // plain folder again.
    for (const auto& entry : findFiles(folder + "/*")) {
      if (entry.name != "old.csv") deleteFile(entry.path);
    }
  }
}

TEST_F(FolderWatchTest, ALostEventQueueCountsAsAChange) {
  // The test must overflow the inotify event queue, so it needs the queue's length; a very long
  // queue would take too long to fill.
  const std::optional<std::string> limit = readFile("/proc/sys/fs/inotify/max_queued_events");
  ASSERT_TRUE(limit.has_value());
  const long events = std::stol(*limit);
  if (events > 200000) GTEST_SKIP() << "event queue too long to fill here";
  auto watch = startQuiet();
  ASSERT_NE(watch, nullptr);
  // Two files in turn: the kernel folds an event into an identical one just before it.
  writeFile(folder + "/other.csv", "x");
  // Drains the create event, so the loop starts from an empty queue.
  EXPECT_TRUE(watch->changed());
  const std::string files[] = {folder + "/old.csv", folder + "/other.csv"};
  // events + 11 attribute changes is more than the queue holds, so the kernel drops some and
  // queues an overflow event instead.
  for (long i = 0; i <= events + 10; ++i) {
    timespec times[2] = {{i, 0}, {i, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, files[i % 2].c_str(), times, 0), 0);
  }
  EXPECT_TRUE(watch->changed());
  // The overflow was drained with the rest, and no link or shared file is present, so the next
  // pass is quiet.
  EXPECT_FALSE(watch->changed());
}

TEST_F(FolderWatchTest, NoWatchForWhatIsNotALocalFolder) {
  // Neither a missing path nor a plain file gets a watch: start asks inotify for a folder only and
  // then checks that the path is a folder.
  EXPECT_EQ(FolderWatch::start(root / "missing"), nullptr);
  EXPECT_EQ(FolderWatch::start(folder + "/old.csv"), nullptr);
  // Spelled as the program spells configured folders.
  EXPECT_NE(FolderWatch::start(root.path() + "\\PRESS"), nullptr);
}

// These are statfs f_type values, as reportsEveryChange takes them on Linux; network, user-space
// and unknown types must all be refused.
TEST(FileSystemTypes, OnlyLocalFileSystemsAreTrustedToReportEveryChange) {
  struct Case {
    long type;
    const char* name;
    bool trusted;
  };
  const Case cases[] = {
      {0xEF53, "ext4", true},          {0x01021994, "tmpfs", true},
      {0x58465342, "xfs", true},       {0x9123683E, "btrfs", true},
      {0x6969, "nfs", false},          {0xFF534D42, "cifs", false},
      {0xFE534D42, "smb2", false},     {0x517B, "smb", false},
      {0x65735546, "fuse", false},     {0x01021997, "9p", false},
      {0x00C36400, "ceph", false},     {0x5346414F, "afs", false},
      {0x12345678, "unknown", false},
  };
  for (const Case& c : cases) EXPECT_EQ(reportsEveryChange(c.type), c.trusted) << c.name;
}

}  // namespace
}  // namespace kestavo::platform
