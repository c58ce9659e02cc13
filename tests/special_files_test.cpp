// What the installed program does with files in Solvane's and the console's folders that
// are not files to read: a named pipe where a command or a console file belongs, and a
// job far larger than any real one. Neither may hold or end the program: each is told in
// the log, the jobs after it go out, and SIGTERM still ends the program at once.

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/special_files_for_tests.h"
#include "running_installation.h"
#include "wait_for.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;


class SpecialFiles : public RunningInstallation {
 protected:
  // A job dropped now goes out to the console, and SIGTERM then ends the program well
  // within the time a stuck main loop would never make.
  void expectAJobStillGoesOutAndTheProgramEnds() {
    const std::string consoleFile = press + "/sendtarnconnect.CSV";
    fs::remove(consoleFile);
    Installation::writeText(preset + "/job.xml", kDemoJob);
    EXPECT_TRUE(waitFor([&] { return fs::exists(consoleFile); }, 5s)) << logText();
    EXPECT_EQ(Installation::readText(consoleFile), kDemoConsoleFile);
    program->askToQuit();
    EXPECT_EQ(program->waitForExit(5s), 0) << logText();
    program.reset();
  }
};

TEST_F(SpecialFiles, ANamedPipeIsRefusedAndTheProgramStaysResponsive) {
  struct Case {
    std::string folder;
    std::string name;
    bool synchronize;  // a synchronize command asks for the console's file
  };
  const Case cases[] = {
      {preset, "job.xml", false},
      {commands, "synchronize.xml", false},
      {press, "console.CSV", true},
  };
  std::size_t told = 0;  // the logs of the earlier runs stay
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startProgram({{"SYNC_DELAY", "1"}});
    const std::string pipe = c.folder + "/" + c.name;
    if (!platform::testing::makeNamedPipe(pipe)) {
      GTEST_SKIP() << "no named pipes in this system's folders";
    }
    if (c.synchronize) Installation::writeText(commands + "/synchronize.xml", "<JMF/>");
    ++told;
    ASSERT_TRUE(waitFor([&] { return occurrences(logText(), ") not a regular file: ") >= told; },
                        4s))
        << logText();
    expectAJobStillGoesOutAndTheProgramEnds();
    fs::remove(pipe);
  }
}

// A sparse file: over the limit by its size, nothing on the disk.
TEST_F(SpecialFiles, AnOversizedJobIsMovedToTheLogUnreadOnceAndTheNextGoesOut) {
  startProgram();
  const std::string job = preset + "/job.xml";
  Installation::writeText(job, "");
  fs::resize_file(job, 64LL * 1024 * 1024 + 1);
  ASSERT_TRUE(waitFor([&] { return !fs::exists(job); }, 4s)) << logText();
  const std::string log = logText();
  EXPECT_EQ(occurrences(log, ") file too large: "), 1u) << log;
  EXPECT_EQ(occurrences(log, "refused command moved to "), 1u) << log;
  EXPECT_TRUE(logHasCopyOf("_job.xml"));
  EXPECT_EQ(log.find("cannot load xml"), std::string::npos) << log;
  expectAJobStillGoesOutAndTheProgramEnds();
}

}  // namespace
}  // namespace kestavo::tests
