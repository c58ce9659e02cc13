/*
 * Tests CurrentJobReader against JDF documents written into a temporary folder. The fixture builds
 * the reader over its own records and state, with a clock whose waits are totalled by waitedSince
 * and which can run an onSleep hook. This lets retry timings, and files that appear in the middle
 * of a read, be checked without real waiting. The activity log goes to run.log, and logLines reads
 * it back line by line for comparison. LoadJobCommandTest adds a preset folder and a console
 * folder for the job-command path.
 */
#include "jobs/current_job_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/press_format_facts_for_tests.h"
#include "jobs/jdf_document.h"
#include "jobs/test_support.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/read_limits.h"
#include "platform/temp_folder_for_tests.h"
#include "xml/allocation_counter_for_tests.h"

namespace kestavo::jobs {
namespace {

using std::chrono::milliseconds;
using Texts = std::vector<std::string>;

// Front with a nameless separation between two named ones, Back with one; print
// conditions for some of them.
constexpr const char* kTwoSidedJob = R"(<?xml version="1.0" encoding="UTF-8"?>
<JDF DescriptiveName="Job 7" Status="Ready">
 <ResourcePool>
  <InkZoneProfile ID="sheet">
   <InkZoneProfile Side="Front" Transfer="TRUE">
    <InkZoneProfile Separation="Cyan" ZoneSettingsX="0.1 0.2  " mr:InkSweep="12.5"
        sRGB="1 0.5 0"/>
    <InkZoneProfile Separation="" ZoneSettingsX="0 0"/>
    <InkZoneProfile Separation="Black" ZoneSettingsX="0.3 0.4" sRGB=" 0 0 1 "/>
   </InkZoneProfile>
   <InkZoneProfile Side="Back" Transfer="false">
    <InkZoneProfile Separation="Yellow" ZoneSettingsX="0.5" mr:InkSweep="abc" sRGB="0.5 0.5"/>
   </InkZoneProfile>
  </InkZoneProfile>
  <PrintCondition Side="Front">
   <PrintCondition Separation="Cyan" Density="1.40 " MeasuredDensity="1.38	"
       TargetDensityPerUnit="1.45" UpdateUnit="FALSE " KeyStatus="Locked"/>
   <PrintCondition Separation="Black" UpdateUnit="no" TargetDensityPerUnit=""/>
  </PrintCondition>
  <PrintCondition Side="Back">
   <PrintCondition Separation="Yellow" KeyStatus="Open"/>
  </PrintCondition>
  <Preview Side="Front" File="C:\previews\front.png"/>
  <Preview Side="Back" File="back.png"/>
 </ResourcePool>
</JDF>)";

// Only a Back side, without Transfer; the separations carry their own densities for
// readers that do not find a side.
constexpr const char* kBackOnlyJob = R"(<JDF DescriptiveName="Back job">
 <InkZoneProfile>
  <InkZoneProfile Side="Back">
   <InkZoneProfile Separation="Cyan" ZoneSettingsX="0.1" Density="1.2 " UpdateUnit="false"
       TargetDensityPerUnit="1.3"/>
   <InkZoneProfile Separation="Magenta" ZoneSettingsX="0.2"/>
  </InkZoneProfile>
 </InkZoneProfile>
 <PrintCondition Side="Back"><PrintCondition Separation="Cyan" Density="1.5"/></PrintCondition>
</JDF>)";

// Neither side partitions nor a zone profile: readJob still answers true, with no units and
// frontUnitCount 0.
constexpr const char* kNoInkZonesJob = R"(<JDF DescriptiveName="Empty job"><ResourcePool/></JDF>)";

// The reader is declared last, so every member it holds a reference to is constructed before it.
class CurrentJobReaderTest : public ::testing::Test {
 protected:
  // Logging is switched on so each test can compare the exact lines written.
  CurrentJobReaderTest() {
    log.setEnabled(true);
    log.setLogFile(temp / "run.log");
  }

  // EXPECT_TRUE keeps a failed write visible without stopping the test.
  std::string writeJob(const std::string& name, const std::string& text) {
    const std::string path = temp / name;
    EXPECT_TRUE(platform::writeFile(path, text));
    return path;
  }

  Texts logLines() const { return testing::logTexts(temp / "run.log"); }

  platform::TempFolderForTests temp;
  testing::ActingClock clock;
  log::ActivityLog log{clock};
  config::Configuration configuration;
  config::PressFormatFactsForTests formats;
  JobState state;
  InkKeyJob sendJob;
  InkKeyJob readbackJob;
  InkKeyJob previewJob;
  InkKeyJob currentKeysJob;
  std::string couchName = "Couch 7";
  Texts presetWrites;
  bool presetWriterSucceeds = true;
  // The current-job and current-keys paths name files in the temp folder, which each test writes
  // or leaves missing. The name query returns couchName, and the preset writer records each folder
  // and answers presetWriterSucceeds.
  CurrentJobReader reader{log,
                          clock,
                          configuration,
                          formats,
                          state,
                          {sendJob, readbackJob, previewJob, currentKeysJob},
                          {temp / "currentjob.xml", temp / "currentkeys.xml"},
                          [this] { return couchName; },
                          [this](const std::string& folder) {
                            presetWrites.push_back(folder);
                            return presetWriterSucceeds;
                          }};
};

// One readJob case: the command it runs under and the state and rows it must leave.
struct SideCase {
  const char* description;
  const char* document;
  int dualConsole;
  bool frontCommand;
  bool twoSided;
  int frontUnitCount;
  Texts sides;
  Texts separations;
  bool transferFront;
  bool transferBack;
};

TEST_F(CurrentJobReaderTest, ReadsTheWantedSideOrFallsBackToTheFlatDocument) {
  // In the two-sided document, Transfer is TRUE in front and false at the back. The back-only
  // document has no Transfer, so both flags come on. Its flat readings leave both false because
  // readJob clears them, although the loop sets them true beforehand.
  const SideCase cases[] = {
      {"two sides: front units first, the nameless one only counted", kTwoSidedJob, 0, true,
       true, 3, {"front", "front", "back"}, {"Cyan", "Black", "Yellow"}, true, false},
      {"two sides read from the back on a back command", kTwoSidedJob, 1, false, true, 3,
       {"front", "front", "back"}, {"Cyan", "Black", "Yellow"}, true, false},
      {"back command on a back-only document", kBackOnlyJob, 1, false, false, 2,
       {"back", "back"}, {"Cyan", "Magenta"}, true, true},
      {"front command on a back-only document: flat", kBackOnlyJob, 1, true, false, 2,
       {"front", "front"}, {"Cyan", "Magenta"}, false, false},
      {"back command without two consoles: flat", kBackOnlyJob, 0, false, false, 2,
       {"front", "front"}, {"Cyan", "Magenta"}, false, false},
      {"no ink zones at all", kNoInkZonesJob, 0, true, false, 0, {}, {}, false, false},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.description);
    // A fresh state per case, so no flag carries over between cases.
    state = JobState{};
    // A stale count of 99 proves readJob resets it; the no-ink-zones case must end at 0.
    state.frontUnitCount = 99;
    state.dualConsole = c.dualConsole;
    state.frontCommand = c.frontCommand;
    // Set true so the flat cases show that readJob clears the flags.
    sendJob.transferFront = sendJob.transferBack = true;

    ASSERT_TRUE(reader.readJob(writeJob("job.xml", c.document)));
    EXPECT_EQ(state.twoSided, c.twoSided);
    EXPECT_EQ(state.frontUnitCount, c.frontUnitCount);
    EXPECT_EQ(sendJob.side, c.sides);
    EXPECT_EQ(sendJob.separation, c.separations);
    EXPECT_EQ(sendJob.transferFront, c.transferFront);
    EXPECT_EQ(sendJob.transferBack, c.transferBack);
  }
}

TEST_F(CurrentJobReaderTest, UnitsTakeDensitiesAndUpdateFromTheirPrintConditions) {
  // The Cyan condition gives trimmed densities (the blank after "1.40" and the tab after "1.38"
  // go), target 1.45 and update false. Black's condition has no densities and an empty target,
  // giving 0. Yellow's sweep "abc" reads as 0 without a log line, so only the job-name line is
  // logged.
  ASSERT_TRUE(reader.readJob(writeJob("job.xml", kTwoSidedJob)));

  EXPECT_EQ(sendJob.keys, (Texts{"0.1 0.2", "0.3 0.4", "0.5"}));
  EXPECT_EQ(sendJob.inkSweep, (std::vector<double>{12.5, 0.0, 0.0}));
  EXPECT_EQ(sendJob.density, (Texts{"1.40", "", ""}));
  EXPECT_EQ(sendJob.measuredDensity, (Texts{"1.38", "", ""}));
  EXPECT_EQ(sendJob.targetDensity, (std::vector<double>{1.45, 0.0, 0.0}));
  // "FALSE " is false; "no" and a print condition without UpdateUnit are true.
  EXPECT_EQ(sendJob.update, (std::vector<bool>{false, true, true}));
  // readJob fills no key status; the display reads do.
  EXPECT_TRUE(sendJob.keyStatus.empty());
  // Each unit starts with the display colour text "0 0 0" and packed colour 0 until a preview sets
  // them.
  EXPECT_EQ(sendJob.displayColorText, (Texts{"0 0 0", "0 0 0", "0 0 0"}));
  EXPECT_EQ(sendJob.displayColor, (std::vector<std::uint32_t>{0, 0, 0}));
  EXPECT_EQ(state.jobName, "Job 7");
  EXPECT_EQ(sendJob.status, "Ready");
  EXPECT_EQ(logLines(), (Texts{"job name from preset file Job 7 job name from couch Couch 7"}));
}

TEST_F(CurrentJobReaderTest, FlatDocumentReadsDensitiesFromTheSeparations) {
  // The flat read takes Density, TargetDensityPerUnit and UpdateUnit from each separation, and the
  // back print condition's Density 1.5 is not used. The send name is the fixed one, and Status
  // falls back to MakeReady.
  ASSERT_TRUE(reader.readJob(writeJob("job.xml", kBackOnlyJob)));
  EXPECT_EQ(sendJob.density, (Texts{"1.2", ""}));
  EXPECT_EQ(sendJob.targetDensity, (std::vector<double>{1.3, 0.0}));
  EXPECT_EQ(sendJob.update, (std::vector<bool>{false, true}));
  EXPECT_EQ(sendJob.name, "sendtarnconnect");
  EXPECT_EQ(state.jobName, "Back job");
  EXPECT_EQ(sendJob.status, "MakeReady");
}

TEST_F(CurrentJobReaderTest, NumbersThatAreNotFiniteAreReadAsZeroWithALogLine) {
  constexpr const char* kJob = R"(<JDF DescriptiveName="Job 8">
 <InkZoneProfile>
  <InkZoneProfile Side="Front">
   <InkZoneProfile Separation="Cyan" ZoneSettingsX="0.1 nan 0.3  inf 1e999 " mr:InkSweep="NaN"/>
   <InkZoneProfile Separation="Black" ZoneSettingsX="-INF,0.5 0.25" mr:InkSweep="inf"/>
   <InkZoneProfile Separation="Gold" ZoneSettingsX="0.2 abc" mr:InkSweep="7.5"/>
  </InkZoneProfile>
 </InkZoneProfile>
 <PrintCondition Side="Front">
  <PrintCondition Separation="Black" TargetDensityPerUnit="-nan"/>
 </PrintCondition>
</JDF>)";
  // Cyan's nan, inf and the overflowing 1e999 give one line together. "-INF,0.5" keeps its comma.
  // "abc" in Gold stays as text and is not logged.
  ASSERT_TRUE(reader.readJob(writeJob("job.xml", kJob)));
  EXPECT_EQ(sendJob.keys, (Texts{"0.1 0 0.3  0 0", "0,0.5 0.25", "0.2 abc"}));
  EXPECT_EQ(sendJob.inkSweep, (std::vector<double>{0.0, 0.0, 7.5}));
  EXPECT_EQ(sendJob.targetDensity, (std::vector<double>{0.0, 0.0, 0.0}));
  // Within each separation, lines follow the reading order: zones, sweep, then target.
  const Texts expected = {"not a finite number taken as 0: ZoneSettingsX of Cyan",
                          "not a finite number taken as 0: mr:InkSweep of Cyan",
                          "not a finite number taken as 0: ZoneSettingsX of Black",
                          "not a finite number taken as 0: mr:InkSweep of Black",
                          "not a finite number taken as 0: TargetDensityPerUnit of Black"};
  Texts logged = logLines();
  ASSERT_FALSE(logged.empty());
  logged.erase(logged.begin());  // the job names
  EXPECT_EQ(logged, expected);

  // Solvane's current job and current keys are read the same way.
  writeJob("currentjob.xml", kJob);
  writeJob("currentkeys.xml", kJob);
  // The preview is given its path; readCurrentKeys uses the fixture's current-keys path.
  ASSERT_TRUE(reader.readJobPreview(temp / "currentjob.xml"));
  reader.readCurrentKeys();
  EXPECT_EQ(previewJob.keys, sendJob.keys);
  EXPECT_EQ(previewJob.inkSweep, sendJob.inkSweep);
  EXPECT_EQ(currentKeysJob.keys, sendJob.keys);
}

// Only the word false, in any letter case and with trailing blanks trimmed, clears the flag. A
// leading blank, "0", an empty value or no attribute leave it true.
TEST_F(CurrentJobReaderTest, UpdateUnitIsFalseOnlyForTheWordFalse) {
  const struct {
    const char* attribute;
    bool update;
  } cases[] = {
      {R"(UpdateUnit="FALSE ")", false}, {R"(UpdateUnit="false")", false},
      {R"(UpdateUnit="False	")", false}, {R"(UpdateUnit=" false")", true},
      {R"(UpdateUnit="")", true},        {R"(UpdateUnit="0")", true},
      {"", true},
  };
  for (const auto& c : cases) {
    // A minimal one-sided document whose only print condition carries the case's attribute.
    const std::string document =
        std::string(R"(<JDF><InkZoneProfile><InkZoneProfile Side="Front">)") +
        R"(<InkZoneProfile Separation="Cyan" ZoneSettingsX="0"/></InkZoneProfile>)" +
        R"(</InkZoneProfile><PrintCondition Side="Front"><PrintCondition Separation="Cyan" )" +
        c.attribute + "/></PrintCondition></JDF>";
    ASSERT_TRUE(reader.readJob(writeJob("job.xml", document)));
    EXPECT_EQ(sendJob.update, std::vector<bool>{c.update}) << c.attribute;
  }
}

// The document name is sent only under the first two format strings, which differ only in letter
// case. Dropping the blank before the third name, or using another format, gives the fixed name.
TEST_F(CurrentJobReaderTest, SendNameIsTheJobNameOnlyForTheCardFormat) {
  const struct {
    const char* format;
    const char* name;
  } cases[] = {
      {"TarnCard,TarnStrip, Diskora", "Job 7"},
      {"tarncard,tarnstrip, DISKORA", "Job 7"},
      {"TarnCard,TarnStrip,Diskora", "sendtarnconnect"},
      {"Hamada", "sendtarnconnect"},
  };
  for (const auto& c : cases) {
    configuration.PRESS_FORMAT = c.format;
    ASSERT_TRUE(reader.readJob(writeJob("job.xml", kTwoSidedJob)));
    EXPECT_EQ(sendJob.name, c.name) << c.format;
  }
}

// The empty file gets two lines: the first series has no stable path to name, and the parse of the
// empty text fails.
TEST_F(CurrentJobReaderTest, UnreadableJobFailsWithItsLogLineAndLeavesSendJobEmpty) {
  const struct {
    const char* description;
    const char* text;  // nullptr: no file at all
    Texts log;
  } cases[] = {
      {"not xml", "this is not xml", {"cannot load xml:this is not xml"}},
      {"mismatched end tag", "<JDF><a></b></JDF>", {"cannot load xml:<JDF><a></b></JDF>"}},
      // An empty file never becomes stable, so the first series of tries has no path.
      {"empty file", "", {"cannot read loop file:", "cannot load xml:"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    // A fresh log per case, so each case's lines are compared alone.
    platform::deleteFile(temp / "run.log");
    // An old unit is put in first, to show that readJob empties the send job even when it fails.
    sendJob.appendUnit("front", "Old", "1", 0, "", "", 0, true);
    EXPECT_FALSE(reader.readJob(writeJob("job.xml", c.text)));
    EXPECT_EQ(logLines(), c.log);
    EXPECT_EQ(sendJob.unitCount(), 0u);
  }
}

TEST_F(CurrentJobReaderTest, ABrokenJobIsQuotedShortAndOnOneLine) {
  // A text with CR LF inside and 100000 more bytes. The logged excerpt must show the line breaks
  // escaped, stay on one line, end with the whole size in bytes and keep the log under 1000 bytes.
  std::string garbage = "<JDF>\r\n(2024-01-31 08:05:03.7) send job file to press\r\n";
  garbage += std::string(100000, 'x');
  EXPECT_FALSE(reader.readJob(writeJob("job.xml", garbage)));

  const std::string logFile = platform::readFile(temp / "run.log").value_or("");
  ASSERT_EQ(logLines().size(), 1u) << logFile;
  // rfind at position 0 checks that the line starts with this prefix, the CR LF written as
  // backslash escapes.
  EXPECT_EQ(logLines()[0].rfind("cannot load xml:<JDF>\\r\\n(2024-01-31", 0), 0u) << logFile;
  EXPECT_NE(logLines()[0].find("...(" + std::to_string(garbage.size()) + " bytes)"),
            std::string::npos)
      << logFile;
  EXPECT_LT(logFile.size(), 1000u);
}

TEST_F(CurrentJobReaderTest, MissingJobIsTriedTwiceWithThreeRetriesEach) {
  // Nothing is ever written here, so the stable path stays empty and the first failure line names
  // no file.
  const std::string path = temp / "job.xml";
  const auto start = clock.monotonic();
  EXPECT_FALSE(reader.readJob(path));
  EXPECT_EQ(logLines(), (Texts{"cannot read loop file:", "cannot read loop file:" + path}));
  // One stability poll, then two series of three 5 ms retries.
  EXPECT_EQ(clock.waitedSince(start), milliseconds(2 + 15 + 15));
}

TEST_F(CurrentJobReaderTest, JobThatAppearsDuringTheRetriesIsRead) {
  const std::string path = temp / "job.xml";
  int sleeps = 0;
  // The file appears on the third sleep, while the retries still run, and a later attempt reads
  // it.
  clock.onSleep = [&] {
    if (++sleeps == 3) platform::writeFile(path, kBackOnlyJob);
  };
  EXPECT_TRUE(reader.readJob(path));
  EXPECT_EQ(sendJob.separation, (Texts{"Cyan", "Magenta"}));
}

TEST_F(CurrentJobReaderTest, RidezaInstallationCopiesTheSentRowsToTheReadback) {
  readbackJob.keys = {"10,20", "30,40"};
  readbackJob.side = {"back", "back"};
  readbackJob.separation = {"Spot", "Spot"};

  // With the flag off the readback rows stay. With it on, the readback's two rows take the sent
  // keys and front sides, and their separations stay Spot.
  configuration.RIDEZA_INSTALLATION = false;
  ASSERT_TRUE(reader.readJob(writeJob("job.xml", kTwoSidedJob)));
  EXPECT_EQ(readbackJob.keys, (Texts{"10,20", "30,40"}));

  configuration.RIDEZA_INSTALLATION = true;
  ASSERT_TRUE(reader.readJob(writeJob("job.xml", kTwoSidedJob)));
  EXPECT_EQ(readbackJob.keys, (Texts{"0.1 0.2", "0.3 0.4"}));
  EXPECT_EQ(readbackJob.side, (Texts{"front", "front"}));
  EXPECT_EQ(readbackJob.separation, (Texts{"Spot", "Spot"}));
}

TEST_F(CurrentJobReaderTest, PreviewSetsImagesAndDisplayColoursOfTheSendJob) {
  ASSERT_TRUE(reader.readJob(writeJob("job.xml", kTwoSidedJob)));
  // Cleared after readJob to show that the preview, which finds two front partitions, sets it
  // again.
  state.twoSided = false;
  ASSERT_TRUE(reader.readJobPreview(writeJob("currentjob.xml", kTwoSidedJob)));

  EXPECT_EQ(sendJob.previewFront, "C:\\previews\\front.png");
  EXPECT_EQ(sendJob.previewBack, "back.png");
  EXPECT_TRUE(state.twoSided);
  EXPECT_EQ(previewJob.separation, (Texts{"Cyan", "Black", "Yellow"}));
  EXPECT_EQ(previewJob.keys, (Texts{"0.1 0.2", "0.3 0.4", "0.5"}));
  // The preview walk asks for no key status, so each unit gets an empty one.
  EXPECT_EQ(previewJob.keyStatus, (Texts{"", "", ""}));
  EXPECT_TRUE(previewJob.transferFront);
  EXPECT_FALSE(previewJob.transferBack);

  // "1 0.5 0" and " 0 0 1 ": three components; "0.5 0.5" has only two and keeps the
  // colour it had.
  EXPECT_EQ(sendJob.displayColorText, (Texts{"1,0.5,0", "0,0,1", "0.5,0.5"}));
  // 1 becomes 255 and 0.5 becomes 127.5, cut to 127, giving 255 + 127 * 256. Blue 1 gives 255 *
  // 65536. "0.5 0.5" keeps 0.
  EXPECT_EQ(sendJob.displayColor,
            (std::vector<std::uint32_t>{255 + 127 * 256, 255 * 65536, 0}));
}

TEST_F(CurrentJobReaderTest, PreviewWithMoreSeparationsThanTheSendJobLeavesTheRestAlone) {
  // A send job of one unit takes only the first colour; the preview's other two separations are
  // dropped.
  sendJob.appendUnit("front", "Cyan", "0", 0, "", "", 0, true);
  ASSERT_TRUE(reader.readJobPreview(writeJob("currentjob.xml", kTwoSidedJob)));
  EXPECT_EQ(sendJob.displayColorText, (Texts{"1,0.5,0"}));
  EXPECT_EQ(sendJob.displayColor, (std::vector<std::uint32_t>{255 + 127 * 256}));
}

TEST_F(CurrentJobReaderTest, PreviewOfAMissingCurrentJobGivesUpSilentlyAfterFortyTries) {
  previewJob.appendUnit("front", "Old", "1", 0, "", "", 0, true);
  const auto start = clock.monotonic();
  // Forty tries wait 39 times 50 ms. A missing file is no refusal, so nothing is logged, and the
  // preview is still cleared.
  EXPECT_FALSE(reader.readJobPreview(temp / "currentjob.xml"));
  EXPECT_EQ(clock.waitedSince(start), milliseconds(39 * 50));
  EXPECT_TRUE(logLines().empty());
  EXPECT_EQ(previewJob.unitCount(), 0u);
}

// A run that was given no Solvane files (the command line's conversions) has nothing to
// wait for.
TEST_F(CurrentJobReaderTest, WithoutSolvaneFilesNamedNothingIsWaitedFor) {
  // Built with empty file paths, and the preview is given an empty path as well.
  CurrentJobReader withoutFiles(log, clock, configuration, formats, state,
                                {sendJob, readbackJob, previewJob, currentKeysJob}, {});
  previewJob.appendUnit("front", "Old", "1", 0, "", "", 0, true);
  const auto start = clock.monotonic();
  EXPECT_FALSE(withoutFiles.readJobPreview(""));
  withoutFiles.readCurrentKeys();
  // Zero waited: neither read tries or sleeps.
  EXPECT_EQ(clock.waitedSince(start), milliseconds(0));
  EXPECT_EQ(previewJob.unitCount(), 0u);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(CurrentJobReaderTest, BrokenSolvaneFilesAreLoggedAsEmpty) {
  writeJob("currentjob.xml", "<JDF><a></b></JDF>");
  writeJob("currentkeys.xml", "not a document");
  previewJob.appendUnit("front", "Old", "1", 0, "", "", 0, true);
  currentKeysJob.appendUnit("front", "Old", "1", 0, "", "", 0, true);

  // Unparsable files log "empty currentjob" and "empty currentkeys" and leave both records
  // cleared.
  EXPECT_FALSE(reader.readJobPreview(temp / "currentjob.xml"));
  reader.readCurrentKeys();

  EXPECT_EQ(logLines(), (Texts{"empty currentjob", "empty currentkeys"}));
  EXPECT_EQ(previewJob.unitCount(), 0u);
  EXPECT_EQ(currentKeysJob.unitCount(), 0u);
}

TEST_F(CurrentJobReaderTest, CurrentKeysCarryTheKeyStatusOfTheirPrintConditions) {
  writeJob("currentkeys.xml", kTwoSidedJob);
  currentKeysJob.name = "old";
  // clear() empties the name as well as the rows. Key status comes per separation: Locked for
  // Cyan, empty for Black, which has no condition, and Open for the back Yellow.
  reader.readCurrentKeys();
  EXPECT_EQ(currentKeysJob.name, "");
  EXPECT_EQ(currentKeysJob.separation, (Texts{"Cyan", "Black", "Yellow"}));
  EXPECT_EQ(currentKeysJob.keyStatus, (Texts{"Locked", "", "Open"}));
  EXPECT_EQ(currentKeysJob.side, (Texts{"front", "front", "back"}));
}

// A document larger than any real job is refused unread, with the file, its size and
// the limit in the log, wherever Solvane puts it.
TEST_F(CurrentJobReaderTest, OversizedJobDocumentsAreRefusedUnreadWithTheirSizeAndTheLimit) {
  // One byte over the limit, so the file is refused unread.
  const std::uint64_t size = platform::kJobDocumentLimit + 1;
  const std::string tooLarge = " (" + std::to_string(size) + " bytes, over the limit of " +
                               std::to_string(platform::kJobDocumentLimit) + " bytes)";
  // The job read logs three lines. The stable path is refused at once and logged as unreadable,
  // then the series on the named path is refused too, and its refusal line comes before the final
  // failure. The current job and current keys each log only the refusal line.
  const struct {
    const char* name;
    std::function<void()> read;
    Texts log;
  } cases[] = {
      {"job.xml",
       [&] { EXPECT_FALSE(reader.readJob(temp / "job.xml")); },
       {"cannot read loop file:" + temp / "job.xml",
        "file too large: " + temp / "job.xml" + tooLarge,
        "cannot read loop file:" + temp / "job.xml"}},
      {"currentjob.xml",
       [&] { EXPECT_FALSE(reader.readJobPreview(temp / "currentjob.xml")); },
       {"file too large: " + temp / "currentjob.xml" + tooLarge}},
      {"currentkeys.xml", [&] { reader.readCurrentKeys(); },
       {"file too large: " + temp / "currentkeys.xml" + tooLarge}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::deleteFile(temp / "run.log");
    writeJob(c.name, kTwoSidedJob);
    // The length is set after writing, so the size alone causes the refusal.
    ASSERT_TRUE(platform::setFileLengthForTests(temp / c.name, size));
    c.read();
    EXPECT_EQ(logLines(), c.log);
    // No record gains units in any case.
    EXPECT_EQ(sendJob.unitCount() + previewJob.unitCount() + currentKeysJob.unitCount(), 0u);
    // Deleted so this oversized file does not stay into later cases.
    platform::deleteFile(temp / c.name);
  }
}

// What a job document may cost while it is read, per byte of the file: the text, and the
// tree the parser's budget allows with the unused rest of its arena.
constexpr std::size_t kPeakBytesPerDocumentByte = 20;

// The largest job the limit lets through, of the shape that costs most per byte (empty
// elements, as close together as the parser's budget accepts), is read within its bound,
// and every byte of it goes back afterwards.
TEST_F(CurrentJobReaderTest, TheLargestAcceptedJobStaysWithinItsBoundAndGoesBackWhole) {
  // Exactly at the limit: the largest document the reader accepts.
  const std::size_t size = platform::kJobDocumentLimit;
  // Builds a document of exactly `size` bytes: the root, as many "<b/>" units with `padding`
  // blanks as fit before the closing tag, then blanks to fill.
  const auto job = [&](std::size_t padding) {
    const std::string close = "</JDF>";
    std::string text = "<JDF DescriptiveName=\"Large\">";
    const std::string unit = "<b/>" + std::string(padding, ' ');
    while (text.size() + unit.size() + close.size() <= size) text += unit;
    // Fills the gap left by the last unit that did not fit, so the total is exactly size.
    text += std::string(size - text.size() - close.size(), ' ');
    return text + close;
  };
  std::size_t padding = 0;
  while (padding < 64 && !parseJdf(job(padding))) ++padding;
  writeJob("job.xml", job(padding));

  // Measured around readJob alone: live bytes before, the peak reset, then the peak above the
  // starting level.
  const std::size_t before = kestavo::testing::liveBytes();
  kestavo::testing::resetPeak();
  const bool read = reader.readJob(temp / "job.xml");
  const std::size_t peak = kestavo::testing::peakBytes() - before;
  const std::size_t after = kestavo::testing::liveBytes();

  EXPECT_TRUE(read);
  // At most 20 bytes per document byte at the peak; the message reports the padding used and the
  // ratio reached.
  EXPECT_LE(peak, kPeakBytesPerDocumentByte * size)
      << "padding " << padding << ": " << peak / size << " bytes per byte";
  // Of megabytes, at most a few log texts may stay.
  EXPECT_LT(after, before + 4096);
}

class LoadJobCommandTest : public CurrentJobReaderTest {
 protected:
  // Adds a preset folder with a subfolder, a leftover file, the job and a notes file, plus the
  // current files the command reads. The console folder is where preset files go.
  LoadJobCommandTest() {
    EXPECT_TRUE(platform::makeDirectory(preset));
    EXPECT_TRUE(platform::makeDirectory(preset + "/keep"));
    EXPECT_TRUE(platform::writeFile(preset + "/keep/inner.txt", "stays"));
    EXPECT_TRUE(platform::writeFile(preset + "/old.tmp", "left over"));
    EXPECT_TRUE(platform::writeFile(preset + "/job.xml", kTwoSidedJob));
    EXPECT_TRUE(platform::writeFile(preset + "/notes.txt", "first"));
    writeJob("currentjob.xml", kTwoSidedJob);
    writeJob("currentkeys.xml", kTwoSidedJob);
    // The snapshot and the deletions work on this folder.
    configuration.PATH_PRESETDIR = preset;
    configuration.PATH_INPUTPRESSPRESETDIR = temp / "console";
  }

  const std::string preset = temp / "preset";
};

TEST_F(LoadJobCommandTest, RemovesOnlyTheFilesThatWereThereBeforeTheJobWasRead) {
  // While the job is being read, Solvane drops the next job and rewrites a file.
  bool acted = false;
  // On the first sleep, which falls during the job's reads, a new job appears and notes.txt is
  // rewritten longer. Both changes come after the snapshot, so both stay, while old.tmp and the
  // job go and the subfolder is left alone.
  clock.onSleep = [&] {
    if (acted) return;
    acted = true;
    platform::writeFile(preset + "/job_b.xml", kBackOnlyJob);
    platform::writeFile(preset + "/notes.txt", "second, longer");
  };

  EXPECT_TRUE(reader.loadJobCommand(preset + "/job.xml"));

  EXPECT_EQ(sendJob.separation, (Texts{"Cyan", "Black", "Yellow"}));
  EXPECT_FALSE(platform::fileExists(preset + "/job.xml"));
  EXPECT_FALSE(platform::fileExists(preset + "/old.tmp"));
  EXPECT_TRUE(platform::fileExists(preset + "/job_b.xml"));
  EXPECT_EQ(platform::readFile(preset + "/notes.txt"), "second, longer");
  EXPECT_TRUE(platform::fileExists(preset + "/keep/inner.txt"));
  // The preview, the current keys and the display colours were all refreshed after the job.
  EXPECT_EQ(previewJob.unitCount(), 3u);
  EXPECT_EQ(currentKeysJob.keyStatus, (Texts{"Locked", "", "Open"}));
  EXPECT_EQ(sendJob.displayColorText[0], "1,0.5,0");
  // The default format writes no preset files.
  EXPECT_TRUE(presetWrites.empty());
}

TEST_F(LoadJobCommandTest, MullerMartiniWritesThePresetFolder) {
  // This format's traits ask for preset files, written into the console folder plus "\\PRESET".
  configuration.PRESS_FORMAT = "m\xC3\xBCller martini";
  EXPECT_TRUE(reader.loadJobCommand(preset + "/job.xml"));
  EXPECT_EQ(presetWrites, (Texts{temp / "console" + "\\PRESET"}));
}

TEST_F(LoadJobCommandTest, AJobWhosePresetFilesCannotBeWrittenStays) {
  configuration.PRESS_FORMAT = "m\xC3\xBCller martini";
  // A failing writer keeps the job and the whole folder, and the job is logged as kept.
  presetWriterSucceeds = false;
  EXPECT_FALSE(reader.loadJobCommand(preset + "/job.xml"));
  EXPECT_TRUE(platform::fileExists(preset + "/job.xml"));
  EXPECT_TRUE(platform::fileExists(preset + "/old.tmp"));
  EXPECT_EQ(logLines().back(), "job kept, not transfered:" + preset + "/job.xml");
}

}  // namespace
}  // namespace kestavo::jobs
