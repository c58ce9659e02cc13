// The Win32 program starts, run against our test child program (Windows runs no shell
// scripts): exit codes, arguments through the Windows quoting, the working folder, the
// environment, the time limit, and ending the screen-control program by its path.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "platform/program_run.h"
#include "platform/program_start.h"

namespace kestavo::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fresh folder under the system's temporary folder, removed at the end.
class Folder {
 public:
  Folder() {
    path_ = fs::temp_directory_path() /
            ("kestavo-run-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count_));
    fs::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::string path() const { return path_.string(); }

 private:
  static inline int count_ = 0;
  fs::path path_;
};

std::string childProgram() { return std::string(KESTAVO_BINARY_DIR) + "/tools/platform-test-child.exe"; }

// The child program copied under `name` into `folder`.
std::string childAs(const Folder& folder, const std::string& name) {
  const std::string path = folder / name;
  fs::create_directories(fs::path(path).parent_path());
  fs::copy_file(childProgram(), path, fs::copy_options::overwrite_existing);
  return path;
}

ProgramStart startOf(std::string program, std::vector<std::string> arguments,
                     std::string folder = {}, std::chrono::milliseconds limit = 1min) {
  return {std::move(program), std::move(folder), std::move(arguments), limit};
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ProgramRunnerWin32, ReportsTheExitCodeAsASigned32BitNumber) {
  for (const int code : {0, 5, -8, 255, 256, -1, 2147483647, -2147483647 - 1}) {
    const ProgramRun run = realProgramRunner().run(startOf(childProgram(), {"exit", std::to_string(code)}));
    EXPECT_EQ(run.ended, ProgramRun::Ended::kExited) << code;
    EXPECT_EQ(run.exitCode, code);
  }
}

TEST(ProgramRunnerWin32, HandsEachArgumentOverAsItStandsWithoutCmd) {
  Folder folder;
  const std::string marker = folder / "pwned";
  const std::vector<std::string> arguments = {
      "plain", "two words", "", "\"quoted\"", "back\\slash\\", "tail\\\\\"x", "%PATH%",
      "a & echo x > " + marker, "x^y|z<w>v", "name=Machinery; action=1", "Grüße"};
  const std::string printed = folder / "args.txt";
  std::vector<std::string> all{"args", printed};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const ProgramRun run = realProgramRunner().run(startOf(childProgram(), all));
  ASSERT_EQ(run.ended, ProgramRun::Ended::kExited);
  ASSERT_EQ(run.exitCode, 0);
  std::string expected;
  for (const std::string& argument : arguments) expected += argument + "|";
  EXPECT_EQ(readText(printed), expected);
  EXPECT_FALSE(fs::exists(marker));
}

TEST(ProgramRunnerWin32, RunsInTheGivenFolderAndForwardSlashesWork) {
  Folder folder;
  fs::create_directory(folder / "Work");
  std::string program = childAs(folder, "Tool.exe");
  for (char& c : program) {
    if (c == '\\') c = '/';
  }
  const ProgramRun run = realProgramRunner().run(startOf(program, {"cwd", "where.txt"}, folder / "Work"));
  ASSERT_EQ(run.ended, ProgramRun::Ended::kExited);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(fs::equivalent(readText(folder / "Work/where.txt"), folder / "Work"), true);
}

// As on Linux, where programs have no suffix: "<folder>/Tool" finds "Tool.exe".
TEST(ProgramRunnerWin32, FindsANameWithoutExeAsTheExeFile) {
  Folder folder;
  childAs(folder, "Tool.exe");
  EXPECT_EQ(programCandidates(folder / "Tool"),
            (std::vector<std::string>{folder / "Tool", folder / "Tool.exe"}));
  EXPECT_EQ(programCandidates("C:\\Tools\\Diskora.EXE"),
            (std::vector<std::string>{"C:\\Tools\\Diskora.EXE"}));
  const ProgramRun run = realProgramRunner().run(startOf(folder / "Tool", {"exit", "7"}));
  EXPECT_EQ(run.ended, ProgramRun::Ended::kExited);
  EXPECT_EQ(run.exitCode, 7);
}

TEST(ProgramRunnerWin32, AMissingProgramIsNotStarted) {
  Folder folder;
  const ProgramRun run = realProgramRunner().run(startOf(folder / "Missing.exe", {}));
  EXPECT_EQ(run.ended, ProgramRun::Ended::kNotStarted);
  EXPECT_EQ(run.startError, ENOENT);
  EXPECT_FALSE(startProgram(folder / "Missing.exe"));
}

TEST(ProgramRunnerWin32, EndsAProgramThatRunsPastItsLimit) {
  Folder folder;
  const std::string late = folder / "late.txt";
  const ProgramRun run = realProgramRunner().run(startOf(childProgram(), {"sleep", "3000", late}, {}, 100ms));
  EXPECT_EQ(run.ended, ProgramRun::Ended::kTimedOut);
  // Had it not been ended it would write the file after its 3 s.
  std::this_thread::sleep_for(4s);
  EXPECT_FALSE(fs::exists(late));
}

TEST(StartedProgramsWin32, GetTheEnvironmentWithoutThisProgramsSecrets) {
  struct Variable {
    const char* name;
    bool passes;
  };
  const Variable variables[] = {
      {"KESTAVO_FTP_PASSWORD", false},
      {"KESTAVO_JOBDB_PASSWORD", false},
      {"KESTAVO_PAGE_TOKEN", false},
      {"KESTAVO_DOCUMENTS_DIR", true},
      {"PRESS7_PASSWORD_HINT", true},
  };
  for (const Variable& variable : variables) {
    ASSERT_TRUE(SetEnvironmentVariableA(variable.name, "value-of-the-test"));
  }
  Folder folder;
  const std::string printed = folder / "environment";
  const ProgramRun run = realProgramRunner().run(startOf(childProgram(), {"env", printed}));
  ASSERT_EQ(run.ended, ProgramRun::Ended::kExited);
  const std::string environment = "\n" + readText(printed);
  EXPECT_NE(environment.find("\nPATH=", 0), std::string::npos);
  for (const Variable& variable : variables) {
    EXPECT_EQ(environment.find("\n" + std::string(variable.name) + "=") != std::string::npos,
              variable.passes)
        << variable.name;
  }
  for (const Variable& variable : variables) SetEnvironmentVariableA(variable.name, nullptr);
}

// Windows names a variable in any letter case: "Kestavo_Ftp_Password" is the FTP password
// Kestavo reads, so no started program sees it either.
TEST(StartedProgramsWin32, GetNoSecretWhateverTheLetterCaseOfItsName) {
  const std::pair<const char*, bool> variables[] = {
      {"Kestavo_Ftp_Password", false},
      {"kestavo_page_token", false},
      {"KESTAVO_JobDb_Secret", false},
      {"Kestavo_Documents_Hint", true},
  };
  for (const auto& [name, passes] : variables) {
    ASSERT_TRUE(SetEnvironmentVariableA(name, (std::string("value-of-") + name).c_str()));
  }
  // Started programs and programs run to their end get the same filtered block.
  Folder folder;
  const std::string printed = folder / "environment";
  const ProgramRun run = realProgramRunner().run(startOf(childProgram(), {"env", printed}));
  ASSERT_EQ(run.ended, ProgramRun::Ended::kExited);
  const std::string environment = readText(printed);
  EXPECT_NE(environment.find("PATH="), std::string::npos);
  for (const auto& [name, passes] : variables) {
    EXPECT_EQ(environment.find(std::string("value-of-") + name) != std::string::npos, passes)
        << name;
  }
  for (const auto& [name, passes] : variables) SetEnvironmentVariableA(name, nullptr);
}

// The screen-control program is ended by its path: a copy elsewhere under the same name
// keeps running, and the path's letter case does not matter.
TEST(TerminateProcessesRunningWin32, EndsOnlyTheProgramAtThatPath) {
  Folder folder;
  const std::string screen = childAs(folder, "A/ScreenControl.exe");
  const std::string other = childAs(folder, "B/ScreenControl.exe");
  ASSERT_TRUE(startProgram(screen));
  ASSERT_TRUE(startProgram(other));
  std::string upper = screen;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int ended = 0;
  // It may take the system a moment to show a process just started.
  for (int look = 0; look < 200 && ended == 0; ++look) {
    ended = terminateProcessesRunning(upper);
    if (ended == 0) std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(terminateProcessesRunning(other), 1);
  EXPECT_EQ(terminateProcessesRunning(folder / "C/ScreenControl.exe"), 0);
}

TEST(ProgramStartWin32, StartsTheProgramAsNamed) {
  Folder folder;
  const std::string program = childAs(folder, "receive.exe");
  // Without arguments the child keeps running; it shows up under its path.
  ASSERT_TRUE(startProgram(program));
  int ended = 0;
  for (int look = 0; look < 200 && ended == 0; ++look) {
    ended = terminateProcessesRunning(program);
    if (ended == 0) std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(startProgram(folder.path()));
}

}  // namespace
}  // namespace kestavo::platform
