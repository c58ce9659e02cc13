#include "cycle/command_cycle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fault_injecting_file_system.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/folder_clearing.h"
#include "platform/read_limits.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::cycle {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// 2024-03-05 14:07:09 UTC; the clock's local time is UTC.
const platform::FileTime kStart = std::chrono::sys_days{std::chrono::March / 5 / 2024} + 14h +
                                  7min + 9s;
constexpr char kStamp[] = "20240305_140709";

void setWriteTime(const std::string& path, platform::FileTime time) {
  ASSERT_TRUE(platform::setWriteTimeForTests(path, time)) << path;
}

// Every collaborator at once; each call is recorded as one line, with what the test
// needs to know about the moment of the call.
class Recorder : public JobSending,
                 public PressSaving,
                 public JobReading,
                 public ReadbackWriting,
                 public CardLinkControl,
                 public ScreenControl,
                 public ProgramStarting,
                 public PressDataReading,
                 public SerialBoardReceiving,
                 public SwitchBox {
 public:
  explicit Recorder(jobs::JobState& state, jobs::InkKeyJob& readbackJob)
      : state_(state), readbackJob_(readbackJob) {}

  JobOutcome sendJobToPress(const std::string& jobFile, JobAttempt attempt) override {
    std::string call = "send " + name(jobFile) + (state_.frontCommand ? " front" : " back");
    if (attempt.judgeUnreadable) call += " judged";
    if (attempt.repeat) call += " again";
    record(call);
    if (nextOutcomes.empty()) {
      // The sender removes the job command once its work is done.
      platform::deleteFile(jobFile);
      return JobOutcome::kDone;
    }
    const JobOutcome outcome = nextOutcomes.front();
    nextOutcomes.erase(nextOutcomes.begin());
    if (outcome != JobOutcome::kDone) logLine("sender failed " + name(jobFile));
    return outcome;
  }
  SaveOutcome saveFromPress(const std::string& pressFile) override {
    record("save " + name(pressFile));
    if (onSave) onSave();
    if (nextSaves.empty()) return SaveOutcome::kPublished;
    const SaveOutcome outcome = nextSaves.front();
    nextSaves.erase(nextSaves.begin());
    return outcome;
  }
  bool loadJobCommand(const std::string& jobFile) override {
    record("load " + name(jobFile) + (state_.frontCommand ? " front" : " back"));
    platform::deleteFile(jobFile);
    return true;
  }
  void refreshPreview() override { record("preview"); }
  void writeInkKeys(const std::string& path) override { record("inkkeys " + name(path)); }
  bool inkKeysPending() const override { return inkKeysKept; }
  bool writePendingInkKeys() override {
    record("inkkeys kept");
    if (keptWritesFailing > 0) {
      --keptWritesFailing;
      return false;
    }
    inkKeysKept = false;
    return true;
  }
  void stopRequest() override { record("stop request"); }
  void startScanRequest() override { record("scan request"); }
  void formatMedium(const std::string&) override { record("format medium"); }
  DataRequest startDataRequest(int card) override {
    record("data request " + std::to_string(card) + " side " +
           std::to_string(state_.transferSide));
    if (nextDataRequests.empty()) return DataRequest::kStarted;
    const DataRequest request = nextDataRequests.front();
    nextDataRequests.erase(nextDataRequests.begin());
    return request;
  }
  void requestSynchronize(std::string_view jobName) override {
    record("screen synchronize " + std::string(jobName));
  }
  void open(const std::string& program) override { record("open " + program); }
  void readPressData() override {
    record("read press data");
    readbackJob_.keys.push_back("50");
  }
  Result receive(int units, int keys) override {
    record("receive " + std::to_string(units) + "x" + std::to_string(keys));
    return boardMissingUnits.empty() ? Result::kData : Result::kIncomplete;
  }
  std::vector<int> missingUnits() const override { return boardMissingUnits; }
  void convertIntoReadbackJob() override { record("convert"); }
  void switchOn() override { record("switch on"); }
  void switchOff() override { record("switch off"); }

  CycleCollaborators collaborators() {
    CycleCollaborators all;
    all.sender = this;
    all.saver = this;
    all.jobReader = this;
    all.readbackWriter = this;
    all.cardLink = this;
    all.screenControl = this;
    all.switchBox = this;
    return all;
  }

  std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  // The units the serial board's next answers leave out.
  std::vector<int> boardMissingUnits;
  std::function<void()> onSave;
  // What the next saves answer, in order; a save beyond them publishes.
  std::vector<SaveOutcome> nextSaves;
  // A readback waits for its ink-key file; so many more attempts to write it fail.
  bool inkKeysKept = false;
  int keptWritesFailing = 0;
  // What the next sends answer, in order; a send beyond them delivers.
  std::vector<JobOutcome> nextOutcomes;
  // What the next card data requests answer; taken in order, kStarted when empty.
  std::vector<CardLinkControl::DataRequest> nextDataRequests;
  // Where a failing send writes its own log line.
  log::ActivityLog* log = nullptr;
  // When set, each call notes whether this file is still there at that moment.
  std::string watchedFile;

 private:
  void logLine(const std::string& line) {
    if (log) log->writeLine(line);
  }
  void record(std::string call) {
    if (!watchedFile.empty()) {
      call += platform::fileExists(watchedFile) ? " [there]" : " [gone]";
    }
    calls.push_back(std::move(call));
  }
  static std::string name(const std::string& path) {
    return path.substr(path.find_last_of("\\/") + 1);
  }
  jobs::JobState& state_;
  jobs::InkKeyJob& readbackJob_;
};

// Deletion of the named files fails as it does for a file another program holds open;
// copies fail with `copyError` while it is set, as on a full disk.
class LockedFiles : public platform::FaultInjectingFileSystem {
 public:
  bool copyFile(std::string_view from, std::string_view to, bool overwrite) override {
    if (copyError != 0) {
      error_ = copyError;
      return false;
    }
    return FaultInjectingFileSystem::copyFile(from, to, overwrite);
  }
  bool deleteFile(std::string_view path) override {
    for (const std::string& name : locked) {
      if (path.ends_with(name)) {
        error_ = platform::kErrorBusy;
        return false;
      }
    }
    return FaultInjectingFileSystem::deleteFile(path);
  }
  int lastError() override {
    return error_ ? std::exchange(error_, 0) : FaultInjectingFileSystem::lastError();
  }

  std::set<std::string> locked;
  int copyError = 0;

  // Solvane still writing: each look at the job's state finds it grown, `growths` times.
  std::optional<platform::FileInfo> fileInfo(std::string_view path) override {
    if (growths > 0 && path.ends_with("job.xml")) {
      --growths;
      platform::appendFile(path, "<more/>");
    }
    if (onFileInfo) onFileInfo(path);
    return FaultInjectingFileSystem::fileInfo(path);
  }
  int growths = 0;
  // Another program at work while the cycle waits and looks again.
  std::function<void(std::string_view)> onFileInfo;

  // The console still has the file open for writing (a sharing violation on Windows), for
  // this many more looks.
  bool noWriterHolds(std::string_view path) override {
    if (heldLooks > 0) {
      --heldLooks;
      return false;
    }
    return FaultInjectingFileSystem::noWriterHolds(path);
  }
  int heldLooks = 0;

  // How many entries the listings of the cycle described (each one a look at the disk).
  std::vector<platform::FileInfo> findFiles(std::string_view pattern) override {
    std::vector<platform::FileInfo> found = FaultInjectingFileSystem::findFiles(pattern);
    described += found.size();
    return found;
  }
  std::size_t described = 0;

 private:
  int error_ = 0;
};

class CommandCycleTest : public ::testing::Test {
 protected:
  CommandCycleTest() {
    for (const char* folder : {"preset", "commands", "scan", "scanresult", "readback", "press",
                               "data", "data/Log"}) {
      platform::makeDirectory(root / folder);
    }
    folders.presetFolder = root / "preset";
    folders.commandFolder = root / "commands";
    folders.scanFolder = root / "scan";
    folders.scanResultFolder = root / "scanresult";
    folders.readbackFolder = root / "readback";
    folders.pressTransferFolder = root / "press";
    folders.appDataPath = root / "data";
    log.setEnabled(true);
    log.setLogFile(root / "run.log");
    configuration.PRESS_FORMAT = "Hamada";
    // The tests of the wait for a whole console file set their own.
    configuration.READBACK_SETTLE_SECONDS = 0;
  }

  CommandCycle makeCycle() {
      return CommandCycle(context(), recorder.collaborators(), files);
  }

  CycleContext context() {
    return {configuration, folders, {}, jobState, state, sendJob, readbackJob, log, clock,
            nullptr, {}};
  }

  std::string drop(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(platform::writeFile(path, "<command/>"));
    return path;
  }

  std::vector<std::string> logTexts() {
    std::vector<std::string> texts;
    const std::string content = platform::readFile(root / "run.log").value_or("");
    std::size_t start = 0;
    while (start < content.size()) {
      std::size_t end = content.find("\r\n", start);
      if (end == std::string::npos) end = content.size();
      const std::string line = content.substr(start, end - start);
      texts.push_back(line.substr(line.find(") ") + 2));
      start = end + 2;
    }
    return texts;
  }

  platform::TempFolderForTests root;
  platform::ManualClock clock{kStart};
  log::ActivityLog log{clock};
  config::Configuration configuration;
  CycleFolders folders;
  jobs::JobState jobState;
  CycleState state;
  jobs::InkKeyJob sendJob, readbackJob;
  Recorder recorder{jobState, readbackJob};
  LockedFiles files;
};

TEST_F(CommandCycleTest, JobCommandsAreTakenOnePerPassFrontFirstAndSidesOnlyForDualConsoles) {
  struct Case {
    int dualConsole;
    std::vector<std::string> passes;  // the calls of each pass, in order
  };
  const Case cases[] = {
      {1, {"send job_f.xml front", "send job_b.xml back", "send job.xml front", ""}},
      {0, {"send job.xml front", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dualConsole);
    jobState.dualConsole = c.dualConsole;
    for (const char* name : {"job.xml", "job_b.xml", "job_f.xml"}) drop(folders.presetFolder, name);
    CommandCycle cycle = makeCycle();
    for (const std::string& expected : c.passes) {
      cycle.runPass(302);
      const auto calls = recorder.takeCalls();
      if (expected.empty()) {
        EXPECT_THAT(calls, IsEmpty());
      } else {
        EXPECT_THAT(calls, ElementsAre(expected));
      }
    }
    EXPECT_TRUE(state.jobInProgress);
    platform::deleteFilesIn(folders.presetFolder, platform::ClearingRoots{root.path()});
  }
  // Unlooked-at side commands stay where Solvane put them.
  EXPECT_FALSE(platform::fileExists(folders.presetFolder + "/job.xml"));
}

// How many log copies of job.xml the data folder holds.
std::size_t jobCopies(const std::string& dataFolder) {
  std::size_t copies = 0;
  for (const platform::FileInfo& file : platform::findFiles(dataFolder + "/Log/*_job.xml")) {
    if (!file.isDirectory) ++copies;
  }
  return copies;
}

TEST_F(CommandCycleTest, AJobIsTakenOnlyOnceItHasStayedUnchangedForTheSettleTime) {
  struct Case {
    int settleMs;
    int growths;  // how often the job is found changed while the pass waits
    std::vector<bool> sentInPass;
    std::chrono::milliseconds waited;
  };
  const Case cases[] = {
      {500, 0, {true}, 500ms},
      {500, 1, {false, true}, 1000ms},
      {500, 2, {false, false, true}, 1500ms},
      {2000, 0, {true}, 2000ms},
      {0, 0, {true}, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settleMs * 10 + c.growths);
    configuration.JOB_SETTLE_MS = c.settleMs;
    files.growths = c.growths;
    const std::string job = drop(folders.presetFolder, "job.xml");
    const auto start = clock.monotonic();
    CommandCycle cycle = makeCycle();
    for (const bool sent : c.sentInPass) {
      cycle.runPass(302);
      EXPECT_EQ(recorder.takeCalls().size(), sent ? 1u : 0u);
      // Nothing is copied or sent before the job is whole.
      EXPECT_EQ(platform::fileExists(job), !sent);
    }
    EXPECT_EQ(clock.monotonic() - start, c.waited);
  }
}

TEST_F(CommandCycleTest, AnUnreadableJobIsKeptAndJudgedOnceItHasStayedUnchanged) {
  recorder.log = &log;
  const std::string job = drop(folders.presetFolder, "job.xml");
  recorder.nextOutcomes = {JobOutcome::kUnreadable, JobOutcome::kUnreadable};
  CommandCycle cycle = makeCycle();

  cycle.runPass(302);  // found unreadable, perhaps still being written
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("send job.xml front"));
  cycle.runPass(302);  // not yet looked at again
  EXPECT_THAT(recorder.takeCalls(), IsEmpty());
  EXPECT_TRUE(platform::fileExists(job));

  // Solvane finishes the job: it is a new one.
  ASSERT_TRUE(platform::appendFile(job, "<rest/>"));
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("send job.xml front"));

  // It stays broken and unchanged: judged as it is.
  clock.advance(499ms);
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), IsEmpty());
  clock.advance(1ms);
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("send job.xml front judged"));
  EXPECT_FALSE(platform::fileExists(job));
  // The looks at a job still being written say nothing; each version has its copy.
  EXPECT_THAT(logTexts(), IsEmpty());
  EXPECT_EQ(jobCopies(folders.appDataPath), 2u);
}

TEST_F(CommandCycleTest, AJobThatWasNotDeliveredIsTriedAgainAfterGrowingPausesAndReportedOnce) {
  recorder.log = &log;
  const std::string job = drop(folders.presetFolder, "job.xml");
  recorder.nextOutcomes = {JobOutcome::kNotDelivered, JobOutcome::kNotDelivered,
                           JobOutcome::kNotDelivered, JobOutcome::kNotDelivered};
  CommandCycle cycle = makeCycle();
  // Each row: the time since the previous attempt, and whether the pass tries the job.
  struct Pass {
    std::chrono::seconds after;
    const char* expected;  // null: the pass leaves the job alone
  };
  const Pass passes[] = {
      {0s, "send job.xml front"},
      {1s, "send job.xml front again"},  // the next tick
      {1s, nullptr},
      {59s, nullptr},
      {60s, "send job.xml front again"},  // a minute after the second failure
      {299s, nullptr},
      {300s, "send job.xml front again"},  // five minutes after the third
      {299s, nullptr},
      {300s, "send job.xml front again"},  // and five minutes from then on: delivered
  };
  auto lastAttempt = clock.monotonic();
  for (const Pass& pass : passes) {
    clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(
        lastAttempt + pass.after - clock.monotonic()));
    cycle.runPass(302);
    if (pass.expected == nullptr) {
      EXPECT_THAT(recorder.takeCalls(), IsEmpty()) << pass.after.count();
    } else {
      EXPECT_THAT(recorder.takeCalls(), ElementsAre(pass.expected)) << pass.after.count();
      lastAttempt = clock.monotonic();
    }
  }
  EXPECT_FALSE(platform::fileExists(job));
  EXPECT_THAT(logTexts(), ElementsAre("sender failed job.xml"));
  EXPECT_EQ(jobCopies(folders.appDataPath), 1u);
}

// A job kept because the press link was down goes out on the pass after the link
// answers again, not after the rest of its retry pause.
TEST_F(CommandCycleTest, AJobThatWasNotDeliveredGoesOutOnceThePressLinkIsBack) {
  const std::string job = drop(folders.presetFolder, "job.xml");
  recorder.nextOutcomes = {JobOutcome::kNotDelivered, JobOutcome::kNotDelivered};
  CommandCycle cycle = makeCycle();
  cycle.runPass(302);
  clock.advance(1s);
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("send job.xml front", "send job.xml front again"));
  clock.advance(5s);
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), IsEmpty()) << "within the minute's pause";

  cycle.pressLinkBack();
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("send job.xml front again"));
  EXPECT_FALSE(platform::fileExists(job));
}

// A Performa job whose delivery fails holds the console's line through the switch box
// once per attempt, and the synchronize command behind it is handled while it waits.
TEST_F(CommandCycleTest, AnUndeliveredSwitchBoxJobLetsSynchronizeThroughBetweenItsAttempts) {
  configuration.PRESS_FORMAT = "KBA Performa(*.wrk)";
  configuration.SWITCHBOX_WAITTIME = 10;
  drop(folders.presetFolder, "job.xml");
  recorder.nextOutcomes = {JobOutcome::kNotDelivered, JobOutcome::kNotDelivered,
                           JobOutcome::kNotDelivered};
  CommandCycle cycle = makeCycle();

  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("switch on", "send job.xml front", "switch off"));
  clock.advance(1s);
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(),
              ElementsAre("switch on", "send job.xml front again", "switch off"));
  const auto secondFailure = clock.monotonic();

  drop(folders.pressTransferFolder, "console.wrk");
  drop(folders.commandFolder, "synchronize.xml");
  clock.advance(1s);
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("switch on", "save console.wrk", "switch off"));
  EXPECT_FALSE(platform::fileExists(folders.commandFolder + "/synchronize.xml"));

  // The line stays with the console until the job's minute is over.
  while (clock.monotonic() + 1s < secondFailure + 60s) {
    clock.advance(1s);
    cycle.runPass(302);
    ASSERT_THAT(recorder.takeCalls(), IsEmpty());
  }
  clock.advance(1s);
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(),
              ElementsAre("switch on", "send job.xml front again", "switch off"));
}

TEST_F(CommandCycleTest, AJobThatCannotBeRemovedIsSentOnceWhileItStaysUnchanged) {
  const std::string job = drop(folders.presetFolder, "job.xml");
  files.locked = {"job.xml"};
  recorder.nextOutcomes = {JobOutcome::kDone};
  CommandCycle cycle = makeCycle();
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("send job.xml front"));
  EXPECT_THAT(logTexts(), ElementsAre("job not deleted:" + std::to_string(platform::kErrorBusy)));

  // Later passes pass it over, and go on to the other commands.
  drop(folders.pressTransferFolder, "console.csv");
  drop(folders.commandFolder, "synchronize.xml");
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("save console.csv"));
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), IsEmpty());
  EXPECT_EQ(logTexts().size(), 3u);

  // Solvane drops a new job under the same name.
  ASSERT_TRUE(platform::writeFile(job, "<another job/>"));
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("send job.xml front"));
}

TEST_F(CommandCycleTest, MuellerMartiniJobsAreLoadedNotSent) {
  configuration.PRESS_FORMAT = "Müller Martini";
  drop(folders.presetFolder, "job.xml");
  makeCycle().runPass(302);
  EXPECT_THAT(recorder.calls, ElementsAre("load job.xml front"));
}

TEST_F(CommandCycleTest, JobCommandIsCopiedToItsLogNameBeforeTheSenderRemovesIt) {
  drop(folders.presetFolder, "job.xml");
  bool copiedFirst = false;
  struct CheckingSender : JobSending {
    std::function<void(const std::string&)> check;
    JobOutcome sendJobToPress(const std::string& jobFile, JobAttempt) override {
      check(jobFile);
      return JobOutcome::kDone;
    }
  } sender;
  sender.check = [&](const std::string& jobFile) {
    copiedFirst = platform::fileExists(jobFile) &&
                  platform::readFile(root / "data/Log/" + std::string(kStamp) + "_job.xml") ==
                      "<command/>";
  };
  CycleCollaborators collaborators = recorder.collaborators();
  collaborators.sender = &sender;
  CommandCycle(context(), collaborators, files).runPass(302);
  EXPECT_TRUE(copiedFirst);
}

// Only "synchronize.xml" asks the cards for their data; a side's command names the side
// of the readback the card sends by itself.
TEST_F(CommandCycleTest, SynchronizeCommandsSetTheSideAndOnlySynchronizeRequestsTheData) {
  configuration.PRESS_FORMAT = "TarnCard,TarnStrip, Diskora";
  configuration.USE_2_CARDS = "ON";
  jobState.dualConsole = 1;
  struct Case {
    const char* file;
    int transferSide;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"synchronize_f.xml", 0, {}},
      {"synchronize_b.xml", 1, {}},
      {"synchronize.xml", -1,
       {"stop request", "data request 0 side -1", "stop request", "data request 1 side -1"}}};
  CommandCycle cycle = makeCycle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    drop(folders.commandFolder, c.file);
    cycle.runPass(302);
    EXPECT_EQ(jobState.transferSide, c.transferSide);
    EXPECT_EQ(recorder.takeCalls(), c.calls);
    EXPECT_FALSE(platform::fileExists(folders.commandFolder + "/" + c.file));
    const std::string copy = std::string(kStamp) + "_" + c.file;
    EXPECT_TRUE(platform::fileExists(root / "data/Log/" + copy)) << copy;
  }
  EXPECT_THAT(logTexts(), ElementsAre("send req data after synchronize",
                                      "send req data after synchronize",
                                      "send req data after synchronize"));
}

// A card readback that came without every unit leaves Solvane without a file: the
// command is kept for one more readback on the next pass and then given up, saying so.
TEST_F(CommandCycleTest, IncompleteCardReadbackKeepsSynchronizeForOneMoreTry) {
  configuration.PRESS_FORMAT = "TarnCard,TarnStrip, Diskora";
  using Request = CardLinkControl::DataRequest;
  struct Case {
    const char* name;
    std::vector<Request> answers;
    std::vector<bool> keptAfterPass;
    const char* lastLine;
  };
  const Case cases[] = {
      {"whole at once", {Request::kStarted}, {false}, "send req data after synchronize"},
      {"whole on the second try",
       {Request::kIncomplete, Request::kStarted},
       {true, false},
       "send req data after synchronize"},
      {"broken off twice",
       {Request::kIncomplete, Request::kIncomplete},
       {true, false},
       "synchronize given up after two incomplete readbacks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.nextDataRequests = c.answers;
    CommandCycle cycle = makeCycle();
    drop(folders.commandFolder, "synchronize.xml");
    for (bool kept : c.keptAfterPass) {
      cycle.runPass(302);
      EXPECT_THAT(recorder.takeCalls(), ElementsAre("stop request", "data request 0 side -1"));
      EXPECT_EQ(platform::fileExists(folders.commandFolder + "/synchronize.xml"), kept);
    }
    cycle.runPass(302);
    EXPECT_THAT(recorder.takeCalls(), IsEmpty());
    const std::vector<std::string> lines = logTexts();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.lastLine);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "synchronize kept for one more readback") > 0,
              c.keptAfterPass.size() > 1);
  }
}

TEST_F(CommandCycleTest, SynchronizeReadsBackTheNewestPressFileAndIsRemovedOnlyAfterwards) {
  drop(folders.pressTransferFolder, "old.csv");
  setWriteTime(folders.pressTransferFolder + "/old.csv", kStart - 1h);
  drop(folders.pressTransferFolder, "new.csv");
  setWriteTime(folders.pressTransferFolder + "/new.csv", kStart - 10min);
  drop(folders.pressTransferFolder, "newest.txt");  // not the format's extension
  drop(folders.commandFolder, "synchronize.xml");
  // Cut short while saving, the command would still be there for the next start.
  bool commandCopiedAndStillThere = false;
  recorder.onSave = [&] {
    commandCopiedAndStillThere =
        platform::fileExists(folders.commandFolder + "/synchronize.xml") &&
        platform::fileExists(root / "data/Log/" + std::string(kStamp) + "_synchronize.xml");
  };
  makeCycle().runPass(302);
  EXPECT_THAT(recorder.calls, ElementsAre("save new.csv"));
  EXPECT_TRUE(commandCopiedAndStillThere);
  EXPECT_FALSE(platform::fileExists(folders.commandFolder + "/synchronize.xml"));
  // Taken over: the same file is no new readback on the next pass.
  EXPECT_EQ(state.lastReadbackFileTime, kStart - 10min);
  EXPECT_THAT(logTexts(), ElementsAre("save from press after synch", "save from press"));
}

TEST_F(CommandCycleTest, SeveralCommandsAreHandledOnePerPassInOrderOfPrecedence) {
  struct Case {
    const char* format;
    std::vector<std::pair<std::string, std::string>> commands;  // folder role, file
    std::vector<std::vector<std::string>> passes;
  };
  const Case cases[] = {
      {"TarnCard,TarnStrip, Diskora",
       {{"commands", "synchronize.xml"}, {"commands", "formatdiskora.xml"}, {"preset", "job.xml"}},
       {{"format medium"}, {"stop request", "data request 0 side -1"}, {"send job.xml front"}, {}}},
      {"Hamada",
       {{"commands", "synchronize.xml"}, {"preset", "job.xml"}, {"press", "console.csv"}},
       {{"send job.xml front"}, {"save console.csv"}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    configuration.PRESS_FORMAT = c.format;
    for (const auto& [role, file] : c.commands) drop(root / role, file);
    CommandCycle cycle = makeCycle();
    for (const auto& expected : c.passes) {
      cycle.runPass(302);
      EXPECT_EQ(recorder.takeCalls(), expected);
    }
  }
}

TEST_F(CommandCycleTest, ASynchronizeCommandIsServedWithinTwoPassesWhileJobsKeepComing) {
  struct Case {
    const char* format;
    const char* pressFile;
    std::vector<std::string> save;  // the calls of the pass that serves the command
  };
  const Case cases[] = {
      {"Hamada", "console.csv", {"save console.csv"}},
      {"KBA Performa(*.wrk)", "console.wrk", {"switch on", "save console.wrk", "switch off"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    configuration.PRESS_FORMAT = c.format;
    drop(folders.pressTransferFolder, c.pressFile);
    CommandCycle cycle = makeCycle();
    int servedInPass = 0;
    for (int pass = 1; pass <= 6 && servedInPass == 0; ++pass) {
      // A new job in every pass, as Solvane sends them one a second.
      drop(folders.presetFolder, "job.xml");
      if (pass == 2) drop(folders.commandFolder, "synchronize.xml");
      clock.advance(1s);
      cycle.runPass(302);
      if (recorder.takeCalls() == c.save) servedInPass = pass;
    }
    EXPECT_THAT(servedInPass, ::testing::AllOf(::testing::Ge(2), ::testing::Le(3)));
    EXPECT_FALSE(platform::fileExists(folders.commandFolder + "/synchronize.xml"));
    platform::deleteFile(folders.presetFolder + "/job.xml");
    platform::deleteFile(folders.pressTransferFolder + "/" + c.pressFile);
  }
}

TEST_F(CommandCycleTest, LogFolderRemovedWhileRunningIsMadeAgainForTheCommandCopy) {
  platform::removeDirectory(root / "data/Log");
  drop(folders.pressTransferFolder, "console.csv");
  drop(folders.commandFolder, "synchronize.xml");
  makeCycle().runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("save console.csv"));
  EXPECT_TRUE(platform::fileExists(root / "data/Log/" + std::string(kStamp) + "_synchronize.xml"));
  EXPECT_FALSE(platform::fileExists(folders.commandFolder + "/synchronize.xml"));
}

TEST_F(CommandCycleTest, CommandWhoseLogCopyCannotBeMadeStaysIsToldOnceAndIsHandledOnceItCan) {
  std::FILE* alerts = std::tmpfile();
  ASSERT_NE(alerts, nullptr);
  log.setAlertStream(alerts);
  log.setStatusFile(folders.commandFolder + "/statusKestavo.xml");
  drop(folders.pressTransferFolder, "console.csv");
  drop(folders.commandFolder, "synchronize.xml");
  files.copyError = platform::kErrorDiskFull;
  CommandCycle cycle = makeCycle();
  for (int pass = 0; pass < 2; ++pass) {
    cycle.runPass(302);
    EXPECT_THAT(recorder.takeCalls(), IsEmpty());
    EXPECT_TRUE(platform::fileExists(folders.commandFolder + "/synchronize.xml"));
  }
  const std::string failure = "synchronize.xml not copied to log:" + std::to_string(platform::kErrorDiskFull);
  const std::string told = failure + " (" + root.path() + "/data\\Log\\" + kStamp +
                           "_synchronize.xml); the command stays in its folder";
  EXPECT_THAT(logTexts(), ElementsAre(told));
  std::rewind(alerts);
  char line[512] = {};
  EXPECT_EQ(std::fgets(line, sizeof line, alerts), line);
  EXPECT_EQ(std::string(line), "kestavo: " + told + "\n");
  EXPECT_EQ(std::fgets(line, sizeof line, alerts), nullptr);
  std::fclose(alerts);
  log.setAlertStream(nullptr);
  const std::string status =
      platform::readFile(folders.commandFolder + "/statusKestavo.xml").value_or("");
  EXPECT_NE(status.find("Transfer=\"not transfered\""), std::string::npos) << status;
  EXPECT_NE(status.find("Error=\"" + failure + "\""), std::string::npos) << status;

  files.copyError = 0;
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("save console.csv"));
  EXPECT_FALSE(platform::fileExists(folders.commandFolder + "/synchronize.xml"));
}

// A pipe would hold the pass for good in its copy; a file larger than any job would be
// copied and read whole. Either is moved unread to its log name, told once, and the next
// command of its name goes through.
TEST_F(CommandCycleTest, APipeOrAnOversizedCommandIsMovedToTheLogUnreadAndTheNextOneGoesThrough) {
  enum class Kind { kPipe, kOversized };
  struct Case {
    Kind kind;
    std::string folder;
    std::string name;
    std::string refusal;
    std::string next;  // what the next command of that name does
  };
  drop(folders.pressTransferFolder, "console.csv");
  const Case cases[] = {
      {Kind::kPipe, folders.presetFolder, "job.xml", "not a regular file", "send job.xml front"},
      {Kind::kOversized, folders.presetFolder, "job.xml", "file too large", "send job.xml front"},
      {Kind::kPipe, folders.commandFolder, "synchronize.xml", "not a regular file",
       "save console.csv"},
      {Kind::kOversized, folders.commandFolder, "synchronize.xml", "file too large",
       "save console.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal + " " + c.name);
    // Named pipes exist on POSIX systems only; the oversized cases run everywhere.
    if (c.kind == Kind::kPipe && !platform::namedPipesCanBeMadeForTests()) continue;
    const std::string path = c.folder + "/" + c.name;
    if (c.kind == Kind::kPipe) {
      ASSERT_TRUE(platform::makeNamedPipeForTests(path));
    } else {
      drop(c.folder, c.name);
      ASSERT_TRUE(platform::setFileLengthForTests(path, platform::kJobDocumentLimit + 1));
    }
    platform::deleteFile(root / "run.log");
    CommandCycle cycle = makeCycle();
    cycle.runPass(302);
    EXPECT_THAT(recorder.takeCalls(), IsEmpty());
    EXPECT_FALSE(platform::fileInfo(path));
    const std::vector<platform::FileInfo> moved = platform::findFiles(root / "data/Log/*_" + c.name);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].size, c.kind == Kind::kPipe ? 0u : platform::kJobDocumentLimit + 1);
    const std::vector<std::string> lines = logTexts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr(c.refusal + ": " + c.folder));
    if (c.kind == Kind::kOversized) {
      EXPECT_THAT(lines[0], HasSubstr(c.name + " (" +
                                      std::to_string(platform::kJobDocumentLimit + 1) +
                                      " bytes, over the limit of " +
                                      std::to_string(platform::kJobDocumentLimit) + " bytes)"));
    }
    EXPECT_THAT(lines[0], HasSubstr(", refused command moved to "));
    EXPECT_THAT(lines[0], HasSubstr("_" + c.name));
    platform::deleteFile(moved[0].path);

    drop(c.folder, c.name);
    cycle.runPass(302);
    EXPECT_THAT(recorder.takeCalls(), ElementsAre(c.next));
    platform::deleteFile(path);
  }
}

TEST_F(CommandCycleTest, UndeletableSynchronizeIsLoggedWithItsCodeAndHandledAgainNextTick) {
  drop(folders.pressTransferFolder, "console.csv");
  drop(folders.commandFolder, "synchronize.xml");
  files.locked = {"synchronize.xml"};
  CommandCycle cycle = makeCycle();
  const std::string notDeleted = "synchronize not deleted:" + std::to_string(platform::kErrorBusy);
  for (int pass = 0; pass < 2; ++pass) {
    cycle.runPass(302);
    EXPECT_THAT(recorder.takeCalls(), ElementsAre("save console.csv"));
  }
  EXPECT_THAT(logTexts(),
              ElementsAre("save from press after synch", "save from press", notDeleted,
                          "save from press after synch", "save from press", notDeleted));
  files.locked.clear();
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("save console.csv"));
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), IsEmpty());
}

// The console rewrites its file on receiving a job: a change that begins within the sync
// delay of the send is that echo, a later one the printer's corrections. Neither a wall
// clock set between the send and the console's write, nor file times that follow it,
// may turn one into the other.
TEST_F(CommandCycleTest, TheEchoWindowOfASendHoldsWhateverTheWallClockDoes) {
  configuration.SYNC_DELAY = 15;
  configuration.READBACK_SETTLE_SECONDS = 2;
  struct Case {
    const char* what;
    std::chrono::seconds writtenAfterSend;  // by a clock that is never set
    std::chrono::seconds clockStep;         // the wall clock set before the console writes
    bool taken;
  };
  const Case cases[] = {
      {"echo, clock unchanged", 5s, 0s, false},
      {"echo, clock set an hour ahead", 5s, 1h, false},
      {"echo, clock set an hour back", 5s, -1h, false},
      {"readback, clock unchanged", 40s, 0s, true},
      {"readback, clock set back onto the send", 40s, -40s, true},
      {"readback, clock set an hour back", 40s, -1h, true},
      {"readback, clock set an hour ahead", 40s, 1h, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock.set(kStart);
    const std::string pressFile = drop(folders.pressTransferFolder, "console.csv");
    setWriteTime(pressFile, kStart - 1h);
    state = CycleState{};
    CommandCycle cycle = makeCycle();
    cycle.runPass(302);  // what was there before the run is not a readback
    recorder.takeCalls();

    state.lastSendTime = clock.monotonic();  // a job went out
    clock.advance(c.writtenAfterSend);
    clock.set(clock.now() + c.clockStep);
    platform::writeFile(pressFile, "0.0,1,2\r\nCYAN,10.0,20.0\r\n");
    setWriteTime(pressFile, clock.now());
    cycle.runPass(302);
    EXPECT_EQ(recorder.takeCalls(),
              c.taken ? std::vector<std::string>{"save console.csv"} : std::vector<std::string>{});
    // Seen either way: the same file is not looked at again.
    cycle.runPass(302);
    EXPECT_THAT(recorder.takeCalls(), IsEmpty());
  }
}

TEST_F(CommandCycleTest, EchoExpectedBySendMovesTheSendTimeInsteadOfAnsweringSynchronize) {
  configuration.RIDEZA_INSTALLATION = true;
  const std::string pressFile = drop(folders.pressTransferFolder, "console.csv");
  setWriteTime(pressFile, kStart - 1h);
  CommandCycle cycle = makeCycle();
  cycle.runPass(302);

  state.lastSendTime = clock.monotonic();
  state.ignoreNextChange = true;
  clock.advance(3s);
  setWriteTime(pressFile, kStart + 3s);
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), IsEmpty());
  EXPECT_FALSE(state.ignoreNextChange);
  EXPECT_EQ(state.lastSendTime, clock.monotonic());

  // With a synchronize command waiting, the console's rewrite is its answer.
  drop(folders.commandFolder, "synchronize.xml");
  clock.advance(3s);
  setWriteTime(pressFile, kStart + 6s);
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("save console.csv"));
  EXPECT_FALSE(platform::fileExists(folders.commandFolder + "/synchronize.xml"));
}

// A console that writes its file in pieces, or creates it empty first, or keeps it open
// while it writes: nothing is read before the file is whole, then it is read once, also
// when a synchronize command comes in between, and on the paths that read the console's
// file within the pass of the synchronize command.
TEST_F(CommandCycleTest, AConsoleFileIsReadOnlyOnceWholeAndThenOnce) {
  configuration.READBACK_SETTLE_SECONDS = 2;
  const std::vector<std::string> fourPieces = {"0.0,1,2\r\nCY", "AN,10.0,20.0\r\n",
                                               "MAGENTA,1.0,", "2.0\r\n"};
  struct Case {
    const char* what;
    const char* format;
    const char* file;  // below the press folder
    std::vector<std::string> pieces;  // the next one lands while the cycle waits
    int heldLooks;
    int synchronizeAtPass;  // -1 for none
  };
  const Case cases[] = {
      {"four pieces", "Hamada", "console.csv", fourPieces, 0, -1},
      {"four pieces, synchronize in between", "Hamada", "console.csv", fourPieces, 0, 1},
      {"empty first", "Hamada", "console.csv", {"", "0.0,1,2\r\nCYAN,10.0,20.0\r\n"}, 0, -1},
      {"held open by its writer", "Hamada", "console.csv", {"0.0,1,2\r\nCYAN,10.0,20.0\r\n"}, 2,
       -1},
      {"GMI store", "GMI (*.xml)", "store/console.xml", fourPieces, 0, 0},
      {"switch box", "KBA Performa(*.wrk)", "console.wrk", fourPieces, 0, 0},
  };
  platform::makeDirectory(folders.pressTransferFolder + "/store");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    configuration.PRESS_FORMAT = c.format;
    platform::deleteFile(root / "run.log");
    const std::string pressFile = folders.pressTransferFolder + "/" + c.file;
    const std::string name = platform::fileNameOf(pressFile);
    platform::deleteFile(pressFile);
    state = CycleState{};
    CommandCycle cycle = makeCycle();
    cycle.runPass(302);  // an empty press folder at start

    std::string whole;
    for (const std::string& piece : c.pieces) whole += piece;
    std::size_t written = 0;
    ASSERT_TRUE(platform::writeFile(pressFile, c.pieces[written++]));
    files.onFileInfo = [&](std::string_view path) {
      if (path.ends_with(name) && written < c.pieces.size()) {
        platform::appendFile(pressFile, c.pieces[written++]);
      }
    };
    files.heldLooks = c.heldLooks;
    std::vector<std::string> readTexts;
    recorder.onSave = [&] { readTexts.push_back(platform::readFile(pressFile).value_or("")); };
    for (int pass = 0; pass < 8; ++pass) {
      if (pass == c.synchronizeAtPass) drop(folders.commandFolder, "synchronize.xml");
      cycle.runPass(302);
      clock.advance(500ms);
    }
    files.onFileInfo = nullptr;
    recorder.onSave = nullptr;
    EXPECT_EQ(readTexts, std::vector<std::string>{whole});
    EXPECT_FALSE(platform::fileExists(folders.commandFolder + "/synchronize.xml"));
    const std::vector<std::string> lines = logTexts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "waiting for press file " + name + " to settle (2 s)"),
              1);
    recorder.takeCalls();
  }
}

// A file that gave no readback is read again only once the console changes it; one whose
// ink-key file could not be written waits for the writer's next attempt. Neither moves
// the marks that decide what the next change is.
TEST_F(CommandCycleTest, AFailedSaveLeavesTheTimeMarksAndTheFileIsReadAgainOnlyWhenItChanges) {
  for (const SaveOutcome outcome : {SaveOutcome::kNotRead, SaveOutcome::kNotWritten}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    const std::string pressFile = drop(folders.pressTransferFolder, "console.csv");
    setWriteTime(pressFile, kStart - 1h);
    state = CycleState{};
    CommandCycle cycle = makeCycle();
    cycle.runPass(302);

    setWriteTime(pressFile, kStart + 1min);
    recorder.nextSaves = {outcome};
    // The writer keeps what it could not write.
    recorder.onSave = [&] { recorder.inkKeysKept = outcome == SaveOutcome::kNotWritten; };
    recorder.keptWritesFailing = 1;
    cycle.runPass(302);
    EXPECT_THAT(recorder.takeCalls(), ElementsAre("save console.csv"));
    EXPECT_EQ(state.lastReadbackFileTime, kStart - 1h);
    EXPECT_FALSE(state.lastSendTime.has_value());

    // Unchanged: not read again.
    cycle.runPass(302);
    std::vector<std::string> calls = recorder.takeCalls();
    std::erase(calls, "inkkeys kept");
    EXPECT_THAT(calls, IsEmpty());

    recorder.onSave = nullptr;
    if (outcome == SaveOutcome::kNotWritten) {
      // Written on a later attempt: now the file is taken over.
      clock.advance(1min);
      cycle.runPass(302);
      EXPECT_THAT(recorder.takeCalls(), ElementsAre("inkkeys kept"));
      EXPECT_EQ(state.lastReadbackFileTime, kStart + 1min);
      EXPECT_TRUE(state.lastSendTime.has_value());
    }
    // Changed by the console: read as the readback it now is.
    setWriteTime(pressFile, kStart + 5min);
    cycle.runPass(302);
    EXPECT_THAT(recorder.takeCalls(), ElementsAre("save console.csv"));
    EXPECT_EQ(state.lastReadbackFileTime, kStart + 5min);
  }
}

// A readback whose ink-key file could not be written is written again as a job that
// could not be delivered is sent again: at once, then after one and after five minutes.
TEST_F(CommandCycleTest, AKeptReadbackIsWrittenAgainWithTheRetryPacing) {
  recorder.inkKeysKept = true;
  recorder.keptWritesFailing = 2;
  CommandCycle cycle = makeCycle();
  const std::pair<std::chrono::seconds, bool> steps[] = {
      {0s, true}, {0s, false}, {59s, false}, {1s, true}, {299s, false}, {1s, true}, {1h, false}};
  for (const auto& [after, attempted] : steps) {
    SCOPED_TRACE(after.count());
    clock.advance(after);
    cycle.runPass(302);
    std::vector<std::string> calls = recorder.takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "inkkeys kept"), attempted ? 1 : 0);
  }
  EXPECT_FALSE(recorder.inkKeysKept);
}

TEST_F(CommandCycleTest, SynchronizeWithoutNewPressFileIsAnsweredFromTheSentJobOnRidezaInstallations) {
  configuration.RIDEZA_INSTALLATION = true;
  drop(folders.commandFolder, "synchronize.xml");
  makeCycle().runPass(302);
  EXPECT_THAT(recorder.calls, ElementsAre("inkkeys inkkeys.xml"));
  EXPECT_FALSE(platform::fileExists(folders.commandFolder + "/synchronize.xml"));
  EXPECT_TRUE(platform::fileExists(root / "data/Log/" + std::string(kStamp) + "_synchronize.xml"));
}

TEST_F(CommandCycleTest, ScreenControlIsAskedInsteadOfReadingThePressFile) {
  configuration.PELLAM_CONTROL = true;
  configuration.COL_GRO_STATIC_NAME = true;
  configuration.ACC_STATIC_NAME = false;
  drop(folders.pressTransferFolder, "console.csv");
  drop(folders.commandFolder, "synchronize.xml");
  makeCycle().runPass(302);
  EXPECT_THAT(recorder.calls, ElementsAre("screen synchronize transfer"));
}

TEST_F(CommandCycleTest, CardScanIsRequestedOnceWhenTheScanCommandAppears) {
  configuration.PRESS_FORMAT = "TarnCard,TarnStrip, Diskora";
  drop(folders.scanFolder, "scan.xml");
  CommandCycle cycle = makeCycle();
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("stop request", "scan request"));
  EXPECT_FALSE(state.scanPending);
  cycle.runPass(302);  // the scan file waits for the keys; no second request
  EXPECT_THAT(recorder.takeCalls(), IsEmpty());
}

TEST_F(CommandCycleTest, DiskoraV2LeavesEveryFileAlone) {
  configuration.PRESS_FORMAT = "diskora V2";
  drop(folders.presetFolder, "job.xml");
  drop(folders.commandFolder, "synchronize.xml");
  drop(folders.scanFolder, "scan.xml");
  makeCycle().runPass(302);
  EXPECT_THAT(recorder.calls, IsEmpty());
  EXPECT_TRUE(platform::fileExists(folders.presetFolder + "/job.xml"));
  EXPECT_TRUE(platform::fileExists(folders.commandFolder + "/synchronize.xml"));
}

TEST_F(CommandCycleTest, MissingSenderIsLogged) {
  drop(folders.presetFolder, "job.xml");
  CommandCycle(context(), CycleCollaborators{}, files).runPass(302);
  EXPECT_THAT(logTexts(), ElementsAre("send job to press not available"));
}

}  // namespace
}  // namespace kestavo::cycle

namespace kestavo::cycle {
namespace {

// Every step that answers a synchronize command, with its handler present: the command
// is still in its folder while the work runs, and gone afterwards.
TEST_F(CommandCycleTest, SynchronizeIsRemovedOnlyOnceItsWorkIsDone) {
  struct Case {
    const char* format;
    std::function<void(CycleCollaborators&)> prepare;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"Hamada", [this](CycleCollaborators&) { drop(folders.pressTransferFolder, "console.csv"); },
       {"save console.csv [there]"}},
      {"Hamada",
       [this](CycleCollaborators&) {
         configuration.PELLAM_CONTROL = true;
         drop(folders.pressTransferFolder, "console.csv");
       },
       {"screen synchronize  [there]"}},
      {"GMI (*.xml)",
       [this](CycleCollaborators&) {
         platform::makeDirectory(folders.pressTransferFolder + "/store");
         drop(folders.pressTransferFolder + "/store", "console.xml");
       },
       {"save console.xml [there]"}},
      {"Komori (*.pq0)",
       [this](CycleCollaborators& links) {
         configuration.PATH_RECEIVECOMMANDPATH = "receive.exe";
         links.programStarter = &recorder;
       },
       {"open receive.exe [there]"}},
      {"Harris REC2(*.00Y)", [this](CycleCollaborators& links) { links.harrisReader = &recorder; },
       {"preview [there]", "read press data [there]", "inkkeys inkkeys.xml [there]"}},
      {"SerBoard Strip", [this](CycleCollaborators& links) { links.serialBoard = &recorder; },
       {"receive 4x16 [there]", "preview [there]", "convert [there]",
        "inkkeys inkkeys.xml [there]"}},
      {"TarnCard,TarnStrip, Diskora", [](CycleCollaborators&) {},
       {"stop request [there]", "data request 0 side -1 [there]"}},
      {"Hamada", [this](CycleCollaborators&) { configuration.RIDEZA_INSTALLATION = true; },
       {"inkkeys inkkeys.xml [there]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    configuration = config::Configuration();
    configuration.PRESS_FORMAT = c.format;
    platform::deleteFilesIn(folders.pressTransferFolder, platform::ClearingRoots{root.path()});
    CycleCollaborators links = recorder.collaborators();
    c.prepare(links);
    const std::string command = drop(folders.commandFolder, "synchronize.xml");
    recorder.watchedFile = command;
    CommandCycle(context(), links, files).runPass(302);
    EXPECT_EQ(recorder.takeCalls(), c.calls);
    EXPECT_FALSE(platform::fileExists(command));
  }
}

// Zeros in an ink-key file tell Solvane that the printer closed those units.
TEST_F(CommandCycleTest, ABoardReadbackWithMissingUnitsWritesNoInkKeysAndSaysWhichAreMissing) {
  configuration.PRESS_FORMAT = "SerBoard Strip";
  log.setStatusFile(folders.commandFolder + "/statusKestavo.xml");
  CycleCollaborators links = recorder.collaborators();
  links.serialBoard = &recorder;
  recorder.boardMissingUnits = {2, 3, 4};
  drop(folders.commandFolder, "synchronize.xml");
  CommandCycle(context(), links, files).runPass(302);
  EXPECT_EQ(recorder.takeCalls(), std::vector<std::string>{"receive 4x16"});
  EXPECT_THAT(logTexts(), ::testing::Contains("readback incomplete: units 2, 3, 4 missing"));
  const std::string status =
      platform::readFile(folders.commandFolder + "/statusKestavo.xml").value_or("");
  EXPECT_THAT(status, HasSubstr("Transfer=\"not transfered\""));
  EXPECT_THAT(status, HasSubstr("Error=\"readback incomplete: units 2, 3, 4 missing\""));
}

// A build without the piece that handles a command keeps the command's log copy and
// says so, once per command; what is missing without a command is said once.
TEST_F(CommandCycleTest, CommandWhoseHandlerIsMissingKeepsItsCopyAndSaysSo) {
  struct Case {
    const char* format;
    std::function<void(CycleCollaborators&)> prepare;
    std::vector<std::string> lines;
  };
  const std::string copy =
      logCopyPath(Command::kSynchronize, folders.appDataPath, clock.localTime());
  auto notHandled = [&copy](const std::string& missing) {
    return "synchronize.xml not handled: " + missing +
           " not available in this build, copy kept as " + copy;
  };
  const Case cases[] = {
      {"Komori (*.pq0)",
       [this](CycleCollaborators&) { configuration.PATH_RECEIVECOMMANDPATH = "receive.exe"; },
       {notHandled("program start")}},
      {"Harris REC2(*.00Y)", [](CycleCollaborators&) {},
       {"save from press after synch", notHandled("press data reader")}},
      {"SerBoard Strip", [](CycleCollaborators&) {},
       {"receive from serbord after synchronize", notHandled("serial board")}},
      {"Hamada",
       [this](CycleCollaborators& links) {
         configuration.PELLAM_CONTROL = true;
         links.screenControl = nullptr;
       },
       {"save from press after synch", notHandled("screen control")}},
      {"TarnCard,TarnStrip, Diskora", [](CycleCollaborators& links) { links.cardLink = nullptr; },
       {"send req data after synchronize", notHandled("card link")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    configuration = config::Configuration();
    configuration.PRESS_FORMAT = c.format;
    platform::deleteFile(root / "run.log");
    CycleCollaborators links = recorder.collaborators();
    c.prepare(links);
    const std::string command = drop(folders.commandFolder, "synchronize.xml");
    CommandCycle cycle(context(), links, files);
    cycle.runPass(302);
    cycle.runPass(302);
    EXPECT_EQ(logTexts(), c.lines);
    EXPECT_FALSE(platform::fileExists(command));
    EXPECT_EQ(platform::readFile(copy), "<command/>");
    platform::deleteFile(copy);
  }

  configuration.PRESS_FORMAT = "TarnCard,TarnStrip, Diskora";
  platform::deleteFile(root / "run.log");
  drop(folders.scanFolder, "scan.xml");
  CommandCycle cycle(context(), CycleCollaborators{}, files);
  for (int pass = 0; pass < 3; ++pass) cycle.runPass(302);
  EXPECT_THAT(logTexts(), ElementsAre("card link not available"));
}

// The answer from the sent job stands in only for a press that left no file at all.
TEST_F(CommandCycleTest, SynchronizeWaitsForAPressFileThatIsThereOnRidezaInstallations) {
  configuration.RIDEZA_INSTALLATION = true;
  const std::string pressFile = drop(folders.pressTransferFolder, "console.csv");
  setWriteTime(pressFile, kStart - 1h);
  const std::string command = drop(folders.commandFolder, "synchronize.xml");
  CommandCycle cycle = makeCycle();
  for (int pass = 0; pass < 2; ++pass) {
    cycle.runPass(302);
    EXPECT_THAT(recorder.takeCalls(), IsEmpty());
    EXPECT_TRUE(platform::fileExists(command));
  }
  setWriteTime(pressFile, kStart + 1min);
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("save console.csv"));
  EXPECT_FALSE(platform::fileExists(command));
}

}  // namespace
}  // namespace kestavo::cycle

namespace kestavo::cycle {
namespace {

class PerrettaRequests : public PerrettaScreenControl {
 public:
  void requestPerrettaSynchronize(std::string_view jobName) override {
    names.emplace_back(jobName);
  }
  std::vector<std::string> names;
};

// The console answers the trigger file; one that is there already is the console's
// to take, and is left as it is.
TEST_F(CommandCycleTest, EpgTriggerFileIsWrittenOnlyWhenMissing) {
  configuration.PRESS_FORMAT = "Epg(*.epg)";
  const std::string trigger = folders.pressTransferFolder + "/Trig_c";
  CommandCycle cycle = makeCycle();
  const std::string command = drop(folders.commandFolder, "synchronize.xml");
  cycle.runPass(302);
  EXPECT_EQ(platform::readFile(trigger), "transfer.epg");
  EXPECT_FALSE(platform::fileExists(command));

  platform::writeFile(trigger, "still the console's");
  drop(folders.commandFolder, "synchronize.xml");
  cycle.runPass(302);
  EXPECT_EQ(platform::readFile(trigger), "still the console's");
  EXPECT_FALSE(platform::fileExists(command));

  // A scan that appears asks as well.
  platform::deleteFile(trigger);
  drop(folders.scanFolder, "scan.xml");
  cycle.runPass(302);
  EXPECT_EQ(platform::readFile(trigger), "transfer.epg");
  EXPECT_THAT(recorder.takeCalls(), IsEmpty());
}

TEST_F(CommandCycleTest, GmiStoreFileIsDeletedOnceItIsSaved) {
  configuration.PRESS_FORMAT = "GMI (*.xml)";
  platform::makeDirectory(folders.pressTransferFolder + "/store");
  const std::string stored = drop(folders.pressTransferFolder + "/store", "console.xml");
  const std::string oldKeys = drop(folders.readbackFolder, "inkkeys.xml");
  recorder.watchedFile = stored;
  drop(folders.commandFolder, "synchronize.xml");
  makeCycle().runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("save console.xml [there]"));
  EXPECT_FALSE(platform::fileExists(stored));
  EXPECT_FALSE(platform::fileExists(oldKeys));
}

TEST_F(CommandCycleTest, ImerNewInkKeysAreSentAsAJobAndCopiedToTheLog) {
  configuration.PRESS_FORMAT = "Imer (*.ddf)";
  platform::makeDirectory(root / "topress");
  folders.toPressFolder = root / "topress";
  const std::string command = drop(folders.toPressFolder, "newinkkeys.xml");
  makeCycle().runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("send newinkkeys.xml front"));
  EXPECT_FALSE(platform::fileExists(command));
  EXPECT_EQ(platform::readFile(
                logCopyPath(Command::kNewInkKeys, folders.appDataPath, clock.localTime())),
            "<command/>");
}

TEST_F(CommandCycleTest, PerrettaScanThatAppearsAsksTheScreenControlProgramOnce) {
  configuration.PRESS_FORMAT = "Perretta(*.fs2200)";
  configuration.COL_GRO_STATIC_NAME = true;
  PerrettaRequests requests;
  CycleCollaborators links = recorder.collaborators();
  links.perrettaScreenControl = &requests;
  CommandCycle cycle(context(), links, files);
  const std::string scan = drop(folders.scanFolder, "scan.xml");
  cycle.runPass(302);
  cycle.runPass(302);
  EXPECT_THAT(requests.names, ElementsAre("transfer"));
  // It waits for the keys it asks for.
  EXPECT_TRUE(platform::fileExists(scan));
  // The request rewrites the press file it names: that change is not the console's.
  EXPECT_TRUE(state.ignoreNextChange);
}

// Solvane's folders may hold thousands of files that are no command: a pass never looks
// closer at them, so that an idle pass costs the same with three files or fifty thousand.
TEST_F(CommandCycleTest, AnIdlePassLooksAtNoFileThatIsNoCommand) {
  for (const char* folder : {"preset", "commands", "scan"}) {
    for (int i = 0; i < 200; ++i) {
      const std::string name = std::string(folder) + "/left" + std::to_string(i) + ".xml";
      ASSERT_TRUE(platform::writeFile(root / name, "x"));
    }
  }
  CommandCycle cycle = makeCycle();
  cycle.runPass(302);
  files.described = 0;

  cycle.runPass(302);
  EXPECT_EQ(files.described, 0u);
  EXPECT_THAT(recorder.takeCalls(), IsEmpty());

  // A command among them is still found.
  drop(folders.presetFolder, "job.xml");
  cycle.runPass(302);
  EXPECT_THAT(recorder.takeCalls(), ElementsAre("send job.xml front"));
}

}  // namespace
}  // namespace kestavo::cycle
