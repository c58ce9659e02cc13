/*
 * Tests the Linux runner against shell scripts written to a temporary folder and started directly,
 * so that their "#!" line runs them. They cover the filtered environment (for startProgram as
 * well), signed exit statuses, the ".exe" fallback with the working folder, arguments passed
 * uninterpreted, a missing program, and the end at the limit.
 */
#include "platform/program_run.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/program_start.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

// A small program for the runner: a shell script file, started directly.
std::string writeScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  // Mode 0755 lets the script pass the runner's execute check; without it the run would report
  // kNotStarted.
  chmod(path.c_str(), 0755);
  return path;
}

ProgramStart startOf(std::string program, std::string folder = {},
                     std::vector<std::string> arguments = {},
                     std::chrono::milliseconds limit = std::chrono::minutes(1)) {
  return {std::move(program), std::move(folder), std::move(arguments), limit};
}

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The receive program, the screen-control program and the floppy emulator run with this
// program's environment, but never see its secrets.
TEST(StartedPrograms, GetTheEnvironmentWithoutThisProgramsSecrets) {
  struct Variable {
    const char* name;
    bool passes;
  };
  // Only KESTAVO_ names holding PASSWORD, SECRET or TOKEN are withheld. PRESS7_PASSWORD_HINT lacks
  // the prefix and KESTAVO_DOCUMENTS_DIR lacks the words, so both pass.
  const Variable variables[] = {
      {"KESTAVO_FTP_PASSWORD", false},
      {"KESTAVO_JOBDB_PASSWORD", false},
      {"KESTAVO_PAGE_TOKEN", false},
      {"KESTAVO_DOCUMENTS_DIR", true},
      {"PRESS7_PASSWORD_HINT", true},
  };
  for (const Variable& variable : variables) {
    ASSERT_EQ(::setenv(variable.name, "value-of-the-test", 1), 0);
  }
  TempFolderForTests folder;
  const std::string printed = folder / "environment";
  const std::string program =
      writeScript(folder / "print-environment", "env > '" + printed + ".tmp' && mv '" +
                                                    printed + ".tmp' '" + printed + "'");
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"run and wait", [&] { realProgramRunner().run(startOf(program)); }},
      {"start", [&] { EXPECT_TRUE(startProgram(program)); }},
  };
  for (const auto& [way, start] : ways) {
    std::filesystem::remove(printed);
    start();
    // startProgram need not wait for the script, so the file is awaited for up to 500 × 10 ms,
    // that is five seconds.
    for (int look = 0; look < 500 && !std::filesystem::exists(printed); ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The leading newline lets each variable be matched as "\nNAME=" at the start of a line, so a
    // name is not found inside another entry.
    const std::string environment = "\n" + readText(printed);
    ASSERT_NE(environment.find("\nPATH="), std::string::npos) << way;
    for (const Variable& variable : variables) {
      EXPECT_EQ(environment.find("\n" + std::string(variable.name) + "=") != std::string::npos,
                variable.passes)
          << way << ": " << variable.name;
    }
  }
  for (const Variable& variable : variables) ::unsetenv(variable.name);
}

TEST(ProgramRunner, ReportsTheProgramsExitCodeSigned) {
  TempFolderForTests folder;
  for (const auto& [body, code] : std::vector<std::pair<std::string, int>>{
           {"exit 0", 0}, {"exit 5", 5}, {"exit 248", -8}}) {
    const std::string program = writeScript(folder / "tool", body);
    const ProgramRun run = realProgramRunner().run(startOf(program));
    EXPECT_EQ(run.ended, ProgramRun::Ended::kExited) << body;
    EXPECT_EQ(run.exitCode, code) << body;
  }
}

TEST(ProgramRunner, FindsAnExeNameWithoutItsSuffixAndRunsInTheGivenFolder) {
  TempFolderForTests folder;
  std::filesystem::create_directory(folder / "Work");
  writeScript(folder / "Tool", "pwd > where.txt");
  const ProgramRun run = realProgramRunner().run(
      startOf(folder.path() + "\\Tool.exe", folder / "Work"));
  ASSERT_EQ(run.ended, ProgramRun::Ended::kExited);
  EXPECT_EQ(readText(folder / "Work/where.txt"),
            std::filesystem::canonical(folder / "Work").string() + "\n");
}

TEST(ProgramRunner, HandsEachArgumentOverAsItStandsWithoutAShell) {
  TempFolderForTests folder;
  writeScript(folder / "tool", "printf '%s|' \"$@\" > args.txt");
  // If any shell interpreted this argument, its command substitutions would create the "pwned"
  // files.
  const std::string tricky = "name=Machinery; action=1; $(touch pwned) `touch pwned2`";
  const ProgramRun run = realProgramRunner().run(
      startOf(folder / "tool", folder.path(), {tricky, "b c"}));
  ASSERT_EQ(run.ended, ProgramRun::Ended::kExited);
  EXPECT_EQ(readText(folder / "args.txt"), tricky + "|b c|");
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned2"));
}

TEST(ProgramRunner, AMissingProgramIsNotStarted) {
  TempFolderForTests folder;
  const ProgramRun run = realProgramRunner().run(startOf(folder / "Missing.exe"));
  EXPECT_EQ(run.ended, ProgramRun::Ended::kNotStarted);
  EXPECT_NE(run.startError, 0);
}

TEST(ProgramRunner, EndsAProgramThatRunsPastItsLimit) {
  TempFolderForTests folder;
  // The script waits on a 60-second sleep. After 100 ms the group is signalled, and the missing
  // late.txt shows the script never resumed.
  const std::string program = writeScript(folder / "tool", "sleep 60 & wait; echo late > late.txt");
  const ProgramRun run = realProgramRunner().run(
      startOf(program, folder.path(), {}, std::chrono::milliseconds(100)));
  EXPECT_EQ(run.ended, ProgramRun::Ended::kTimedOut);
  EXPECT_FALSE(std::filesystem::exists(folder / "late.txt"));
}

}  // namespace
}  // namespace kestavo::platform
