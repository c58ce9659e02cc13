// Start-up and the end of a run, with the installed program.

#include <filesystem>

#include <gtest/gtest.h>

#include "installation.h"
#include "platform/files.h"
#include "program_runner.h"

namespace kestavo::tests {
namespace {

// Answers the path of a .log file in the installation's Log folder, or an empty string when it
// holds none; with several, the one the directory iteration reaches last, in an order the standard
// leaves unspecified.
std::string onlyLogFile(const Installation& installation) {
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(installation.appData() + "/Log")) {
    if (entry.path().extension() == ".log") found = entry.path().string();
  }
  return found;
}

// Logging and AUTOSTART are on, so the program reaches the Running state by itself; after it has
// been asked to quit and has exited with 0, the log must hold each start and end line.
TEST(StartUp, RunsLogsItsStartAndEndsCleanlyOnSigterm) {
  Installation installation;
  ASSERT_TRUE(installation.installed());
  installation.writeConfiguration({{"LOG_ENABLED", "on"}, {"AUTOSTART", "1"}});

  ProgramRunner program(installation.program(), installation.programFolder(),
                        installation.environment(), installation.runArguments());
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.waitForOutput("state: Running")) << program.errors();
  program.askToQuit();
  EXPECT_EQ(program.waitForExit(), 0);
  EXPECT_NE(program.output().find("Kestavo - v10.25.12.92"), std::string::npos);

  // The log is read only after the exit, so the lines written at the end of the run are in the
  // file; an entry that includes \r\n must end its line exactly there.
  const std::string log = Installation::readText(onlyLogFile(installation));
  for (const char* line : {") press format:Hamada\r\n", ") app path:", ") app data path:",
                           ") press path:", ") closing\r\n", ") quiting\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << " missing in\n" << log;
  }
  EXPECT_TRUE(std::filesystem::exists(installation.appData() + "/AppVersion_8.08.49.txt"));
}

// With default settings the program waits in the Stopped state, and an interrupt ends it with
// status 0 just as a request to quit does.
TEST(StartUp, WithoutAutostartItWaitsStopped) {
  Installation installation;
  ASSERT_TRUE(installation.installed());
  ProgramRunner program(installation.program(), installation.programFolder(),
                        installation.environment(), installation.runArguments());
  ASSERT_TRUE(program.start());
  EXPECT_TRUE(program.waitForOutput("state: Stopped")) << program.errors();
  program.interrupt();
  EXPECT_EQ(program.waitForExit(), 0);
  // Logging is off by default: no log file at all.
  EXPECT_EQ(onlyLogFile(installation), "");
}

// Solvane has not made the press's folders: the program runs on and says, on standard
// error and in the log, which it looked for.
TEST(StartUp, AFirstStartWithoutSolvanesSettingsSaysWhatItDidNotFind) {
  // The run is expected to reach Stopped, not Running, and to exit with 0; the headline is checked
  // on standard error and in the log, the named folder only on standard error.
  Installation installation;
  ASSERT_TRUE(installation.installed());
  installation.writeConfiguration({{"LOG_ENABLED", "on"}});
  ProgramRunner program(installation.program(), installation.programFolder(),
                        installation.environment(), installation.runArguments());
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.waitForOutput("state: Stopped")) << program.errors();
  program.askToQuit();
  EXPECT_EQ(program.waitForExit(), 0);
  const std::string headline = "Kestavo did not find what Solvane sets up for this press:";
  EXPECT_NE(program.errors().find(headline), std::string::npos) << program.errors();
  EXPECT_NE(program.errors().find("the folder Solvane hands jobs to "), std::string::npos)
      << program.errors();
  EXPECT_NE(Installation::readText(onlyLogFile(installation)).find(headline), std::string::npos);
}

// The first copy stays running, so the second start of the same installation must leave at once
// with status 0 and its message on standard error.
TEST(StartUp, SecondCopyOfTheSameInstallationLeavesWithItsMessage) {
  Installation installation;
  ASSERT_TRUE(installation.installed());
  ProgramRunner first(installation.program(), installation.programFolder(),
                      installation.environment(), installation.runArguments());
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(first.waitForOutput("state: "));

  ProgramRunner second(installation.program(), installation.programFolder(),
                       installation.environment(), installation.runArguments());
  ASSERT_TRUE(second.start());
  EXPECT_EQ(second.waitForExit(), 0);
  EXPECT_NE(second.errors().find("This application is already active!"), std::string::npos);

  // Another installation on the same machine is another program.
  Installation other("Press8");
  ASSERT_TRUE(other.installed());
  auto environment = other.environment();
  // The other installation gets the first one's root as its runtime folder, so sharing that folder
  // alone must not make it count as a second copy.
  environment["XDG_RUNTIME_DIR"] = installation.root();
  ProgramRunner third(other.program(), other.programFolder(), environment,
                      installation.runArguments());
  ASSERT_TRUE(third.start());
  EXPECT_TRUE(third.waitForOutput("state: ")) << third.errors();
  third.askToQuit();
  EXPECT_EQ(third.waitForExit(), 0);

  // The first copy is asked to quit only now, so it held its place while both later starts were
  // checked.
  first.askToQuit();
  EXPECT_EQ(first.waitForExit(), 0);
}

// The check must not hang on anything a start may or may not have in its environment.
TEST(StartUp, SecondCopyIsFoundWhateverEitherEnvironmentHolds) {
  // The first copy runs with XDG_RUNTIME_DIR and TMPDIR on a private folder, the second with
  // neither set; it must still be refused, so finding the first copy cannot rest on those
  // variables agreeing.
  Installation installation;
  ASSERT_TRUE(installation.installed());
  const std::string runtime = installation.root() + "/runtime";
  std::filesystem::create_directories(runtime);

  auto environment = installation.environment();
  environment["XDG_RUNTIME_DIR"] = runtime;
  environment["TMPDIR"] = runtime;
  ProgramRunner first(installation.program(), installation.programFolder(), environment, installation.runArguments());
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(first.waitForOutput("state: ")) << first.errors();

  ProgramRunner second(installation.program(), installation.programFolder(),
                       installation.environment(), installation.runArguments());
  second.unsetVariable("XDG_RUNTIME_DIR");
  second.unsetVariable("TMPDIR");
  ASSERT_TRUE(second.start());
  EXPECT_EQ(second.waitForExit(), 0);
  EXPECT_NE(second.errors().find("This application is already active!"), std::string::npos)
      << second.output();

  first.askToQuit();
  EXPECT_EQ(first.waitForExit(), 0);
}

TEST(StartUp, WarnsInTheLogWhenOthersMayReadAPasswordInTheSettings) {
  if (!platform::filePermissionsAreEnforced()) {
    GTEST_SKIP() << "no permission bits on this system tell who may read a file";
  }
  Installation installation;
  ASSERT_TRUE(installation.installed());
  installation.writeConfiguration(
      {{"LOG_ENABLED", "on"}, {"HOST_USER_PASSWORD", "pr3ss-s3cret"}});
  // Mode 0644 lets the group and every other user read the settings file, which now holds
  // HOST_USER_PASSWORD.
  std::filesystem::permissions(installation.appData() + "/Kestavo.cfg",
                               std::filesystem::perms(0644));
  ProgramRunner program(installation.program(), installation.programFolder(),
                        installation.environment(), installation.runArguments());
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(program.waitForOutput("state: ")) << program.errors();
  program.askToQuit();
  EXPECT_EQ(program.waitForExit(), 0);

  const std::string log = Installation::readText(onlyLogFile(installation));
  const std::size_t warning =
      log.find(") settings file holds a password and other users may read it: ");
  ASSERT_NE(warning, std::string::npos) << log;
  // Takes the 13 characters that end the warning's line, 11 for Kestavo.cfg and 2 for \r\n, so the
  // warning must close with the settings file's path.
  EXPECT_EQ(log.substr(log.find("\r\n", warning) - 11, 13), "Kestavo.cfg\r\n") << log;
  // The warning names the file but must never copy the password into the log.
  EXPECT_EQ(log.find("pr3ss-s3cret"), std::string::npos);
}

TEST(StartUp, UnknownPressFormatIsRefused) {
  Installation installation;
  ASSERT_TRUE(installation.installed());
  // A PRESS_FORMAT value the program does not know ends it with status 1 and its message on
  // standard error.
  installation.writeConfiguration({{"PRESS_FORMAT", "Heidelberg CP3000"}});
  ProgramRunner program(installation.program(), installation.programFolder(),
                        installation.environment(), installation.runArguments());
  ASSERT_TRUE(program.start());
  EXPECT_EQ(program.waitForExit(), 1);
  EXPECT_NE(program.errors().find("Unknown press format!"), std::string::npos);
}

TEST(StartUp, VersionCheckRefusesMissingOrOldOsInfo) {
  const std::string unsupported =
      "Supported Windows version are XP and 7. Application will now exit.";
  // A folder of built variants of the OSInfo library; each case copies one in place of the
  // installed library.
  const std::string standIns = std::string(KESTAVO_BINARY_DIR) + "/tools/osinfo/";
  struct Case {
    const char* replacement;  // "" removes the library
    int exitStatus;
  };
  // Only fixed_6_1 lets the program run; the missing library, the other two variants and the one
  // with no exports each make it exit with 1.
  const Case cases[] = {{"", 1}, {"fixed_6_0", 1}, {"fixed_5_1", 1}, {"no_exports", 1},
                        {"fixed_6_1", 0}};
  for (const Case& c : cases) {
    // A fresh installation per case, so a library removed or replaced in one case does not carry
    // into the next.
    Installation installation;
    ASSERT_TRUE(installation.installed());
    const std::string library = installation.programFolder() + "/" + libraryName("OSInfo");
    std::filesystem::remove(library);
    if (*c.replacement != '\0') {
      std::filesystem::copy_file(standIns + c.replacement + "/" + libraryName("OSInfo"), library);
    }
    ProgramRunner program(installation.program(), installation.programFolder(),
                          installation.environment(), installation.runArguments());
    ASSERT_TRUE(program.start());
    // Only a program that starts needs to be asked to quit; the refused ones exit on their own.
    if (c.exitStatus == 0) {
      EXPECT_TRUE(program.waitForOutput("state: ")) << c.replacement;
      program.askToQuit();
    }
    EXPECT_EQ(program.waitForExit(), c.exitStatus) << c.replacement;
    // The unsupported-version message must appear in exactly the runs that exit with 1.
    EXPECT_EQ(program.errors().find(unsupported) != std::string::npos, c.exitStatus == 1)
        << c.replacement;
  }
}

}  // namespace
}  // namespace kestavo::tests
