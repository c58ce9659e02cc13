/*
 * Tests PressSaver against real files in the fixture's temporary folders. Each test drops a
 * console file, calls saveFromPress and checks the outcome, the ink-key file, the scan hand-over,
 * the log lines and what stays on disk. makeSaver leaves the send and preview jobs null, so the
 * missing-unit check runs only in the last test, which builds its own context. A failed read is
 * shown to write no ink-key file and to leave a pending scan in place.
 */
#include "cycle/press_saver.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "cycle/send_save_test_support.h"
#include "formats/kba_col.h"
#include "jobs/inkkey_writer.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/files.h"

namespace kestavo::cycle {
namespace {

// What the Hamada console leaves: a header numbering 4 keys, then two units.
constexpr const char* kHamadaPressFile =
    "0.0,1,2,3,4\r\nCYAN,10.0,20.0,30.0,40.0\r\nMAGENTA,5.0,0.0,5.0,0.0\r\n";

class PressSaverTest : public testing::SendSaveFixture {
 protected:
  PressSaverTest() { state.pressKeys = 4; }

  // The aggregate list stops at dataLock, so sendJob, previewJob and transfers stay null (no unit
  // check, no failure records) and files is set afterwards.
  PressSaver makeSaver(platform::FileSystem& files = platform::realFileSystem()) {
    PressSaverContext context{log,        clock,   configuration,    pressPaths,
                              state,      readbackJob, reader,       inkKeyWriter,
                              cycleState, folders, currentJobPath(), "",
                              dataLock};
    context.files = &files;
    return PressSaver(context);
  }

  std::string dropPressFile(const std::string& folder, const std::string& text) {
    const std::string path = folder + "/console.csv";
    EXPECT_TRUE(platform::writeFile(path, text));
    return path;
  }

  std::string inkKeysFile() const { return folders.readbackFolder + "/inkkeys.xml"; }
  std::string scanFile() const { return folders.scanFolder + "/scan.xml"; }
  std::string handedOverScan() const { return folders.scanResultFolder + "/scan.xml"; }

  // Each saver keeps a reference to this mutex, so it must outlive every saver a test builds.
  std::mutex dataLock;
  jobs::InkKeyWriter inkKeyWriter{{log, clock, configuration, state, temp / "readback",
                                   temp / "appdata/Log"}};
};

TEST_F(PressSaverTest, AHamadaPressFileBecomesInkKeysAndHandsTheScanOver) {
  state.jobName = "Job 7";
  // A stale status entry shows that the save clears every list of readbackJob, not only the lists
  // the reader fills.
  readbackJob.keyStatus = {"left from the last readback"};
  cycleState.scanPending = true;
  platform::writeFile(scanFile(), "<scan/>");

  ASSERT_EQ(makeSaver().saveFromPress(dropPressFile(folders.pressTransferFolder,
                                                      kHamadaPressFile)), SaveOutcome::kPublished);

  const std::string inkKeys = platform::readFile(inkKeysFile()).value_or("");
  EXPECT_NE(inkKeys.find("CYAN"), std::string::npos);
  EXPECT_NE(inkKeys.find("MAGENTA"), std::string::npos);
  EXPECT_NE(inkKeys.find("Job 7"), std::string::npos);
  // One row for each unit line of the file: two.
  EXPECT_EQ(readbackJob.keys.size(), 2u);
  EXPECT_TRUE(readbackJob.keyStatus.empty());
  // The path follows "currentjob" with no space between them, as the saver writes it.
  EXPECT_TRUE(logHas("currentjob" + currentJobPath()));
  EXPECT_FALSE(logHas("could not read currentjob"));

  EXPECT_FALSE(platform::fileExists(scanFile()));
  // The scan is moved with its content unchanged, and scanPending is cleared.
  EXPECT_EQ(platform::readFile(handedOverScan()), "<scan/>");
  EXPECT_FALSE(cycleState.scanPending);
  // Without a separate readback folder the console keeps its file.
  EXPECT_TRUE(platform::fileExists(folders.pressTransferFolder + "/console.csv"));
  // The save leaves the data lock free for the next one.
  EXPECT_TRUE(dataLock.try_lock());
  dataLock.unlock();
}

// The console's 00Y file arriving without a command is a readback like any other.
TEST_F(PressSaverTest, AHarris00YFileThatArrivesBecomesInkKeys) {
  // This format is read from the arriving file alone, with no send before it.
  configuration.PRESS_FORMAT = "Harris REC2(*.00Y)";
  const std::string pressFile = folders.pressTransferFolder + "/job.00Y";
  ASSERT_TRUE(platform::writeFile(pressFile,
                                  "[Tower01]\r\nColor=Cyan\r\nSide=Front\r\nDuctor=20\r\n"
                                  "Keys=10,20,30,40,\r\n[End]\r\n"));
  ASSERT_EQ(makeSaver().saveFromPress(pressFile), SaveOutcome::kPublished);
  // The trailing comma of the Keys line does not reach the stored row.
  EXPECT_EQ(readbackJob.keys, std::vector<std::string>{"10,20,30,40"});
  EXPECT_NE(platform::readFile(inkKeysFile()).value_or("").find("Cyan"), std::string::npos);
  EXPECT_FALSE(logHas("could not save data from press because no data read properly from press"));
}

// One way a press file can give no keys; extraLine is the log text expected directly before the
// file's path.
struct UnreadableCase {
  const char* description;
  bool writeFile;
  const char* text;
  const char* extraLine;  // a line besides the general one, or nullptr
};

TEST_F(PressSaverTest, APressFileThatGivesNoKeysWritesNothingAndKeepsTheScan) {
  // The first three files exist but yield no keys; the last points into a missing folder, so "not
  // found" is logged before the general line.
  const UnreadableCase cases[] = {
      {"no interpretable layout", true, "garbage without commas", nullptr},
      {"an empty file", true, "", nullptr},
      {"header only", true, "0.0,1,2,3,4\r\n", nullptr},
      {"missing press folder", false, nullptr, "press file not found "},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.description);
    // Clearing the log keeps a line from an earlier case from passing this case's checks.
    platform::deleteFile(temp / "run.log");
    platform::writeFile(scanFile(), "<scan/>");
    cycleState.scanPending = true;
    const std::string pressFile =
        c.writeFile ? dropPressFile(folders.pressTransferFolder, c.text)
                    : temp / "no-such-press-folder/console.csv";

    // kNotRead returns before the scan hand-over and before any removal of the press file.
    EXPECT_EQ(makeSaver().saveFromPress(pressFile), SaveOutcome::kNotRead);

    EXPECT_TRUE(
        logHas("could not save data from press because no data read properly from press"));
    if (c.extraLine != nullptr) {
      EXPECT_TRUE(logHas(c.extraLine + pressFile));
    }
    EXPECT_FALSE(platform::fileExists(inkKeysFile()));
    EXPECT_TRUE(platform::fileExists(scanFile()));
    EXPECT_FALSE(platform::fileExists(handedOverScan()));
    EXPECT_TRUE(cycleState.scanPending);
  }
}

TEST_F(PressSaverTest, AnUnreadableCurrentJobIsLoggedAndTheSaveGoesOn) {
  // Without the current job the preview read fails, and the save goes on with the press file
  // alone.
  platform::deleteFile(currentJobPath());
  ASSERT_EQ(makeSaver().saveFromPress(dropPressFile(folders.pressTransferFolder,
                                                      kHamadaPressFile)), SaveOutcome::kPublished);
  EXPECT_TRUE(logHas("could not read currentjob"));
  EXPECT_TRUE(platform::fileExists(inkKeysFile()));
}

TEST_F(PressSaverTest, AScanAlreadyHandedOverBlocksTheMoveWithALogLine) {
  platform::writeFile(scanFile(), "<new/>");
  // A scan already in the result folder makes the move fail, so the new scan stays where it is;
  // the outcome is still published.
  platform::writeFile(handedOverScan(), "<old/>");
  cycleState.scanPending = true;

  ASSERT_EQ(makeSaver().saveFromPress(dropPressFile(folders.pressTransferFolder,
                                                      kHamadaPressFile)), SaveOutcome::kPublished);
  EXPECT_EQ(platform::readFile(handedOverScan()), "<old/>");
  EXPECT_TRUE(platform::fileExists(scanFile()));
  bool logged = false;
  // A prefix test, because the error number after the colon varies.
  for (const std::string& line : logLines()) logged |= line.rfind("scan not moved:", 0) == 0;
  EXPECT_TRUE(logged);
}

TEST_F(PressSaverTest, AFileFromASeparateReadbackFolderIsRemovedOnceSaved) {
  // A non-empty separate readback folder makes a published save delete the press file it read.
  folders.separateReadbackFolder = temp / "separate";
  platform::makeDirectory(folders.separateReadbackFolder);
  const std::string good = dropPressFile(folders.separateReadbackFolder, kHamadaPressFile);
  ASSERT_EQ(makeSaver().saveFromPress(good), SaveOutcome::kPublished);
  EXPECT_FALSE(platform::fileExists(good));

  // One that could not be read stays for a look at what the console wrote.
  const std::string bad = dropPressFile(folders.separateReadbackFolder, "garbage");
  // A file that gave no keys returns before the removal step.
  EXPECT_EQ(makeSaver().saveFromPress(bad), SaveOutcome::kNotRead);
  EXPECT_TRUE(platform::fileExists(bad));
}

TEST_F(PressSaverTest, AReadOnlySeparateReadbackFolderIsLogged) {
  folders.separateReadbackFolder = temp / "separate";
  platform::makeDirectory(folders.separateReadbackFolder);
  const std::string pressFile = dropPressFile(folders.separateReadbackFolder, kHamadaPressFile);
  platform::FaultInjectingFileSystem disk;
  // Through this file system, deletes in that folder fail with access denied while the file stays
  // on the real disk.
  disk.makeReadOnly(folders.separateReadbackFolder, platform::kErrorAccessDenied);

  // A failed removal is only logged, and the save is still published.
  EXPECT_EQ(makeSaver(disk).saveFromPress(pressFile), SaveOutcome::kPublished);
  EXPECT_TRUE(platform::fileExists(pressFile));

  bool logged = false;
  for (const std::string& line : logLines()) {
    logged |= line.rfind("press file not deleted:", 0) == 0 &&
              line.find(pressFile) != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

TEST_F(PressSaverTest, AFormatWhoseValuesComeOverALinkReadsNoFile) {
  // Under this format string the same file yields no keys, so the save stops at kNotRead.
  configuration.PRESS_FORMAT = "TarnCard,TarnStrip, Diskora";
  EXPECT_EQ(makeSaver().saveFromPress(dropPressFile(folders.pressTransferFolder,
                                                       kHamadaPressFile)), SaveOutcome::kNotRead);
  EXPECT_FALSE(platform::fileExists(inkKeysFile()));
}

// A console file cut short (a console still writing, a full floppy image) must not reach
// Solvane: its missing units would read as closed ones. The floppy emulator's readers
// put each unit at its index; a Hamada console writes its coloured units one after the
// other. Solvane's current job has four colours.
TEST_F(PressSaverTest, AConsoleFileCutShortWritesNoInkKeysAndNamesTheMissingUnits) {
  // Four units: the count handed to the missing-unit checks.
  state.pressUnits = 4;
  jobs::InkKeyJob job;
  for (const char* colour : {"Cyan", "Magenta", "Yellow", "Black"}) {
    job.appendUnit("front", colour, "0.25 0.5", 30.0, "", "", 0.0, false);
  }
  // The sub-format case's whole file is generated from the same four-colour job.
  const std::string col = formats::kbaColText(job, formats::KbaColSettings{}, {});
  const std::string hamada =
      "0.0,1,2,3,4\r\nCYAN,10.0,20.0,30.0,40.0\r\nMAGENTA,5.0,0.0,5.0,0.0\r\n"
      "YELLOW,1.0,2.0,3.0,4.0\r\nBLACK,0.0,0.0,0.0,9.0\r\n";
  struct Case {
    const char* format;
    const char* subFormat;
    std::string whole;
    std::string cutBefore;  // where the console had got to
    const char* missing;
  };
  const Case cases[] = {
      {"Diskora v2", "COL", col, "FW3", "readback incomplete: units 3, 4 missing"},
      {"Hamada", "", hamada, "AGENTA", "readback incomplete: units 2, 3, 4 missing"},
  };
  for (const Case& c : cases) {
    configuration.PRESS_FORMAT = c.format;
    // cut is where cutBefore begins, and substr(0, cut) keeps what lies before it. For the
    // comma-separated file the cut falls inside the MAGENTA line, leaving CYAN whole and a stray
    // "M", so units 2, 3 and 4 are named as missing.
    const std::size_t cut = c.whole.find(c.cutBefore);
    ASSERT_NE(cut, std::string::npos);
    // Each format runs cut short, then whole; the whole file must publish, so the check does not
    // reject a complete readback.
    for (const bool whole : {false, true}) {
      SCOPED_TRACE(std::string(c.format) + (whole ? " whole" : " cut short"));
      // Removing the previous ink-key file lets fileExists show what this round wrote.
      platform::deleteFile(inkKeysFile());
      const std::string pressFile = folders.pressTransferFolder + "/console.file";
      ASSERT_TRUE(platform::writeFile(pressFile, whole ? c.whole : c.whole.substr(0, cut)));
      // Built directly because this test needs the sub-format and the send and preview jobs; with
      // previewJob null the unit check would not run.
      PressSaverContext context{log,        clock,   configuration,    pressPaths,
                                state,      readbackJob, reader,       inkKeyWriter,
                                cycleState, folders, currentJobPath(), c.subFormat,
                                dataLock,   &sendJob, &previewJob};
      EXPECT_EQ(PressSaver(context).saveFromPress(pressFile),
                whole ? SaveOutcome::kPublished : SaveOutcome::kNotRead);
      EXPECT_EQ(platform::fileExists(inkKeysFile()), whole);
      if (!whole) {
        EXPECT_TRUE(logHas(c.missing));
        // The same message is expected as an Error attribute in the fixture's status file.
        EXPECT_NE(platform::readFile(statusFile()).value_or("").find(
                      "Error=\"" + std::string(c.missing) + "\""),
                  std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace kestavo::cycle
