// The command cycle and a real send working on one press folder: what the send
// remembers as seen and what the cycle finds newest must be the same facts, so that a
// file is taken as a readback exactly when the console wrote something new.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cycle/command_cycle.h"
#include "cycle/job_sender.h"
#include "cycle/newest_press_file.h"
#include "cycle/send_save_test_support.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"

namespace kestavo::cycle {
namespace {

using namespace std::chrono_literals;

void setWriteTime(const std::string& path, platform::FileTime time) {
  ASSERT_TRUE(platform::setWriteTimeForTests(path, time)) << path;
}

// The console rewrites a file in place: same name, same folder entry.
void rewriteInPlace(const std::string& path, const std::string& text) {
  auto file = platform::File::open(path, platform::OpenMode::kOpenAlways);
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->write(text));
  ASSERT_TRUE(file->setLength(text.size()));
}

class ReadbackLoopTest : public testing::SendSaveFixture, public JobSending, public PressSaving {
 protected:
  JobOutcome sendJobToPress(const std::string& jobFile, JobAttempt attempt) override {
    return sender.sendJobToPress(jobFile, attempt);
  }
  SaveOutcome saveFromPress(const std::string& pressFile) override {
    saves.push_back(pressFile.substr(pressFile.find_last_of("\\/") + 1));
    return SaveOutcome::kPublished;
  }

  std::string pressFile(const std::string& name) const {
    return folders.pressTransferFolder + "/" + name;
  }
  std::vector<std::string> pass() {
    saves.clear();
    cycle.runPass(302);
    return saves;
  }

  NewestPressFile pressFiles{NewestPressFileContext{configuration, folders, PressFilePlaces{},
                                                    state, sendJob, {}, ""}};
  JobSender sender{[this] {
    JobSenderContext context{log,     clock,   configuration,    pressPaths, state,
                             sendJob, reader,  cycleState,       folders,    currentJobPath(),
                             {},      {},      "",               {},         &pressFiles};
    context.clearingRoots.add(temp.path());
    return context;
  }()};
  CommandCycle cycle{CycleContext{configuration, folders, {}, state, cycleState, sendJob,
                                  readbackJob, log, clock, nullptr, {}, &pressFiles},
                     [this] {
                       CycleCollaborators links;
                       links.sender = this;
                       links.saver = this;
                       return links;
                     }()};
  std::vector<std::string> saves;
};

TEST_F(ReadbackLoopTest, ASendNeverBringsBackAnOldConsoleFileAndLaterRewritesAreTaken) {
  configuration.SYNC_DELAY = 3;
  const auto now = std::chrono::system_clock::now();
  // An earlier send's file, the console's file read back before, and an old one.
  const std::string sent = pressFile("sendtarnconnect.CSV");
  const std::string console = pressFile("console.CSV");
  const std::string older = pressFile("older.CSV");
  for (const auto& [path, age] : {std::pair{older, 3min}, {sent, 2min}, {console, 1min}}) {
    ASSERT_TRUE(platform::writeFile(path, "0.0,1,2\r\nCYAN,10.0,20.0\r\n"));
    setWriteTime(path, now - age);
  }
  clock.set(now);
  EXPECT_TRUE(pass().empty());  // what was there at start is not a readback

  // The send rewrites its file in place; the console's file, older now, is old news.
  platform::writeFile(folders.presetFolder + "/job.xml", testing::jobDocument(4));
  EXPECT_TRUE(pass().empty());
  ASSERT_FALSE(platform::fileExists(folders.presetFolder + "/job.xml"));
  for (int passes = 0; passes < 3; ++passes) EXPECT_TRUE(pass().empty());

  // The console corrects an older file in place, past the sync delay.
  clock.advance(5s);
  rewriteInPlace(older, "0.0,1,2\r\nCYAN,15.0,20.0\r\n");
  setWriteTime(older, clock.now());
  EXPECT_EQ(pass(), std::vector<std::string>{"older.CSV"});
  EXPECT_TRUE(pass().empty());

  // Within the sync delay of a send, a rewrite is the console's echo, not a readback.
  platform::writeFile(folders.presetFolder + "/job.xml", testing::jobDocument(4));
  EXPECT_TRUE(pass().empty());
  clock.advance(1s);
  rewriteInPlace(console, "0.0,1,2\r\nCYAN,10.0,20.0\r\n");
  setWriteTime(console, clock.now());
  EXPECT_TRUE(pass().empty());
}

TEST_F(ReadbackLoopTest, AConsoleFileOfAFormatWithoutItsOwnExtensionIsFoundByItsName) {
  // A press entry that names "00X" selects this format, whose extension is empty; its
  // console still answers with "<job>.00X", and a file without extension is not one.
  configuration.PRESS_FORMAT = "Harris REC2(*.00X)";
  ASSERT_TRUE(platform::writeFile(pressFile("job.00X"), "[Job]\r\n"));
  ASSERT_TRUE(platform::writeFile(pressFile("notes"), "no extension"));
  setWriteTime(pressFile("job.00X"), std::chrono::system_clock::now() - 1min);
  const auto newest = pressFiles.find();
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->name, "job.00X");
}

TEST_F(ReadbackLoopTest, AGossDatConsoleAnsweringInOffFilesIsLookedForByTheirExtension) {
  // The press connection's readback format says in which files the console answers.
  configuration.PRESS_FORMAT = "Goss(*.DAT)";
  const auto now = std::chrono::system_clock::now();
  ASSERT_TRUE(platform::writeFile(pressFile("job.OFF"), "GOFF"));
  setWriteTime(pressFile("job.OFF"), now - 2min);
  ASSERT_TRUE(platform::writeFile(pressFile("job.DAT"), "[Job]\r\n"));
  setWriteTime(pressFile("job.DAT"), now - 1min);
  PressFilePlaces answersInOff;
  answersInOff.readbackFormat = "Goss(*.OFF)";
  NewestPressFile offFiles{
      NewestPressFileContext{configuration, folders, answersInOff, state, sendJob, {}, ""}};
  const auto off = offFiles.find();
  ASSERT_TRUE(off.has_value());
  EXPECT_EQ(off->name, "job.OFF");
  const auto dat = pressFiles.find();
  ASSERT_TRUE(dat.has_value());
  EXPECT_EQ(dat->name, "job.DAT");
}

}  // namespace
}  // namespace kestavo::cycle
