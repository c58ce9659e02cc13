/*
 * Starts a manual clock at the log file's creation time and runs one clean. It then moves the
 * clock on by whole days and checks which files cleanOnNewDay has removed.
 */
#include "log/log_folder_upkeep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::log {
namespace {

using namespace std::chrono_literals;

// A run that started with a young log folder and keeps running: the three-day clean-up
// comes on the later days without a new start.
TEST(LogFolderUpkeep, ARunningProgramDeletesOldCopiesAndLogsOnLaterDays) {
  platform::TempFolderForTests folder;
  const std::string log = folder / "Log";
  ASSERT_TRUE(platform::makeDirectory(log));
  for (const char* name : {"20261214_074501.log", "20261214_074502_job.xml", "diskora.ini"}) {
    ASSERT_TRUE(platform::writeFile(log + "/" + name, "x")) << name;
  }
  ASSERT_TRUE(platform::makeDirectory(log + "/archive.log"));
  const auto created = platform::fileInfo(log + "/20261214_074501.log")->creationTime;

  platform::ManualClock clock(created);
  ActivityLog activityLog(clock);
  LogFolderUpkeep upkeep(activityLog, clock, log);
  upkeep.clean();

  struct Step {
    std::chrono::seconds since;
    bool oldFilesGone;
  };
  // Every step falls on a new local day, so each one cleans. Only at 72 hours and 5 seconds are
  // the files older than the 259200-second limit.
  for (const Step& step : {Step{24h, false}, Step{48h, false}, Step{72h + 5s, true}}) {
    clock.set(created + step.since);
    upkeep.cleanOnNewDay();
    for (const char* name : {"20261214_074501.log", "20261214_074502_job.xml"}) {
      EXPECT_EQ(!platform::fileExists(log + "/" + name), step.oldFilesGone)
          << name << " after " << step.since.count() << " s";
    }
    // A file with another extension and a folder whose name ends in .log survive every step.
    EXPECT_TRUE(platform::fileExists(log + "/diskora.ini"));
    EXPECT_TRUE(platform::directoryExists(log + "/archive.log"));
  }
}

}  // namespace
}  // namespace kestavo::log
