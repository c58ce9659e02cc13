// Our floppy-emulator program on its own, as Kestavo and a commissioning engineer start
// it: in its folder, with its settings and script there and one parameter text.
#include <filesystem>

#include <gtest/gtest.h>

#include "installation.h"
#include "platform/child_process_for_tests.h"
#include "platform/http_server_for_tests.h"
#include "platform/program_run.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;

class DiskoraTool : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder. The script points entry 1 at folder/send and entries
  // 2 and 3 at folder/rcv, and the tests below see action=1 fill the floppy from send and action=2
  // copy the floppy into rcv.
  void SetUp() override {
    fs::create_directories(folder / "send");
    writeSettings("");
    Installation::writeText(folder / "diskora.txt",
                            "[floppy]=1,LOADDIR," + folder / "send" + ";\r\n"
                            "[floppy]=2,SAVEDIR_OW," + folder / "rcv" + ";\r\n"
                            "[floppy]=3,SAVEDIR_ADD," + folder / "rcv" + ";\r\n");
  }
  // Rewrites diskora.ini whole, so each call drops the extra entries of an earlier one. `extra`
  // goes after the script and floppy entries in the same "[key]=value;" form, e.g.
  // "[test-fail-with]=-9;".
  void writeSettings(const std::string& extra) {
    Installation::writeText(folder / "diskora.ini",
                            "[current-script]=" + folder / "diskora.txt" +
                                ";\r\n[emulated-floppy]=floppy;\r\n" + extra);
  }
  // The working folder is the temporary folder, where the program finds its diskora.ini. The
  // 60-second limit keeps a hung run from blocking the suite.
  platform::ProgramRun run(const std::vector<std::string>& arguments) {
    return platform::realProgramRunner().run({.program = platform::testing::executableName(std::string(KESTAVO_BINARY_DIR) + "/diskora"),
                                              .workingFolder = folder.path(),
                                              .arguments = arguments,
                                              .limit = std::chrono::seconds(60)});
  }
  // The code is returned even when the run did not end by exiting; the expectation above then
  // fails and names the way it ended.
  int exitCode(const std::vector<std::string>& arguments) {
    const platform::ProgramRun ran = run(arguments);
    EXPECT_EQ(ran.ended, platform::ProgramRun::Ended::kExited);
    return ran.exitCode;
  }

  platform::TempFolderForTests folder;
};

TEST_F(DiskoraTool, LoadsTheSendFolderIntoTheFloppyAndSavesItBack) {
  Installation::writeText(folder / "send/job.COL", "console file");
  Installation::writeText(folder / "floppy/old.COL", "the floppy's old job");
  // The load empties the floppy first: the old job is gone and only the send folder's file is
  // there.
  EXPECT_EQ(exitCode({"name=Machinery; action=1; message=0;"}), 0);
  EXPECT_FALSE(fs::exists(folder / "floppy/old.COL"));
  EXPECT_EQ(Installation::readText(folder / "floppy/job.COL"), "console file");

  // Stands in for the console changing its file, so the save can be told apart from the load's
  // copy.
  Installation::writeText(folder / "floppy/job.COL", "the console's values");
  EXPECT_EQ(exitCode({"name=Machinery; action=2; message=0;"}), 0);
  EXPECT_EQ(Installation::readText(folder / "rcv/job.COL"), "the console's values");
}

TEST_F(DiskoraTool, EndsWithTheDocumentedCodes) {
  // An unknown action and a missing parameter text both end with -1.
  EXPECT_EQ(exitCode({"name=Machinery; action=7;"}), -1);
  EXPECT_EQ(exitCode({}), -1);
  // Nothing to load.
  EXPECT_EQ(exitCode({"name=Machinery; action=1;"}), -10);

  // Replacing the script with one that has only a comment leaves no entries, and the save then
  // ends with -2.
  Installation::writeText(folder / "diskora.txt", "; a script without entries\r\n");
  EXPECT_EQ(exitCode({"name=Machinery; action=2;"}), -2);
}

// check=1 makes the program try the emulator's address first; a refused connection ends the run
// with -8 before anything is loaded.
TEST_F(DiskoraTool, AnUnreachableEmulatorGivesMinus8WhenChecked) {
  // A port that is bound but not listening: connections to it are refused.
  const platform::testing::RefusingPort refusing;
  const int port = refusing.port();

  Installation::writeText(folder / "send/job.COL", "console file");
  writeSettings("[ip-emulator]=127.0.0.1;[emulator-port]=" + std::to_string(port) + ";");
  EXPECT_EQ(exitCode({"name=Machinery; action=1; check=1;"}), -8);
  EXPECT_FALSE(fs::exists(folder / "floppy/job.COL"));
}

// The command-line flag and the [test-fail-with] settings entry each force the chosen exit code.
TEST_F(DiskoraTool, TestFlagsFailWithAChosenCodeOrNeverEnd) {
  EXPECT_EQ(exitCode({"--fail-with=5", "name=Machinery; action=1;"}), 5);
  writeSettings("[test-fail-with]=-9;");
  EXPECT_EQ(exitCode({"name=Machinery; action=2;"}), -9);

  // The 200 ms limit is what ends the --never-end run, so the runner reports a timeout instead of
  // an exit.
  const platform::ProgramRun endless = platform::realProgramRunner().run(
      {.program = platform::testing::executableName(std::string(KESTAVO_BINARY_DIR) + "/diskora"),
       .workingFolder = folder.path(),
       .arguments = {"--never-end", "name=Machinery; action=1;"},
       .limit = std::chrono::milliseconds(200)});
  EXPECT_EQ(endless.ended, platform::ProgramRun::Ended::kTimedOut);
}

}  // namespace
}  // namespace kestavo::tests
