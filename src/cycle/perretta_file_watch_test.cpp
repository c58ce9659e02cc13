#include "cycle/perretta_file_watch.h"

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "jobs/test_support.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::cycle {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

const platform::FileTime kStart = std::chrono::sys_days{std::chrono::March / 5 / 2024} + 14h;

void setWriteTime(const std::string& path, platform::FileTime time) {
  ASSERT_TRUE(platform::setWriteTimeForTests(path, time)) << path;
}

class Saves : public PressSaving {
 public:
  SaveOutcome saveFromPress(const std::string& pressFile) override {
    files.push_back(pressFile);
    return SaveOutcome::kPublished;
  }
  std::vector<std::string> files;
};

class PerrettaFileWatchTest : public ::testing::Test {
 protected:
  PerrettaFileWatchTest() {
    platform::makeDirectory(root / "press");
    folders.pressTransferFolder = root / "press";
    configuration.PRESS_FORMAT = "Perretta(*.fs2200)";
    // The wait for a whole file is the cycle's tests' subject.
    configuration.READBACK_SETTLE_SECONDS = 0;
    log.setEnabled(true);
    log.setLogFile(root / "run.log");
  }

  PerrettaFileWatch watch() {
    return PerrettaFileWatch({configuration, folders, places, state, log, &saves, &clock});
  }

  void rewrite(platform::FileTime time) {
    platform::writeFile(pressFile, "console");
    setWriteTime(pressFile, time);
  }

  std::vector<std::string> logTexts() { return jobs::testing::logTexts(root / "run.log"); }

  platform::TempFolderForTests root;
  platform::ManualClock clock{kStart};
  log::ActivityLog log{clock};
  config::Configuration configuration;
  CycleFolders folders;
  PressFilePlaces places;
  CycleState state;
  Saves saves;
  std::string pressFile = root / "press/transfer.FS2200";
};

// The writer names the file after the job; the console rewrites that file, whatever
// file stem the settings hold, and a restart finds it as the newest of its kind.
TEST_F(PerrettaFileWatchTest, TheFileTheWriterLastWroteIsWatchedAlsoAfterARestart) {
  configuration.STATIC_NAME_STRING = "1";
  const std::string older = root / "press/Job 6.fs2200";
  const std::string sent = root / "press/Job 7.fs2200";
  platform::writeFile(older, "send");
  setWriteTime(older, kStart - 1h);
  platform::writeFile(sent, "send");
  setWriteTime(sent, kStart);
  platform::writeFile(root / "press/1.txt", "other");
  setWriteTime(root / "press/1.txt", kStart + 2h);

  watch().check();  // a restart: what is there was there before this run
  EXPECT_THAT(saves.files, IsEmpty());
  PerrettaFileWatch perretta = watch();
  platform::writeFile(sent, "console");
  setWriteTime(sent, kStart + 1min);
  perretta.check();
  EXPECT_THAT(saves.files, ElementsAre(sent));

  // The next send writes the next job's file; its own write is passed over, the
  // console's answer in it is saved.
  const std::string next = root / "press/Job 8.fs2200";
  state.ignoreNextChange = true;
  platform::writeFile(next, "send");
  setWriteTime(next, kStart + 5min);
  perretta.check();
  platform::writeFile(next, "console");
  setWriteTime(next, kStart + 6min);
  perretta.check();
  EXPECT_THAT(saves.files, ElementsAre(sent, next));
}

// The send marks its own rewrite; only the console's next change is saved.
TEST_F(PerrettaFileWatchTest, TheChangeOfItsOwnSendIsPassedOverOnce) {
  rewrite(kStart);
  PerrettaFileWatch perretta = watch();
  perretta.check();  // what was there at start
  EXPECT_THAT(saves.files, IsEmpty());

  state.ignoreNextChange = true;
  rewrite(kStart + 5s);
  perretta.check();
  EXPECT_FALSE(state.ignoreNextChange);
  EXPECT_THAT(saves.files, IsEmpty());
  perretta.check();
  EXPECT_THAT(saves.files, IsEmpty());

  rewrite(kStart + 1min);
  perretta.check();
  EXPECT_THAT(saves.files, ElementsAre(pressFile));
  EXPECT_EQ(state.lastReadbackFileTime, kStart + 1min);
  EXPECT_THAT(logTexts(), ElementsAre("perretta file changed", "perretta file changed",
                                      "save from press"));
}

TEST_F(PerrettaFileWatchTest, OtherFormatsAndAMissingFileAreNotWatched) {
  state.readbackFileTimeKnown = true;
  rewrite(kStart + 1min);
  configuration.PRESS_FORMAT = "Perretta";
  watch().check();
  configuration.PRESS_FORMAT = "Perretta(*.fs2200)";
  folders.pressTransferFolder.clear();
  watch().check();
  folders.pressTransferFolder = root / "press";
  platform::deleteFile(pressFile);
  watch().check();
  EXPECT_THAT(saves.files, IsEmpty());
  EXPECT_THAT(logTexts(), IsEmpty());
}

}  // namespace
}  // namespace kestavo::cycle
