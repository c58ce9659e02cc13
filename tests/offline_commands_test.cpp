// "kestavo convert" and "kestavo readback" with the installed program: a commissioning
// engineer's check of a console's files, without a running connector.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installation.h"
#include "program_runner.h"
#include "running_installation.h"

namespace kestavo::tests {
namespace {

namespace fs = std::filesystem;

// status stays -1 when the program does not start, which sets a failed start apart from the 0, 1
// and 2 the tests expect.
struct Outcome {
  int status = -1;
  std::string output;
  std::string errors;
};

class OfflineCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test when the copy of the installation failed, since every run below needs its
    // program.
    ASSERT_TRUE(installation.installed());
    work = installation.root() + "/work";
    fs::create_directories(work + "/out");
    Installation::writeText(work + "/job.xml", kDemoJob);
  }

  // Runs the installed program with `arguments` in the work folder, not the installation.
  Outcome run(std::vector<std::string> arguments) {
    // Relative paths such as "job.xml" and "out" resolve against the work folder, and the
    // environment points the documents folder into the temporary root.
    ProgramRunner program(installation.program(), work, installation.environment(),
                          std::move(arguments));
    Outcome outcome;
    if (!program.start()) return outcome;
    // Output and errors are read only after waitForExit returns.
    outcome.status = program.waitForExit();
    outcome.output = program.output();
    outcome.errors = program.errors();
    return outcome;
  }

  // Names come in directory order, which is not sorted; a test comparing several names sorts them
  // first. A missing folder makes directory_iterator throw.
  std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  Installation installation;
  std::string work;
};

TEST_F(OfflineCommands, ConvertAndReadbackCloseTheLoopByHand) {
  struct Case {
    const char* format;
    const char* consoleFile;
  };
  for (const Case& c : {Case{"Hamada", "sendtarnconnect.CSV"}, Case{"Goss(*.ini)", "1.INI"}}) {
    SCOPED_TRACE(c.format);
    // The out folder is emptied for each case, so the one-file check sees only this format's
    // console file.
    fs::remove_all(work + "/out");
    fs::create_directories(work + "/out");
    const Outcome converted =
        run({"convert", "--format", c.format, "--units", "2", "--keys", "4", "job.xml", "out"});
    ASSERT_EQ(converted.status, 0) << converted.errors;
    EXPECT_EQ(filesIn(work + "/out"), std::vector<std::string>{c.consoleFile});
    EXPECT_NE(converted.output.find(c.consoleFile), std::string::npos);
    // The log lines of the send show on standard error, and the job given stays.
    EXPECT_NE(converted.errors.find("job name from preset file"), std::string::npos);
    EXPECT_EQ(Installation::readText(work + "/job.xml"), kDemoJob);

    // Reads the console file just written back into inkkeys.xml; the console file stays in place
    // afterwards.
    const Outcome readBack = run({"readback", "--format", c.format, "--units", "2", "--keys",
                                  "4", std::string("out/") + c.consoleFile, "inkkeys.xml"});
    ASSERT_EQ(readBack.status, 0) << readBack.errors;
    const std::string inkKeys = Installation::readText(work + "/inkkeys.xml");
    EXPECT_NE(inkKeys.find("ZoneSettingsX="), std::string::npos) << inkKeys;
    EXPECT_TRUE(fs::exists(work + "/out/" + c.consoleFile));
  }
}

TEST_F(OfflineCommands, SeveralJobsInOneCallEachGiveTheirFilesInTheirOwnFolder) {
  std::string second = kDemoJob;
  // Replaces the 13 characters "0.1 0.2 0 0.4" with other values, so the two jobs give different
  // console files under the same name.
  second.replace(second.find("0.1 0.2 0 0.4"), 13, "0.5 0.5 0 0.5");
  fs::create_directories(work + "/other");
  Installation::writeText(work + "/other/job.xml", second);
  const Outcome converted = run({"convert", "--format", "Sakurai (*.sc3)", "--units", "2",
                                 "--keys", "4", "job.xml", "missing.xml", "other/job.xml",
                                 "out"});
  // The missing job fails the call, but not the jobs beside it.
  EXPECT_EQ(converted.status, 1);
  EXPECT_NE(converted.errors.find("cannot read missing.xml"), std::string::npos)
      << converted.errors;
  std::vector<std::string> folders = filesIn(work + "/out");
  std::sort(folders.begin(), folders.end());
  // Both inputs are named job.xml, so the second gets "job-2". The unreadable missing.xml still
  // has a folder, and the call ends with 1.
  EXPECT_EQ(folders, (std::vector<std::string>{"job", "job-2", "missing"}));
  ASSERT_EQ(filesIn(work + "/out/job").size(), 1u);
  ASSERT_EQ(filesIn(work + "/out/job-2").size(), 1u);
  const std::string name = filesIn(work + "/out/job").front();
  EXPECT_EQ(filesIn(work + "/out/job-2").front(), name);
  EXPECT_NE(Installation::readText(work + "/out/job/" + name),
            Installation::readText(work + "/out/job-2/" + name));
  EXPECT_NE(converted.output.find("out/job-2/" + name), std::string::npos) << converted.output;
}

TEST_F(OfflineCommands, BadRequestsSayWhatIsWrongAndWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  };
  // Usage mistakes such as a missing format, a wrong path count, a bad --units value or an unknown
  // format end with 2. An unreadable input or a missing output folder ends with 1.
  const Case cases[] = {
      {{"convert", "job.xml", "out"}, 2, "a format, job files and an output folder are needed"},
      {{"readback", "--format", "Hamada", "a.csv", "b.csv", "k.xml"}, 2,
       "a format and two paths are needed"},
      {{"convert", "--format", "Hamada", "--units", "x", "job.xml", "out"}, 2, "--units"},
      {{"convert", "--format", "No such console", "job.xml", "out"}, 2, "has no console file writer"},
      {{"readback", "--format", "Hamada", "missing.csv", "k.xml"}, 1, "cannot read missing.csv"},
      {{"convert", "--format", "Hamada", "job.xml", "no-folder"}, 1, "no folder no-folder"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.message;
    EXPECT_NE(outcome.errors.find(c.message), std::string::npos) << outcome.errors;
  }
  // After every bad call, nothing has been written into out or as k.xml.
  EXPECT_TRUE(filesIn(work + "/out").empty());
  EXPECT_FALSE(fs::exists(work + "/k.xml"));
}

}  // namespace
}  // namespace kestavo::tests
