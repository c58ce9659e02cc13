/*
 * Drives waitForStableFile with a clock that adds no real delay and lets each test change the file
 * between polls. Each test checks both the answer and the time waited.
 */
#include "jobs/stable_file.h"

#include <gtest/gtest.h>

#include "jobs/test_support.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::jobs {
namespace {

using std::chrono::milliseconds;

class StableFileTest : public ::testing::Test {
 protected:
  platform::TempFolderForTests temp;
  testing::ActingClock clock;
  const std::chrono::steady_clock::time_point start = clock.monotonic();
};

TEST_F(StableFileTest, StableFileIsFoundAfterTwoAgreeingPolls) {
  ASSERT_TRUE(platform::writeFile(temp / "Job.xml", "<JDF/>"));

  // The lower-case name finds Job.xml, the answer carries the listed spelling, and two agreeing
  // polls take 4 ms.
  EXPECT_EQ(waitForStableFile(clock, temp.path(), "job.xml"), temp / "Job.xml");
  EXPECT_EQ(clock.waitedSince(start), milliseconds(4));
}

TEST_F(StableFileTest, FullPathWithoutNameIsAnsweredUnchanged) {
  ASSERT_TRUE(platform::writeFile(temp / "job.xml", "<JDF/>"));
  const std::string path = temp / "job.xml";
  EXPECT_EQ(waitForStableFile(clock, path, ""), path);
}

// Both cases stop after the first 2 ms poll.
TEST_F(StableFileTest, MissingOrEmptyFileGivesEmptyTextAfterOnePoll) {
  ASSERT_TRUE(platform::writeFile(temp / "empty.xml", ""));
  for (const char* name : {"missing.xml", "empty.xml"}) {
    const auto before = clock.monotonic();
    EXPECT_EQ(waitForStableFile(clock, temp.path(), name), "") << name;
    EXPECT_EQ(clock.waitedSince(before), milliseconds(2)) << name;
  }
}

// The sizes after sleeps 1 to 4 are 2, 3, 4 and 4, so the fourth poll agrees after 8 ms.
TEST_F(StableFileTest, GrowingFileIsTakenOnceItStopsGrowing) {
  const std::string path = temp / "job.xml";
  ASSERT_TRUE(platform::writeFile(path, "<"));
  int sleeps = 0;
  clock.onSleep = [&] {
    if (++sleeps <= 3) platform::appendFile(path, "x");
  };
  EXPECT_EQ(waitForStableFile(clock, temp.path(), "job.xml"), temp / "job.xml");
  EXPECT_EQ(clock.waitedSince(start), milliseconds(8));
}

TEST_F(StableFileTest, FileThatKeepsGrowingIsNotTaken) {
  const std::string path = temp / "job.xml";
  ASSERT_TRUE(platform::writeFile(path, "<"));
  clock.onSleep = [&] { platform::appendFile(path, "x"); };
  EXPECT_EQ(waitForStableFile(clock, temp.path(), "job.xml"), "");
  // All 10 polls disagree, so the full 20 ms are spent and nothing is answered.
  EXPECT_EQ(clock.waitedSince(start), milliseconds(20));
}

TEST_F(StableFileTest, WildcardNameAnswersTheMatchingFile) {
  ASSERT_TRUE(platform::writeFile(temp / "press.COL", "data"));
  // The upper-case extension still matches the lower-case pattern.
  EXPECT_EQ(waitForStableFile(clock, temp.path(), "*.col"), temp / "press.COL");
}

TEST_F(StableFileTest, AnsweredPathNamesTheListedFileWhateverItsNameHolds) {
  // Where a name can hold a backslash, the answer must be the file named ..\victim.col inside
  // press and not victim.col beside press.
  if (!platform::namesMayHoldBackslashes()) GTEST_SKIP() << "no name holds a '\\' here";
  ASSERT_TRUE(platform::makeDirectory(temp / "press"));
  ASSERT_TRUE(platform::writeFile(temp / "victim.col", "outside"));
  ASSERT_TRUE(
      platform::writeFile(platform::pathInFolder(temp / "press", "..\\victim.col"), "inside"));
  const std::string path = waitForStableFile(clock, temp / "press", "*.col");
  EXPECT_EQ(platform::readFile(path), "inside");
}

}  // namespace
}  // namespace kestavo::jobs
