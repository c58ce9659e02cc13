/*
 * Drives JobSender against real files in the fixture's temporary folders. Each test drops job
 * files into the preset folder, sends them through a fresh sender and checks the outcome, the
 * files left behind, the status file, the log lines and CycleState. Where a test sets one, it also
 * checks the recorded transfer history. Recording fakes for the FTP, card and serial board links
 * keep what a send hands them. The fixture clock moves its monotonic time forward on each sleep
 * and can run a hook at that moment to change files in the middle of a send.
 */
#include "cycle/job_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cycle/send_save_test_support.h"
#include "platform/files.h"

namespace kestavo::cycle {
namespace {

using std::chrono::seconds;

// Stays open until a test clears open. Each upload or put is kept as one line of text and always
// succeeds, so the order of the calls can be compared as strings.
class RecordingFtp : public FtpDelivery {
 public:
  bool isOpen() const override { return open; }
  bool uploadJob(const std::string& folder, const std::string& fileName) override {
    calls.push_back("upload " + folder + " | " + fileName);
    return true;
  }
  bool putFile(const std::string& localPath, const std::string& remoteName) override {
    calls.push_back("put " + localPath + " | " + remoteName);
    return true;
  }
  bool open = true;
  std::vector<std::string> calls;
};

// Returns the test's plan whatever facts it is given and keeps those facts for checking. It
// records each send's card, monotonic moment and unit count; answer decides whether the card took
// the send.
class RecordingCard : public CardDelivery {
 public:
  explicit RecordingCard(platform::Clock& clock) : clock_(clock) {}
  std::vector<CardSend> planJobSends(const CardSendFacts& facts) const override {
    seenFacts = facts;
    return plan;
  }
  bool sendJob(const jobs::InkKeyJob& job, const CardSend& send) override {
    sends.push_back({send.card, clock_.monotonic(), job.unitCount()});
    return answer();
  }
  struct Sent {
    int card;
    std::chrono::steady_clock::time_point at;
    std::size_t units;
  };
  std::vector<CardSend> plan;
  // Whether the card takes a send; a card that does not may say why in the status file.
  std::function<bool()> answer = [] { return true; };
  // mutable because planJobSends is const yet has to keep the facts it was asked with.
  mutable std::optional<CardSendFacts> seenFacts;
  std::vector<Sent> sends;

 private:
  platform::Clock& clock_;
};

// Records the job's unit count with the press size it was handed, and always takes the job.
class RecordingBoard : public SerialBoardDelivery {
 public:
  bool sendJob(const jobs::InkKeyJob& job, int pressUnits, int pressKeys) override {
    calls.push_back({job.unitCount(), pressUnits, pressKeys});
    return true;
  }
  struct Call {
    std::size_t units;
    int pressUnits;
    int pressKeys;
  };
  std::vector<Call> calls;
};

class JobSenderTest : public testing::SendSaveFixture {
 protected:
  JobSenderTest() {
    // Files written by the test are older than the clock's "now".
    clock.set(std::chrono::system_clock::now() + std::chrono::hours(1));
  }

  // Built anew for each send, so every call starts with no job or preset snapshot and copies the
  // fixture's current folders, format and deliveries. The database name is read through the lambda
  // when the send runs. temp is added as a clearing root so the send may empty folders below it.
  JobSender makeSender() {
    // The empty string and the braces fill the sub-format and the clearing roots, in the order the
    // context declares them.
    JobSenderContext context{log,     clock,       configuration, pressPaths,
                             state,   sendJob,     reader,        cycleState,
                             folders, currentJobPath(), [this] { return databaseName; },
                             deliveries, "", {}};
    context.clearingRoots.add(temp.path());
    context.transfers = transfers;
    return JobSender(context);
  }

  // Writes into the preset folder and returns the path; a failed write fails the test, but the
  // path is still returned.
  std::string dropJob(const std::string& name, const std::string& text) {
    const std::string path = folders.presetFolder + "/" + name;
    EXPECT_TRUE(platform::writeFile(path, text));
    return path;
  }

  // A job that cannot be read is judged at once, unless the attempt says otherwise.
  JobOutcome send(const std::string& jobFile, JobAttempt attempt = {true, false}) {
    // The second flag marks a repeat, which returns before any status, report or send time when
    // delivery fails.
    return makeSender().sendJobToPress(jobFile, attempt);
  }

  // The console file that the fixture's default format writes into the transfer folder.
  std::string csvFile() const { return folders.pressTransferFolder + "/sendtarnconnect.CSV"; }
  // Looks only for the sent text, so a missing status file reads as not sent.
  bool statusSaysSent() const {
    const std::string status = platform::readFile(statusFile()).value_or("");
    return status.find("successful transfered") != std::string::npos;
  }

  // The installed RY4 template below a program folder of the test's own.
  std::string installRyobiTemplate() {
    // The template goes into a Templates folder under temp, beside the program folder app.
    folders.appPath = temp / "app";
    platform::makeDirectory(folders.appPath);
    platform::makeDirectory(temp / "Templates");
    const std::string templ =
        platform::readFile(std::string(KESTAVO_SOURCE_DIR) + "/Templates/ryobitemplate.ry4")
            .value_or("");
    // A missing source template would read as empty; this size check catches that before any row
    // depends on the template.
    EXPECT_EQ(templ.size(), 4000u);
    platform::writeFile(temp / "Templates/ryobitemplate.ry4", templ);
    return templ;
  }

  // What the job-name query answers; empty means the database knows no name.
  std::string databaseName;
  PressDeliveries deliveries;
  // Null unless a test sets up a history, so most sends record no transfer.
  log::TransferHistory* transfers = nullptr;
};

TEST_F(JobSenderTest, WritesTheConsoleFileReportsTheSendAndRemembersIt) {
  const std::string job = dropJob("job.xml", testing::jobDocument(4));
  // A stray file and a subfolder check that a job command removes only files.
  dropJob("leftover.txt", "old");
  platform::makeDirectory(folders.presetFolder + "/keep");

  ASSERT_EQ(send(job), JobOutcome::kDone);

  const std::optional<std::string> csv = platform::readFile(csvFile());
  ASSERT_TRUE(csv.has_value());
  EXPECT_NE(csv->find("CYAN,"), std::string::npos);
  EXPECT_TRUE(statusSaysSent());
  EXPECT_TRUE(logHas("send job file to press"));
  // The database answers empty, so the name comes from the job document.
  EXPECT_EQ(state.jobName, "Job 7");
  EXPECT_EQ(cycleState.lastJobSent, "Job 7");
  EXPECT_EQ(cycleState.lastJobSentAt,
            platform::formatTime("%Y-%m-%d %H:%M:%S", clock.localTime()));

  // The preset folder is emptied of files; folders stay.
  EXPECT_FALSE(platform::fileExists(job));
  EXPECT_FALSE(platform::fileExists(folders.presetFolder + "/leftover.txt"));
  EXPECT_TRUE(platform::directoryExists(folders.presetFolder + "/keep"));

  // The console file just written is the newest press file; it is not a readback.
  EXPECT_EQ(cycleState.lastReadbackFileTime, platform::fileInfo(csvFile())->writeTime);
  // The send moment is the monotonic time, not wall time.
  EXPECT_EQ(cycleState.lastSendTime, clock.monotonic());
  EXPECT_TRUE(cycleState.ignoreNextChange);
}

TEST_F(JobSenderTest, AJobWhoseConsoleFileCannotBeWrittenStaysAndSaysSo) {
  log.setStatus("successful transfered");  // the job before
  const std::string pressFolder = folders.pressTransferFolder;
  // A transfer folder that does not exist makes the console file impossible to write.
  folders.pressTransferFolder = temp / "no-such-press-folder";
  const std::string job = dropJob("job.xml", testing::jobDocument(4));
  const std::string other = dropJob("other.xml", "x");

  ASSERT_EQ(send(job), JobOutcome::kNotDelivered);
  EXPECT_FALSE(statusSaysSent());
  EXPECT_NE(platform::readFile(statusFile()).value_or("").find("Transfer=\"not transfered\""),
            std::string::npos);
  EXPECT_TRUE(logHas("job kept, not transfered:" + job));
  EXPECT_FALSE(logHas("send job file to press"));
  EXPECT_TRUE(platform::fileExists(job));
  EXPECT_TRUE(platform::fileExists(other));
  // A first failed attempt still calls rememberSendTimes(true), so the next change is ignored
  // although nothing was written.
  EXPECT_TRUE(cycleState.ignoreNextChange);
  // rememberLastJob runs only on delivery or refusal, so an undelivered job leaves the last job
  // unset.
  EXPECT_EQ(cycleState.lastJobSent, "");

  // Tried again, failing the same way: the send times stay as they were.
  const std::size_t linesBefore = logLines().size();
  platform::deleteFile(statusFile());
  // Reset so that it shows whether the repeat touches the send times.
  cycleState = CycleState{};
  clock.advance(std::chrono::seconds(1));
  ASSERT_EQ(send(job, {true, true}), JobOutcome::kNotDelivered);
  EXPECT_FALSE(cycleState.lastSendTime.has_value());
  // The status file deleted above stays absent, because a failing repeat writes no status.
  EXPECT_FALSE(platform::fileExists(statusFile()));
  // Only the reader's and the writer's own lines, which the cycle holds back.
  EXPECT_EQ(logLines().size(), linesBefore + 2);

  // The folder is there again: the job goes out and leaves.
  folders.pressTransferFolder = pressFolder;
  // Still flagged as a repeat, a delivered send takes the full success path. other.xml goes too,
  // because the preset snapshot was taken when this job.xml was read.
  ASSERT_EQ(send(job, {true, true}), JobOutcome::kDone);
  EXPECT_TRUE(statusSaysSent());
  EXPECT_FALSE(platform::fileExists(job));
  EXPECT_FALSE(platform::fileExists(other));
}

TEST_F(JobSenderTest, AJobThatCannotBeReadIsKeptUntilItIsJudged) {
  const std::string job = dropJob("job.xml", "<JDF><ResourcePool>");
  // Not judged: a failed read returns kUnreadable at once, before any sleep, send or change to the
  // cycle state.
  EXPECT_EQ(send(job, {false, false}), JobOutcome::kUnreadable);
  EXPECT_TRUE(platform::fileExists(job));
  EXPECT_FALSE(platform::fileExists(csvFile()));
  EXPECT_FALSE(cycleState.ignoreNextChange);

  // Changed while it was read: still being written, even when judged.
  clock.onSleep = [&] { platform::appendFile(job, "</ResourcePool>"); };
  EXPECT_EQ(send(job, {true, false}), JobOutcome::kUnreadable);
  EXPECT_TRUE(platform::fileExists(job));
  clock.onSleep = nullptr;

  // Unchanged and judged: given up as a job without units.
  EXPECT_EQ(send(job, {true, false}), JobOutcome::kDone);
  EXPECT_FALSE(platform::fileExists(job));
  EXPECT_TRUE(logHas("diff no units:4 0"));
}

// File times come from the console's clock; the send's own moment is the monotonic one.
TEST_F(JobSenderTest, APressFileWrittenLaterThanNowIsSeenBySendAndTheSendTimeIsMonotonic) {
  // A console file dated two hours past the clock's now, later than anything the send writes.
  const std::string pressFile = folders.pressTransferFolder + "/console.csv";
  ASSERT_TRUE(platform::writeFile(pressFile, "console"));
  // Later than any file the send writes, and later than the clock.
  const auto later = clock.now() + std::chrono::hours(2);
  std::filesystem::last_write_time(
      pressFile, std::chrono::file_clock::from_sys(
                     std::chrono::time_point_cast<std::chrono::system_clock::duration>(later)));

  ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4))), JobOutcome::kDone);

  // The future-dated console file, not the CSV just written, is the newest press file, so its time
  // is the one remembered.
  EXPECT_EQ(cycleState.lastReadbackFileTime, platform::fileInfo(pressFile)->writeTime);
  EXPECT_EQ(cycleState.lastSendTime, clock.monotonic());
}

TEST_F(JobSenderTest, EverySendIsRecordedForTheOperatorWithItsResultButNotItsQuietRetries) {
  log::TransferHistory history(temp / "appdata/recent-transfers.txt", log, clock);
  transfers = &history;
  ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4, "Sent job"))), JobOutcome::kDone);

  const std::string pressFolder = folders.pressTransferFolder;
  folders.pressTransferFolder = temp / "no-such-press-folder";
  const std::string kept = dropJob("job.xml", testing::jobDocument(4, "Kept job"));
  // The first failed attempt records a transfer; the repeat returns before recording, which leaves
  // three events in all.
  ASSERT_EQ(send(kept), JobOutcome::kNotDelivered);
  ASSERT_EQ(send(kept, {true, true}), JobOutcome::kNotDelivered);
  folders.pressTransferFolder = pressFolder;
  platform::deleteFile(kept);

  // Three units against a press of four with the hot folder off: refused, and recorded with the
  // refusal as its reason.
  ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(3, "Small job"))), JobOutcome::kDone);

  const std::vector<log::TransferEvent> events = history.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].jobName, "Sent job");
  EXPECT_EQ(events[0].result, log::kTransferred);
  // file names the written console file only for console-file delivery; the route is then the bare
  // format name.
  EXPECT_EQ(events[0].file, "sendtarnconnect.CSV");
  EXPECT_EQ(events[0].side, "front");
  EXPECT_EQ(events[0].route, "Hamada");
  EXPECT_EQ(events[0].direction, log::TransferDirection::kToPress);
  EXPECT_EQ(events[1].jobName, "Kept job");
  EXPECT_EQ(events[1].result, log::kNotTransferred);
  EXPECT_EQ(events[1].reason, "job kept for the next attempt");
  EXPECT_EQ(events[2].jobName, "Small job");
  EXPECT_EQ(events[2].reason, "job has 3 units, press has 4");

  // The pictures show the job that reached the console, not the ones after it.
  EXPECT_EQ(cycleState.lastDeliveredJob.name, "Sent job");
  EXPECT_EQ(cycleState.lastDeliveredJob.unitCount(), 4u);
  EXPECT_FALSE(cycleState.lastDeliveredAt.empty());
}

TEST_F(JobSenderTest, AFailedSendIsRecordedWithTheReasonItsLinkGaveNotAnOlderOne) {
  log::TransferHistory history(temp / "appdata/recent-transfers.txt", log, clock);
  transfers = &history;
  configuration.PRESS_FORMAT = "TarnCard,TarnStrip, Diskora";
  state.pressUnits = 4;
  RecordingCard card(clock);
  // One send to card 0, side 0, with four units.
  card.plan = {{0, 0, 4}};
  deliveries.card = &card;
  // A stale reason already in the status file, which must not be taken for this send's.
  log.setStatus("not transfered", "an older reason");

  // The card refuses without writing anything, so the status entries equal those from before and
  // no reason is prefixed.
  card.answer = [] { return false; };
  ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4))), JobOutcome::kNotDelivered);
  // This time the card writes its own reason during the send, so the entries differ and that Error
  // leads the recorded reason.
  card.answer = [this] {
    log.setStatus("not transfered", "no answer from the card");
    return false;
  };
  ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4))), JobOutcome::kNotDelivered);

  const std::vector<log::TransferEvent> events = history.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].reason, "job kept for the next attempt");
  EXPECT_EQ(events[1].reason, "no answer from the card; job kept for the next attempt");
  EXPECT_EQ(events[1].route, "TarnCard,TarnStrip, Diskora, console card");
  // An undelivered send names no file.
  EXPECT_EQ(events[1].file, "");
}

// One row of the unit-check table: the job's units, the press setup and what must follow.
struct UnitCase {
  const char* description;
  int jobUnits;  // -1: the job file cannot be read
  int dualConsole;
  bool hotFolder;
  bool sent;
  const char* logLine;  // nullptr: no unit line
  int pressUnitsAfter;
  // The "Error" of the status file and of the page's last transfer; nullptr: sent.
  const char* refusal;
};

TEST_F(JobSenderTest, AJobWithFewerUnitsThanThePressIsAbandonedUnlessInHotFolderMode) {
  // With the hot folder on, a smaller job shrinks the press to its own count: the unit line is
  // logged, yet the job is sent.
  const UnitCase cases[] = {
      {"fewer units, hot folder off", 3, 0, false, false, "diff no units:4 3", 4,
       "job has 3 units, press has 4"},
      {"fewer units, hot folder on: the press shrinks", 3, 0, true, true, "diff no units:4 3", 3,
       nullptr},
      {"two consoles: no check", 3, 1, false, true, nullptr, 4, nullptr},
      {"as many units as the press", 4, 0, false, true, nullptr, 4, nullptr},
      {"unreadable job, hot folder on: the press keeps its units", -1, 0, true, false,
       "diff no units:4 0", 4, "job has 0 units, press has 4"},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.description);
    // Each row starts from a press of four units, an empty cycle state and no console file, log or
    // status left by the row before.
    platform::deleteFile(csvFile());
    platform::deleteFile(temp / "run.log");
    state.pressUnits = 4;
    state.dualConsole = c.dualConsole;
    pressPaths.automatHotfolder = c.hotFolder;
    cycleState = CycleState{};
    platform::deleteFile(statusFile());
    // A negative count drops no file, so the judged read fails on a path with no file and the job
    // meets the unit check with zero units.
    const std::string job = c.jobUnits < 0 ? folders.presetFolder + "/job.xml"
                                           : dropJob("job.xml", testing::jobDocument(c.jobUnits));

    // Sent or given up, the job's work is done.
    EXPECT_EQ(send(job), JobOutcome::kDone);
    EXPECT_EQ(state.pressUnits, c.pressUnitsAfter);
    EXPECT_EQ(platform::fileExists(csvFile()), c.sent);
    bool unitLine = false;
    for (const std::string& line : logLines()) {
      // rfind at position 0 matches only lines that start with the prefix.
      if (line.rfind("diff no units:", 0) != 0) continue;
      unitLine = true;
      // A unit line in a row that expects none compares against the empty string and fails.
      EXPECT_EQ(line, c.logLine == nullptr ? "" : c.logLine);
    }
    EXPECT_EQ(unitLine, c.logLine != nullptr);

    // A refused job says so where Solvane and the operator look.
    const std::string status = platform::readFile(statusFile()).value_or("");
    if (c.refusal != nullptr) {
      EXPECT_NE(status.find("Transfer=\"not transfered\" Error=\"" + std::string(c.refusal) +
                            "\""),
                std::string::npos)
          << status;
      EXPECT_EQ(cycleState.lastJobRefusal, c.refusal);
      EXPECT_EQ(cycleState.lastJobSentAt,
                platform::formatTime("%Y-%m-%d %H:%M:%S", clock.localTime()));
    } else {
      EXPECT_TRUE(statusSaysSent()) << status;
      EXPECT_EQ(status.find("Error="), std::string::npos) << status;
      EXPECT_EQ(cycleState.lastJobRefusal, "");
    }
    // Only rows that dropped a job document check the name it carries.
    if (c.jobUnits >= 0) {
      EXPECT_EQ(cycleState.lastJobSent, "Job 7");
    }
  }
}

struct NameCase {
  const char* description;
  const char* format;
  const char* descriptiveName;
  const char* databaseName;
  const char* jobName;  // "" : the dispatch is skipped
};

TEST_F(JobSenderTest, TheJobNameComesFromTheDatabaseThenTheJobThenThePressFileName) {
  // For the card format there is no press file name to fall back on, so a job with no name at all
  // skips dispatch.
  const NameCase cases[] = {
      {"database first", "Hamada", "Job 7", "Couch 9", "Couch 9"},
      {"the job's own name", "Hamada", "Job 7", "", "Job 7"},
      {"the press file name", "Hamada", "", "", "sendtarnconnect"},
      {"the card job name is the job's, and there is none", "TarnCard,TarnStrip, Diskora", "",
       "", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.description);
    configuration.PRESS_FORMAT = c.format;
    databaseName = c.databaseName;
    // Cleared for each row, because settleJobName keeps a nonempty name left from before.
    state.jobName.clear();
    cycleState = CycleState{};
    // A fresh card for each row, so sends counts only this row's sends.
    RecordingCard card(clock);
    card.plan = {{0, 0, 4}};
    deliveries.card = &card;

    ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4, c.descriptiveName))),
              JobOutcome::kDone);
    EXPECT_EQ(state.jobName, c.jobName);
    const bool dispatched = std::string(c.jobName) != "";
    // A job without a name skips dispatch: rememberSendTimes(false) still stamps lastSendTime but
    // leaves ignoreNextChange false.
    EXPECT_EQ(cycleState.ignoreNextChange, dispatched);
    EXPECT_EQ(cycleState.lastSendTime, clock.monotonic());
    if (std::string(c.format) == "TarnCard,TarnStrip, Diskora") {
      EXPECT_EQ(card.sends.size(), dispatched ? 1u : 0u);
    }
  }
}

TEST_F(JobSenderTest, SendsPauseTenSecondsWhereThePlanSays) {
  configuration.PRESS_FORMAT = "TarnCard,TarnStrip, Diskora";
  configuration.USE_2_CARDS = "ON";
  state.pressUnits = 4;
  state.frontCommand = false;
  RecordingCard card(clock);
  // The second send goes to the same card as the first, and only it asks for a pause before it.
  card.plan = {{.card = 1, .side = 0, .units = 4},
               {.card = 1, .side = 1, .units = 4, .pauseBefore = true},
               {.card = 0, .side = 1, .units = 4}};
  deliveries.card = &card;

  ASSERT_EQ(send(dropJob("job_b.xml", testing::jobDocument(4))), JobOutcome::kDone);

  ASSERT_EQ(card.sends.size(), 3u);
  // The pause is links::kSameCardPause slept on the fixture clock, which moves monotonic time
  // forward by the full ten seconds.
  EXPECT_EQ(card.sends[1].at - card.sends[0].at, seconds(10));
  EXPECT_EQ(card.sends[2].at - card.sends[1].at, seconds(0));
  EXPECT_EQ(card.sends[0].units, 4u);
  ASSERT_TRUE(card.seenFacts.has_value());
  EXPECT_TRUE(card.seenFacts->useTwoCards);
  // job_b.xml does not contain the name job.xml, so it is not a job command.
  EXPECT_FALSE(card.seenFacts->jobCommand);
  EXPECT_FALSE(card.seenFacts->frontCommand);
  EXPECT_EQ(card.seenFacts->pressUnits, 4);
  // frontUnits counts the sides named front; all four of this document's units are front.
  EXPECT_EQ(card.seenFacts->frontUnits, 4);
  EXPECT_EQ(card.seenFacts->backUnits, 0);
  // The card's answer is not what the status reports.
  EXPECT_FALSE(statusSaysSent());
}

// Solvane marked every side as already on the console: the job is done without a send.
TEST_F(JobSenderTest, AJobWithNoSideToTransferIsDoneWithoutASend) {
  configuration.PRESS_FORMAT = "TarnCard,TarnStrip, Diskora";
  state.pressUnits = 4;
  RecordingCard card(clock);
  // No plan is set, so planJobSends answers an empty list.
  deliveries.card = &card;
  const std::string job = dropJob("job.xml", testing::jobDocument(4));
  // With no sends, allTaken stays true: the job counts as delivered and is removed.
  ASSERT_EQ(send(job), JobOutcome::kDone);
  EXPECT_TRUE(card.sends.empty());
  EXPECT_TRUE(logHas("no side of the job to transfer"));
  EXPECT_FALSE(platform::fileExists(job));
}

// USE_2_CARDS is a flag: only "ON" plans sends to a second card, as only "ON" opens it.
TEST_F(JobSenderTest, OnlyOnExactlyMeansTwoCards) {
  configuration.PRESS_FORMAT = "TarnCard,TarnStrip, Diskora";
  state.pressUnits = 4;
  for (const auto& [value, twoCards] : {std::pair{"ON", true}, std::pair{"on", false},
                                        std::pair{"On", false}, std::pair{"", false}}) {
    SCOPED_TRACE(value);
    configuration.USE_2_CARDS = value;
    // A fresh card for each value, so seenFacts holds only this send's facts.
    RecordingCard card(clock);
    card.plan = {{0, 0, 4}};
    deliveries.card = &card;
    ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4))), JobOutcome::kDone);
    ASSERT_TRUE(card.seenFacts.has_value());
    EXPECT_EQ(card.seenFacts->useTwoCards, twoCards);
  }
}

struct MissingLinkCase {
  const char* format;
  const char* logLine;
};

TEST_F(JobSenderTest, AMissingLinkIsLoggedAndNothingCountsAsSent) {
  // The FTP row fails in putJobOnFtpServer before the job is read; the last row fails in the
  // delivery switch for a format with no route.
  const MissingLinkCase cases[] = {
      {"TarnCard,TarnStrip, Diskora", "no card link for press format TarnCard,TarnStrip, Diskora"},
      {"SerBoard Strip", "no serial board link for press format SerBoard Strip"},
      {"TarnMix", "no FTP link for press format TarnMix"},
      {"Mitsubishi(*.krp)", "no send route for press format Mitsubishi(*.krp)"},
  };
  for (const MissingLinkCase& c : cases) {
    SCOPED_TRACE(c.format);
    configuration.PRESS_FORMAT = c.format;
    // Nothing took the job: it stays for another try.
    ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4))), JobOutcome::kNotDelivered);
    EXPECT_TRUE(logHas(c.logLine));
    EXPECT_FALSE(statusSaysSent());
  }
}

TEST_F(JobSenderTest, TheSerialBoardGetsTheJobWithThePressSize) {
  configuration.PRESS_FORMAT = "SerBoard Strip";
  state.pressKeys = 32;
  RecordingBoard board;
  deliveries.serialBoard = &board;

  ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4))), JobOutcome::kDone);

  ASSERT_EQ(board.calls.size(), 1u);
  EXPECT_EQ(board.calls[0].units, 4u);
  // The press size is the fixture's four units, passed on unchanged.
  EXPECT_EQ(board.calls[0].pressUnits, 4);
  EXPECT_EQ(board.calls[0].pressKeys, 32);
  // reportSent runs only where the format counts its writer's result, and this route does not, so
  // the status does not say sent.
  EXPECT_FALSE(statusSaysSent());
}

TEST_F(JobSenderTest, TheFtpMirrorGetsTheJobCommandBeforeItIsRead) {
  configuration.PRESS_FORMAT = "TarnMix";
  RecordingFtp ftp;
  deliveries.ftp = &ftp;

  const std::string job = dropJob("job.xml", testing::jobDocument(4));
  // job.xml is uploaded by its folder and name.
  ASSERT_EQ(send(job), JobOutcome::kDone);
  const std::string newKeys = folders.presetFolder + "\\newinkkeys.xml";
  platform::writeFile(newKeys, testing::jobDocument(4));
  // newinkkeys.xml is not a job command, so it is put as a plain file by its full path. The
  // backslash before it still splits, as both separators do.
  ASSERT_EQ(send(newKeys), JobOutcome::kDone);
  // A closed link fails before any call, so the third send adds nothing to calls.
  ftp.open = false;
  ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4))), JobOutcome::kNotDelivered);

  const std::vector<std::string> expected = {
      "upload " + folders.presetFolder + " | job.xml",
      "put " + newKeys + " | newinkkeys.xml",
  };
  EXPECT_EQ(ftp.calls, expected);
}

struct CleanUpCase {
  const char* description;
  const char* jobFile;
  const char* format;
  bool otherPresetFileStays;
  bool tempFileStays;
};

TEST_F(JobSenderTest, AJobCommandEmptiesThePresetFolderOtherCommandsOnlyGoThemselves) {
  const CleanUpCase cases[] = {
      {"job.xml", "job.xml", "Hamada", false, true},
      {"job.xml on a Ryobi press empties Temp too", "job.xml", "Ryobi(*.ry4)", false, false},
      {"a front job", "job_f.xml", "Hamada", true, true},
      // A Ryobi send empties Temp once its writer has written, whatever the command.
      {"a front job on a Ryobi press", "job_f.xml", "Ryobi(*.ry4)", true, false},
      {"new ink keys", "newinkkeys.xml", "Hamada", true, true},
  };
  // Installed once, so the template-based rows can write their console file.
  installRyobiTemplate();
  for (const CleanUpCase& c : cases) {
    SCOPED_TRACE(c.description);
    configuration.PRESS_FORMAT = c.format;
    const std::string other = dropJob("other.xml", "x");
    // Temp lies under the app data folder, which the sender may empty as part of temp's clearing
    // root.
    const std::string tempFile = folders.appDataPath + "/Temp/t.bin";
    platform::writeFile(tempFile, "x");
    const std::string job = dropJob(c.jobFile, testing::jobDocument(4));

    ASSERT_EQ(send(job), JobOutcome::kDone);
    EXPECT_FALSE(platform::fileExists(job));
    // Only job.xml takes a preset snapshot, so other.xml goes only with a job command.
    EXPECT_EQ(platform::fileExists(other), c.otherPresetFileStays);
    // Temp is emptied by the template format's own writer, whatever the command.
    EXPECT_EQ(platform::fileExists(tempFile), c.tempFileStays);
  }
}

TEST_F(JobSenderTest, ARyobiSendKeepsTheConsolesOwnSettingsFromItsLastFile) {
  configuration.PRESS_FORMAT = "Ryobi(*.ry4)";
  state.pressUnits = 4;
  const std::string templ = installRyobiTemplate();
  // The console's last file, as the readback kept it: it changed unit 2's own byte.
  std::string console = templ;
  const std::size_t unitTwoSetting = 48 + 198 + 194;
  console[unitTwoSetting] = '\x5A';
  const std::string kept = folders.appDataPath + "/Temp/CONSOLE.RY4";
  // Kept where a readback leaves the console's last file, so the writer starts from it instead of
  // the template.
  platform::writeFile(kept, console);

  ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4))), JobOutcome::kDone);
  const std::string written =
      platform::readFile(folders.pressTransferFolder + "/sendtarnconnect.RY4").value_or("");
  ASSERT_EQ(written.size(), templ.size());
  EXPECT_EQ(written[unitTwoSetting], '\x5A');
  EXPECT_EQ(written[48 + 194], templ[48 + 194]);
  EXPECT_TRUE(statusSaysSent());
  // Used once: the next send takes the console's next file, or the template.
  EXPECT_FALSE(platform::fileExists(kept));

  // A send whose writer fails keeps the console's file for the next try.
  platform::writeFile(kept, console);
  // Without the template the writer fails, so the send is not delivered and the kept console file
  // stays for the next try.
  platform::deleteFile(temp / "Templates/ryobitemplate.ry4");
  EXPECT_EQ(send(dropJob("job.xml", testing::jobDocument(4))), JobOutcome::kNotDelivered);
  EXPECT_TRUE(platform::fileExists(kept));
}

TEST_F(JobSenderTest, AJobDroppedWhileTheLastOneIsReadSurvives) {
  const std::string next = folders.presetFolder + "/job_next.xml";
  // Every sleep in a send comes after the preset snapshot, so a file made at one is not in it and
  // deleteUnchanged leaves it.
  clock.onSleep = [&] {
    if (!platform::fileExists(next)) platform::writeFile(next, "next");
  };
  ASSERT_EQ(send(dropJob("job.xml", testing::jobDocument(4))), JobOutcome::kDone);
  EXPECT_TRUE(platform::fileExists(next));
}

TEST_F(JobSenderTest, SomeFormatsWaitThreeSecondsBeforeThePreview) {
  struct WaitCase {
    const char* format;
    bool waits;
  };
  const WaitCase cases[] = {
      {"Boma DWD(*.dwd)", true}, {"eltromat(*.eltromat)", true}, {"Epg(*.epg)", true},
      {"M\xC3\xBCller Martini", true}, {"Hamada", false}, {"Epg(*.Job)", false},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.format);
    configuration.PRESS_FORMAT = c.format;
    const auto start = clock.monotonic();
    std::vector<std::chrono::steady_clock::time_point> wakeups;
    // Records each wake-up on the monotonic clock so the gaps between sleeps can be measured.
    clock.onSleep = [&] { wakeups.push_back(clock.monotonic()); };
    // Whether the format's writer is there to deliver it does not matter here.
    send(dropJob("job.xml", testing::jobDocument(4)));
    bool sawThreeSeconds = false;
    auto previous = start;
    for (const auto& wakeup : wakeups) {
      // A gap of exactly three seconds, from the start or between wake-ups, marks the format's
      // settle wait.
      if (wakeup - previous == seconds(3)) sawThreeSeconds = true;
      previous = wakeup;
    }
    EXPECT_EQ(sawThreeSeconds, c.waits);
  }
}

}  // namespace
}  // namespace kestavo::cycle
