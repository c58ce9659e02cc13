#include "cycle/diskora_cycle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "cycle/send_save_test_support.h"

namespace kestavo::cycle {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The error_code overload turns a missing folder into an empty list instead of an exception;
// sorting keeps the order stable.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Stands in for the emulator program: a load remembers what the send folder held, a
// save puts the console's file into "rcv". Each run ends with the next code given.
class EmulatorStandIn : public platform::ProgramRunner {
 public:
  explicit EmulatorStandIn(std::string appData) : appData_(std::move(appData)) {}
  platform::ProgramRun run(const platform::ProgramStart& start) override {
    // Only the first argument is examined: one containing "action=1" is a load, and every other
    // run is a save.
    const std::string& parameters = start.arguments.at(0);
    const bool load = parameters.find("action=1") != std::string::npos;
    runs.push_back(load ? "load" : "save");
    if (load) {
      for (const std::string& name : namesIn(appData_ + "/send")) {
        loaded.push_back(readText(appData_ + "/send/" + name));
        loadedNames.push_back(name);
      }
    } else if (!consoleFile.empty()) {
      fs::create_directories(appData_ + "/rcv");
      std::ofstream(appData_ + "/rcv/" + consoleFileName, std::ios::binary) << consoleFile;
    }
    int code = 0;
    // Codes are used front first, one per run; once none are left, each run exits with 0.
    if (!codes.empty()) {
      code = codes.front();
      codes.erase(codes.begin());
    }
    return {platform::ProgramRun::Ended::kExited, code, 0};
  }

  std::vector<int> codes;
  std::vector<std::string> runs, loaded, loadedNames;
  std::string consoleFile, consoleFileName = "console.col";

 private:
  std::string appData_;
};

class SavedFiles : public PressSaving {
 public:
  // Keeps every press file it is handed and always reports it as published.
  SaveOutcome saveFromPress(const std::string& pressFile) override {
    saved.push_back(pressFile);
    return SaveOutcome::kPublished;
  }
  std::vector<std::string> saved;
};

class DiskoraCycleTest : public testing::SendSaveFixture {
 protected:
  DiskoraCycleTest() {
    configuration.PRESS_FORMAT = "Diskora v2";
    configuration.DISKORA_FILE_TYPE = "COL";
    // With no settle time, a command is taken in the first pass that lists it.
    configuration.JOB_SETTLE_MS = 0;
    folders.toPressFolder = temp / "topress";
    fs::create_directories(folders.toPressFolder);
    // Folder clearing is allowed under the test's temporary folder.
    roots.add(temp.path());
    state.pressUnits = 2;
  }

  // The context is built on first use. Configuration is held by reference but transferEnabled is
  // copied, so it must be set before the first call.
  DiskoraCycle& cycle() {
    if (!cycle_) {
      cycle_ = std::make_unique<DiskoraCycle>(DiskoraCycleContext{
          .configuration = configuration,
          .pressPaths = pressPaths,
          .jobState = state,
          .sendJob = sendJob,
          .reader = reader,
          .state = cycleState,
          .folders = folders,
          .currentJobPath = currentJobPath(),
          .log = log,
          .clock = clock,
          .emulator = link,
          .saver = &saver,
          .transferEnabled = transferEnabled,
          .clearingRoots = roots,
          .transfers = &history});
    }
    return *cycle_;
  }
  // The name must be longer than the suffix, so a file named just "_job.xml" would not count;
  // finding none gives an empty string.
  std::string logCopyEndingIn(const std::string& suffix) {
    for (const std::string& name : namesIn(folders.appDataPath + "/Log")) {
      if (name.size() > suffix.size() && name.ends_with(suffix)) return name;
    }
    return {};
  }

  platform::ClearingRoots roots;
  bool transferEnabled = true;
  // Declared before link, which is given it, because members are built in declaration order.
  EmulatorStandIn emulator{temp / "appdata"};
  links::DiskoraLink link{{log, temp / "appdata", std::chrono::minutes(1), emulator}};
  SavedFiles saver;
  log::TransferHistory history{temp / "appdata/recent-transfers.txt", log, clock};
  std::unique_ptr<DiskoraCycle> cycle_;
};

// One pass removes both the stray other.tmp from the preset folder and the stale send file, so the
// emulator loads exactly one console file.
TEST_F(DiskoraCycleTest, AJobBecomesTheConsoleFileOfTheFileTypeAndIsLoaded) {
  platform::writeFile(folders.presetFolder + "/job.xml", testing::jobDocument(2));
  platform::writeFile(folders.presetFolder + "/other.tmp", "x");
  fs::create_directories(temp / "appdata/send");
  platform::writeFile(temp / "appdata/send/stale.COL", "old");
  cycle().runPass();

  ASSERT_EQ(emulator.runs, std::vector<std::string>{"load"});
  ASSERT_EQ(emulator.loadedNames.size(), 1u);
  EXPECT_TRUE(emulator.loadedNames[0].ends_with(".COL")) << emulator.loadedNames[0];
  EXPECT_NE(emulator.loaded[0].find("FW1"), std::string::npos);
  EXPECT_TRUE(namesIn(folders.presetFolder).empty());
  EXPECT_FALSE(logCopyEndingIn("_job.xml").empty());
  EXPECT_TRUE(cycleState.jobInProgress);
  EXPECT_TRUE(logHas("Writting Diskora return code:0"));
  EXPECT_NE(readText(statusFile()).find("successful transfered"), std::string::npos);
}

TEST_F(DiskoraCycleTest, NewInkKeysAndAJobInOnePassAreBothDeliveredNewInkKeysFirst) {
  platform::writeFile(folders.toPressFolder + "/newinkkeys.xml",
                      testing::jobDocument(2, "New keys"));
  platform::writeFile(folders.presetFolder + "/job.xml", testing::jobDocument(2, "The job"));
  cycle().runPass();
  // Two loads in one pass, in runPass's order: the to-press folder first, the preset folder
  // second.
  ASSERT_EQ(emulator.runs, (std::vector<std::string>{"load", "load"}));
  EXPECT_NE(emulator.loaded[0].find("New keys"), std::string::npos) << emulator.loaded[0];
  EXPECT_NE(emulator.loaded[1].find("The job"), std::string::npos) << emulator.loaded[1];
  EXPECT_FALSE(logCopyEndingIn("_newinkkeys.xml").empty());
  EXPECT_FALSE(fs::exists(folders.toPressFolder + "/newinkkeys.xml"));
}

TEST_F(DiskoraCycleTest, AFailedLoadIsInTheStatusWithTheCodesText) {
  // The test pairs -8 with the status text it expects, which the status file stores with the
  // apostrophe escaped.
  emulator.codes = {-8};
  platform::writeFile(folders.presetFolder + "/job.xml", testing::jobDocument(2));
  cycle().runPass();
  const std::string status = readText(statusFile());
  EXPECT_NE(status.find("not transfered"), std::string::npos) << status;
  EXPECT_NE(status.find("can&apos;t connect to TCP/IP socket"), std::string::npos) << status;
  EXPECT_TRUE(logHas("Writting Diskora return code:-8"));
}

// The job leaves its folder only once the emulator has taken it: a load that fails keeps
// it (one log copy), and it is loaded on a later pass with the retry pacing of every
// other link: the next pass after the first failure, a minute after the second.
TEST_F(DiskoraCycleTest, AJobTheEmulatorDidNotTakeStaysAndIsLoadedOnALaterPass) {
  struct Case {
    const char* name;
    std::string folder;
    std::string command;
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {"job.xml, no connection to the emulator", folders.presetFolder, "job.xml", -8,
       "can't connect to TCP/IP socket"},
      {"job.xml, transmission broken off", folders.presetFolder, "job.xml", -9,
       "error during emulator data transmission"},
      {"newinkkeys.xml, no connection to the emulator", folders.toPressFolder, "newinkkeys.xml",
       -8, "can't connect to TCP/IP socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh cycle, so failure counts and pauses do not carry over; the log
    // folder is remade so its copies can be counted per case.
    cycle_.reset();
    emulator.runs.clear();
    emulator.loaded.clear();
    fs::remove_all(folders.appDataPath + "/Log");
    fs::create_directories(folders.appDataPath + "/Log");
    const std::string job = c.folder + "/" + c.command;
    platform::writeFile(job, testing::jobDocument(2, "Kept job"));

    // Fail, fail, succeed: the first failure allows a retry on the very next pass, and the second
    // sets a minute's pause.
    emulator.codes = {c.code, c.code, 0};
    cycle().runPass();
    EXPECT_TRUE(fs::exists(job));
    EXPECT_TRUE(logHas("Writting Diskora return code:" + std::to_string(c.code)));
    EXPECT_TRUE(logHas("job kept, not transfered:" + c.folder + "\\" + c.command));
    const std::string status = readText(statusFile());
    EXPECT_NE(status.find("not transfered"), std::string::npos) << status;

    cycle().runPass();  // the next pass tries again, and fails again
    ASSERT_EQ(emulator.runs.size(), 2u);
    EXPECT_TRUE(fs::exists(job));
    cycle().runPass();  // then the pause of a minute
    clock.advance(std::chrono::seconds(59));
    cycle().runPass();
    // At 59 s the pause has not run out, so neither the third pass nor this one made a run.
    EXPECT_EQ(emulator.runs.size(), 2u);
    clock.advance(std::chrono::seconds(1));
    cycle().runPass();
    ASSERT_EQ(emulator.runs.size(), 3u);
    EXPECT_NE(emulator.loaded.back().find("Kept job"), std::string::npos);
    EXPECT_FALSE(fs::exists(job));
    EXPECT_NE(readText(statusFile()).find("successful transfered"), std::string::npos);
    // The repeat attempts made no second log copy, since only a first attempt copies.
    EXPECT_EQ(namesIn(folders.appDataPath + "/Log").size(), 1u) << "one log copy per job";
    const std::vector<log::TransferEvent> events = history.events();
    ASSERT_GE(events.size(), 2u);
    // The repeated failure is not recorded, so the event before the success is the first failure,
    // with its reason.
    EXPECT_EQ(events[events.size() - 2].reason, c.reason);
    EXPECT_EQ(events.back().result, log::kTransferred);
  }
}

// A new start finds the job that the emulator did not take, and loads it.
TEST_F(DiskoraCycleTest, AJobKeptByAFailedLoadIsLoadedAfterARestart) {
  // The new cycle starts with no pause of its own, so the kept job is loaded in its first pass.
  emulator.codes = {-8};
  platform::writeFile(folders.presetFolder + "/job.xml", testing::jobDocument(2, "Kept job"));
  cycle().runPass();
  ASSERT_TRUE(fs::exists(folders.presetFolder + "/job.xml"));
  cycle_.reset();  // the program ends and starts again
  cycle().runPass();
  EXPECT_EQ(emulator.runs, (std::vector<std::string>{"load", "load"}));
  EXPECT_FALSE(fs::exists(folders.presetFolder + "/job.xml"));
}

TEST_F(DiskoraCycleTest, EachLoadIsRecordedForTheOperatorWithWhyItFailed) {
  platform::writeFile(folders.presetFolder + "/job.xml", testing::jobDocument(2, "Loaded"));
  cycle().runPass();
  emulator.codes = {-8};
  platform::writeFile(folders.presetFolder + "/job.xml", testing::jobDocument(2, "Refused"));
  cycle().runPass();

  // Both loads give events: the success carries route and side, and the failure carries the status
  // file's "Error" text as its reason.
  const std::vector<log::TransferEvent> events = history.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].result, log::kTransferred);
  EXPECT_EQ(events[0].route, "Diskora v2, floppy emulator (COL)");
  EXPECT_EQ(events[0].side, "front");
  EXPECT_EQ(events[1].result, log::kNotTransferred);
  EXPECT_EQ(events[1].reason, "can't connect to TCP/IP socket");
  // The page draws the job that was loaded, not the one the emulator refused.
  EXPECT_EQ(cycleState.lastDeliveredJob.name, events[0].jobName);
  EXPECT_NE(events[0].jobName, events[1].jobName);
}

TEST_F(DiskoraCycleTest, AFileTypeWithoutAWriterLoadsNothing) {
  // "PRE" has no writer, so no console file is written and the emulator never runs, while the
  // status says not transferred.
  configuration.DISKORA_FILE_TYPE = "PRE";
  platform::writeFile(folders.presetFolder + "/job.xml", testing::jobDocument(2));
  cycle().runPass();
  EXPECT_TRUE(emulator.runs.empty());
  EXPECT_NE(readText(statusFile()).find("not transfered"), std::string::npos);
}

// The console file is still written to send, but kTransferDisabled records no transfer event.
TEST_F(DiskoraCycleTest, WithTransferDisabledTheFileIsWrittenButNotLoaded) {
  transferEnabled = false;
  platform::writeFile(folders.presetFolder + "/job.xml", testing::jobDocument(2));
  cycle().runPass();
  EXPECT_TRUE(emulator.runs.empty());
  EXPECT_EQ(namesIn(temp / "appdata/send").size(), 1u);
  EXPECT_TRUE(history.events().empty());
}

TEST_F(DiskoraCycleTest, SynchronizeSavesTheFloppyAndReadsTheNewestFileOfTheType) {
  emulator.consoleFile = "console values";
  emulator.consoleFileName = "console.col";  // the type is matched ignoring case
  platform::writeFile(folders.commandFolder + "/synchronize.xml", "<sync/>");
  cycle().runPass();
  // Only a save runs, and the readback is found in the same pass, so the file reaches the saver at
  // once.
  EXPECT_EQ(emulator.runs, std::vector<std::string>{"save"});
  EXPECT_FALSE(fs::exists(folders.commandFolder + "/synchronize.xml"));
  EXPECT_FALSE(logCopyEndingIn("_synchronize.xml").empty());
  EXPECT_TRUE(logHas("Scan receive command to diskora2 after synchronize"));
  EXPECT_TRUE(logHas("Reading Diskora return code:0"));
  EXPECT_TRUE(logHas("save from press"));
  ASSERT_EQ(saver.saved.size(), 1u);
  EXPECT_TRUE(saver.saved[0].ends_with("console.col")) << saver.saved[0];
}

TEST_F(DiskoraCycleTest, AnExpectedReadbackIsLookedForOncePerPassSixTimesThenGivenUp) {
  platform::writeFile(folders.commandFolder + "/synchronize.xml", "<sync/>");
  // Eight passes: the synchronize pass and the five after it each log a miss, six in all, and the
  // last two passes have no look left.
  for (int pass = 0; pass < 8; ++pass) cycle().runPass();
  const std::string line = "no press file in" + folders.appDataPath + "\\rcv\\*.COL";
  const std::vector<std::string> lines = logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 6);
  EXPECT_TRUE(saver.saved.empty());
  // Given up: a file that comes now is no answer to that command.
  fs::create_directories(temp / "appdata/rcv");
  platform::writeFile(temp / "appdata/rcv/late.col", "late");
  cycle().runPass();
  EXPECT_TRUE(saver.saved.empty());
}

// The passes that find nothing save nothing, and the readback stays expected: a file
// that is there by a later look is read back.
TEST_F(DiskoraCycleTest, AReadbackThatIsNotThereAtTheFirstLookIsReadOnALaterPass) {
  platform::writeFile(folders.commandFolder + "/synchronize.xml", "<sync/>");
  // Two passes use two of the six looks and find nothing.
  cycle().runPass();
  cycle().runPass();
  EXPECT_TRUE(saver.saved.empty());
  fs::create_directories(temp / "appdata/rcv");
  platform::writeFile(temp / "appdata/rcv/console.col", "console values");
  // The third look finds the file and sets the remaining looks to zero.
  cycle().runPass();
  ASSERT_EQ(saver.saved.size(), 1u);
  EXPECT_TRUE(saver.saved[0].ends_with("console.col")) << saver.saved[0];
  // One command, one readback.
  for (int pass = 0; pass < 6; ++pass) cycle().runPass();
  EXPECT_EQ(saver.saved.size(), 1u);
}

// A save that brings nothing new must not hand Solvane the previous readback again.
TEST_F(DiskoraCycleTest, WhatAnEarlierSaveLeftInTheReceiveFolderIsNotReadBackAgain) {
  emulator.consoleFile = "console values";
  platform::writeFile(folders.commandFolder + "/synchronize.xml", "<sync/>");
  // The first synchronize leaves console.col in rcv after its readback.
  cycle().runPass();
  ASSERT_EQ(saver.saved.size(), 1u);

  emulator.consoleFile.clear();  // the emulated floppy holds nothing this time
  platform::writeFile(folders.commandFolder + "/synchronize.xml", "<sync/>");
  // The second synchronize empties rcv before saving, so the old console.col is gone and six empty
  // looks save nothing.
  for (int pass = 0; pass < DiskoraCycle::kReceiveLooks; ++pass) cycle().runPass();
  EXPECT_EQ(emulator.runs, (std::vector<std::string>{"save", "save"}));
  EXPECT_EQ(saver.saved.size(), 1u);
  EXPECT_TRUE(namesIn(temp / "appdata/rcv").empty());
}

TEST_F(DiskoraCycleTest, AFailedSaveExpectsNoReadback) {
  // The save exits with -11 but still writes a file to rcv; the failed save sets no looks, so that
  // file is never read back.
  emulator.codes = {-11};
  emulator.consoleFile = "left from before";
  platform::writeFile(folders.commandFolder + "/synchronize.xml", "<sync/>");
  cycle().runPass();
  EXPECT_TRUE(saver.saved.empty());
  const std::string status = readText(statusFile());
  EXPECT_NE(status.find("error in extracting data to PC (saving)"), std::string::npos);
}

}  // namespace
}  // namespace kestavo::cycle
