#include "links/diskora_link.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::links {
namespace {

// Stands in for the emulator program: answers with a chosen ending and remembers how it
// was started.
class ScriptedRunner : public platform::ProgramRunner {
 public:
  // Records the start before answering, so a test can check the program, folder, arguments and
  // limit afterwards.
  platform::ProgramRun run(const platform::ProgramStart& start) override {
    started.push_back(start);
    return answer;
  }
  static platform::ProgramRun exited(int code) {
    return {platform::ProgramRun::Ended::kExited, code, 0};
  }
  // Defaults to a clean exit with code 0, so a test that sets no answer sees a successful run.
  platform::ProgramRun answer = exited(0);
  std::vector<platform::ProgramStart> started;
};

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DiskoraLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_.setEnabled(true);
    log_.setLogFile(folder_ / "kestavo.log");
    log_.setStatusFile(folder_ / "statusKestavo.xml");
  }
  std::string logText() { return readText(folder_ / "kestavo.log"); }
  std::string status(const std::string& key) {
    for (const auto& [name, value] : log_.statusEntries()) {
      if (name == key) return value;
    }
    return "<none>";
  }

  platform::TempFolderForTests folder_;
  platform::ManualClock clock_;
  log::ActivityLog log_{clock_};
  ScriptedRunner runner_;
  // Built with a 7-minute limit, which both the start test and the time-out message check.
  DiskoraLink link_{{log_, folder_.path(), std::chrono::minutes(7), runner_}};
};

TEST(DiskoraCodeText, NamesTheDocumentedCodesAndNothingElse) {
  EXPECT_EQ(diskoraCodeText(-1), "bad commandline");
  EXPECT_EQ(diskoraCodeText(-8), "can't connect to TCP/IP socket");
  EXPECT_EQ(diskoraCodeText(-11), "error in extracting data to PC (saving)");
  for (int code : {0, 5, -12, 1, 255}) EXPECT_EQ(diskoraCodeText(code), "") << code;
}

TEST_F(DiskoraLinkTest, StartsTheProgramInItsFolderWithTheParametersAsOneArgument) {
  link_.load();
  link_.save();
  ASSERT_EQ(runner_.started.size(), 2u);
  EXPECT_EQ(runner_.started[0].program, folder_.path() + "\\Diskora\\Diskora.exe");
  EXPECT_EQ(runner_.started[0].workingFolder, folder_.path() + "\\Diskora");
  EXPECT_EQ(runner_.started[0].limit, std::chrono::minutes(7));
  using Arguments = std::vector<std::string>;
  EXPECT_EQ(runner_.started[0].arguments, Arguments{"name=Machinery; action=1; message=0;"});
  EXPECT_EQ(runner_.started[1].arguments, Arguments{"name=Machinery; action=2; message=0;"});
}

TEST_F(DiskoraLinkTest, ExitCodesBecomeLogLinesAndStatusTexts) {
  struct Case {
    int code;
    bool loaded;
    std::string transfer, error;
  };
  // The successful case runs last, after failures have set an Error entry, so it also checks that
  // a successful load leaves no Error entry. Code 5 has no documented text, so its Error is empty.
  for (const Case& c : {Case{-8, false, "not transfered", "can't connect to TCP/IP socket"},
                        Case{5, false, "not transfered", ""},
                        Case{0, true, "successful transfered", "<none>"}}) {
    runner_.answer = ScriptedRunner::exited(c.code);
    EXPECT_EQ(link_.load(), c.loaded) << c.code;
    EXPECT_EQ(status("Transfer"), c.transfer) << c.code;
    EXPECT_EQ(status("Error"), c.error) << c.code;
    EXPECT_NE(logText().find("Writting Diskora return code:" + std::to_string(c.code) + "\r\n"),
              std::string::npos);
  }
}

// A successful save sets no status, so the "connected" set beforehand must survive it, while a
// failed one overwrites it.
TEST_F(DiskoraLinkTest, AFailedSaveSetsTheStatusAndASuccessfulOneLeavesIt) {
  log_.setStatus("connected");
  runner_.answer = ScriptedRunner::exited(0);
  EXPECT_TRUE(link_.save());
  EXPECT_EQ(status("Transfer"), "connected");
  runner_.answer = ScriptedRunner::exited(-9);
  EXPECT_FALSE(link_.save());
  EXPECT_EQ(status("Transfer"), "not transfered");
  EXPECT_EQ(status("Error"), "error during emulator data transmission");
  EXPECT_NE(logText().find("Reading Diskora return code:0\r\n"), std::string::npos);
  EXPECT_NE(logText().find("Reading Diskora return code:-9\r\n"), std::string::npos);
}

TEST_F(DiskoraLinkTest, AProgramThatDoesNotStartLeavesTheStatusAsItWas) {
  log_.setStatus("successful transfered");
  // ENOENT is 2 here, the number that the expected log line "Diskora not started:2 " carries.
  runner_.answer = {platform::ProgramRun::Ended::kNotStarted, 0, ENOENT};
  EXPECT_FALSE(link_.load());
  EXPECT_EQ(status("Transfer"), "successful transfered");
  EXPECT_NE(logText().find("Diskora not started:2 " + link_.programPath()), std::string::npos);
  // No return-code line may be logged when nothing ran.
  EXPECT_EQ(logText().find("Diskora return code"), std::string::npos);
}

TEST_F(DiskoraLinkTest, AProgramEndedAtTheLimitCountsAsFailed) {
  runner_.answer = {platform::ProgramRun::Ended::kTimedOut, 0, 0};
  EXPECT_FALSE(link_.save());
  EXPECT_EQ(status("Transfer"), "not transfered");
  EXPECT_EQ(status("Error"), "Diskora did not end within 7 minutes and was stopped");
  EXPECT_NE(logText().find("Diskora did not end within 7 minutes and was stopped:"),
            std::string::npos);
}

TEST_F(DiskoraLinkTest, RunsTheRealProgramFileFoundWithoutItsExeSuffix) {
  std::filesystem::create_directories(folder_ / "Diskora");
  const std::string program = folder_ / "Diskora/Diskora";
  // The file is named without ".exe", and the test expects the run to find it. The script stores
  // its first argument in the working folder and exits with 248.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$1\" > seen.txt\nexit 248\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  DiskoraLink real({log_, folder_.path(), std::chrono::minutes(1)});
  // 248 comes back as -8 (248 − 256), the code for a failed TCP/IP connect. seen.txt in the
  // "Diskora" folder shows both the working folder and the single argument.
  EXPECT_EQ(real.runDiskora("name=Machinery; action=2;"), -8);
  EXPECT_EQ(readText(folder_ / "Diskora/seen.txt"), "name=Machinery; action=2;");
}

}  // namespace
}  // namespace kestavo::links
