/*
 * Tests startProgram with shell scripts written to a temporary folder. startProgram returns
 * without waiting, so each script leaves a marker file that the test polls for.
 */
#include "platform/program_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

// Waits until `path` exists; the started program runs on its own.
bool appears(const std::string& path) {
  // Polls up to 500 times, 20 ms apart, about ten seconds in all.
  for (int i = 0; i < 500 && !fileExists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return fileExists(path);
}

TEST(ProgramStart, StartsTheProgramWithoutAShellAndFindsItWithoutExe) {
  TempFolderForTests folder;
  const std::string program = folder / "receive";
  const std::string marker = folder / "ran";
  // The script writes its argument count $#, so "0\n" proves that no arguments were passed.
  ASSERT_TRUE(writeFile(program, "#!/bin/sh\necho \"$#\" > '" + marker + "'\n"));
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);
  // Named as on the console's Windows host.
  EXPECT_TRUE(startProgram(program + ".exe"));
  ASSERT_TRUE(appears(marker));
  // No arguments reach it.
  std::string text;
  // The marker can exist before echo has filled it, so the read is retried until the text is not
  // empty.
  for (int i = 0; i < 500 && text.empty(); ++i) {
    text = readFile(marker).value_or("");
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(text, "0\n");
}

TEST(ProgramStart, TheStartedProgramGetsSigpipeBackWhenThisOneIgnoresIt) {
  TempFolderForTests folder;
  const std::string program = folder / "report";
  const std::string marker = folder / "ignored";
  // Writing to ".part" and then renaming makes the marker appear only once it is whole.
  ASSERT_TRUE(writeFile(program, "#!/bin/sh\ngrep SigIgn /proc/$$/status > '" + marker +
                                     ".part' && mv '" + marker + ".part' '" + marker + "'\n"));
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);
  const auto before = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_TRUE(startProgram(program));
  std::signal(SIGPIPE, before);
  ASSERT_TRUE(appears(marker));
  const std::string line = readFile(marker).value_or("");
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  // SigIgn is a hex mask in which bit n-1 stands for signal n; the bit for SIGPIPE must be clear.
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << line;
}

TEST(ProgramStart, AMissingOrNotExecutableProgramIsNotStarted) {
  TempFolderForTests folder;
  EXPECT_FALSE(startProgram(folder / "missing.exe"));
  ASSERT_TRUE(writeFile(folder / "plain", "#!/bin/sh\n"));
  // "plain" is never made executable, so startProgram should answer false.
  EXPECT_FALSE(startProgram(folder / "plain"));
}

}  // namespace
}  // namespace kestavo::platform
