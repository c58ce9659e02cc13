#include "platform/program_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <pthread.h>

#include <csignal>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

// Waits until `path` exists; the started program runs on its own.
bool appears(const std::string& path) {
  for (int i = 0; i < 500 && !fileExists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return fileExists(path);
}

TEST(ProgramStart, StartsTheProgramWithoutAShellAndFindsItWithoutExe) {
  TempFolderForTests folder;
  const std::string program = folder / "receive";
  const std::string marker = folder / "ran";
  ASSERT_TRUE(writeFile(program, "#!/bin/sh\necho \"$#\" > '" + marker + "'\n"));
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);
  // Named as on the console's Windows host.
  EXPECT_TRUE(startProgram(program + ".exe"));
  ASSERT_TRUE(appears(marker));
  // No arguments reach it.
  std::string text;
  for (int i = 0; i < 500 && text.empty(); ++i) {
    text = readFile(marker).value_or("");
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(text, "0\n");
}

// A program started while this one blocks SIGTERM and SIGINT (its quit handling) and
// ignores SIGPIPE (its page's connections) gets all three back as its own.
TEST(ProgramStart, TheStartedProgramGetsTheSignalsThisOneKeepsForItself) {
  TempFolderForTests folder;
  // cp as the interpreter copies its own status over the script: no shell in between,
  // since a shell sets up its signals itself.
  const std::string program = folder / "report";
  ASSERT_TRUE(writeFile(program, "#!/bin/cp /proc/self/status\n"));
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  sigset_t before;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
  const auto pipeBefore = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_TRUE(startProgram(program));
  std::signal(SIGPIPE, pipeBefore);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  std::string text;
  for (int look = 0; look < 500 && text.find("SigIgn") == std::string::npos; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    text = readFile(program).value_or("");
  }
  const auto maskOf = [&text](const std::string& name) {
    const std::size_t at = text.find(name + ":");
    return at == std::string::npos ? ~0ULL : std::stoull(text.substr(at + name.size() + 1), nullptr, 16);
  };
  EXPECT_EQ(maskOf("SigIgn") & (1ULL << (SIGPIPE - 1)), 0u) << text;
  EXPECT_EQ(maskOf("SigBlk") & ((1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1))), 0u) << text;
}

TEST(ProgramStart, AMissingOrNotExecutableProgramIsNotStarted) {
  TempFolderForTests folder;
  EXPECT_FALSE(startProgram(folder / "missing.exe"));
  ASSERT_TRUE(writeFile(folder / "plain", "#!/bin/sh\n"));
  EXPECT_FALSE(startProgram(folder / "plain"));
}

}  // namespace
}  // namespace kestavo::platform
