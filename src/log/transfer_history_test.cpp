/*
 * Tests TransferHistory against real files in a temporary folder, with a manual clock and a log
 * whose recent lines can be searched. A second TransferHistory on the same path stands for the
 * next run: what it loads is what the first one wrote. The cases cover round trips, the count and
 * size bounds, a write cut short by a full disk, and damaged files.
 */
#include "log/transfer_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::log {
namespace {

using namespace std::chrono_literals;

class TransferHistoryTest : public ::testing::Test {
 protected:
  // The log is switched on and given a file so that logSays can search its messages.
  TransferHistoryTest() {
    log.setEnabled(true);
    log.setLogFile(folder.path() + "/run.log");
  }

  // A successful to-press event; each test changes only the fields it needs.
  static TransferEvent sent(const std::string& job) {
    TransferEvent event;
    event.jobName = job;
    event.side = "front";
    event.route = "Hamada";
    event.result = kTransferred;
    event.file = "sendtarnconnect.CSV";
    return event;
  }

  std::vector<std::string> namesIn(const TransferHistory& history) const {
    std::vector<std::string> names;
    for (const TransferEvent& event : history.events()) names.push_back(event.jobName);
    return names;
  }

  bool logSays(const std::string& part) const {
    for (const std::string& line : log.recentLines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  platform::TempFolderForTests folder;
  platform::ManualClock clock{platform::utcTimePoint(2026, 3, 4, 5, 6, 7)};
  ActivityLog log{clock};
  std::string path = folder.path() + "/" + kTransferHistoryFileName;
};

TEST_F(TransferHistoryTest, TheNextRunReadsTheEventsInTheirOrderWithTheirTimes) {
  TransferHistory history(path, log, clock);
  history.load();
  history.record(sent("first"));
  // The second event must read back 61 seconds after the first.
  clock.advance(61s);
  TransferEvent refused = sent("second");
  refused.result = kNotTransferred;
  refused.reason = "job has 2 units, press has 4";
  history.record(refused);
  TransferEvent readback = sent("first");
  readback.direction = TransferDirection::kFromPress;
  readback.result = kReadbackSaved;
  readback.file = "inkkeys.xml";
  history.record(readback);

  TransferHistory next(path, log, clock);
  next.load();
  // Every field reads back equal, times included, because TransferEvent compares all fields.
  ASSERT_EQ(next.events(), history.events());
  const std::vector<TransferEvent> events = next.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].at, "2026-03-04 05:06:07");
  EXPECT_EQ(events[1].unixSeconds - events[0].unixSeconds, 61);
  EXPECT_EQ(events[1].reason, "job has 2 units, press has 4");
  EXPECT_TRUE(events[1].failed());
  EXPECT_EQ(events[2].direction, TransferDirection::kFromPress);
}

TEST_F(TransferHistoryTest, KeepsTheNewestEventsOnlyAndAFileOfBoundedSize) {
  TransferHistory history(path, log, clock);
  const std::string longName(5000, 'x');
  for (int i = 1; i <= static_cast<int>(kMaxTransferEvents) + 3; ++i) {
    // Tab, CR and LF become three blanks, so the name starts "1   ". The 5000 x's are cut to
    // kMaxTransferFieldBytes.
    TransferEvent event = sent(std::to_string(i) + "\t\r\n" + longName);
    event.reason = longName;
    history.record(event);
  }
  TransferHistory next(path, log, clock);
  next.load();
  const std::vector<std::string> names = namesIn(next);
  ASSERT_EQ(names.size(), kMaxTransferEvents);
  // 53 records keep the newest 50: events 4 to 53.
  EXPECT_EQ(names.front().substr(0, 4), "4   ");
  EXPECT_EQ(names.back().substr(0, 5), "53   ");
  EXPECT_EQ(names.back().size(), kMaxTransferFieldBytes);
  const std::string text = platform::readFile(path).value_or("");
  // Each line stays near 9 × 201 bytes, well under 2000.
  EXPECT_LT(text.size(), kMaxTransferEvents * 2000);
}

TEST_F(TransferHistoryTest, AWriteThatBreaksOffLeavesTheEarlierFileWhole) {
  platform::FaultInjectingFileSystem files;
  TransferHistory history(path, log, clock, files);
  history.record(sent("kept one"));
  history.record(sent("kept two"));
  const std::string before = platform::readFile(path).value_or("<missing>");

  // The disk takes only part of the next file, as when the program is ended mid-write.
  files.fillDisk(before.size() / 2);
  // The rewrite needs more than the half the disk now accepts, so it cannot complete.
  history.record(sent("lost"));
  // The earlier file is still there, whole.
  EXPECT_EQ(platform::readFile(path).value_or("<missing>"), before);
  EXPECT_TRUE(logSays("recent transfers not written:"));
  // The run still shows what it did.
  EXPECT_EQ(namesIn(history), (std::vector<std::string>{"kept one", "kept two", "lost"}));

  TransferHistory next(path, log, clock);
  next.load();
  // The next run sees only what reached the disk.
  EXPECT_EQ(namesIn(next), (std::vector<std::string>{"kept one", "kept two"}));
}

TEST_F(TransferHistoryTest, ADamagedFileKeepsWhatParsesAndSaysSo) {
  TransferHistory writer(path, log, clock);
  writer.record(sent("a"));
  writer.record(sent("b"));
  const std::string whole = platform::readFile(path).value_or("");
  // Up to the second newline: the head line and the line of "a".
  const std::string firstLine = whole.substr(0, whole.find('\n', whole.find('\n') + 1) + 1);

  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> kept;
    const char* logged;  // empty: nothing to say
  };
  // In order, the cases are: a cut that loses the line end, a cut just after a line, unparseable
  // bytes on two lines, a tenth field, an unknown direction word, no text at all, and a file
  // beyond the size limit. The case without a head line still has its first line parsed.
  const std::vector<Case> cases = {
      {"cut inside the last line", whole.substr(0, whole.size() - 5), {"a"}, "1 damaged lines"},
      {"cut after a line", firstLine, {"a"}, ""},
      {"garbage", std::string("\x01\xff\t\t\n\x7f\tzz\t;\n", 12), {}, "2 damaged lines"},
      {"a line with a field too many", whole + "1\t2\t3\t4\tto press\t6\t7\t8\t9\t10\t;\n",
       {"a", "b"}, "1 damaged lines"},
      {"an unknown direction", "1\tt\tj\tfront\tsideways\tr\tx\ty\tf\t;\n", {}, "1 damaged"},
      {"empty", "", {}, ""},
      {"far too large", std::string(4 * 1024 * 1024, 'x'), {}, "not read, starting empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform::writeFile(path, c.text));
    // Each case logs to its own file before its load.
    log.setLogFile(folder.path() + "/" + std::string(c.what) + ".log");
    TransferHistory history(path, log, clock);
    history.load();
    EXPECT_EQ(namesIn(history), c.kept);
    // An empty logged text means the load must add no log line.
    if (*c.logged != '\0') {
      EXPECT_TRUE(logSays(c.logged)) << "no log line with: " << c.logged;
    } else {
      EXPECT_TRUE(log.recentLines().empty());
    }
    // It goes on recording after the damage.
    history.record(sent("after"));
    // record rewrites the whole file, so it goes on from whatever load kept.
    EXPECT_EQ(namesIn(history).back(), "after");
  }
}

}  // namespace
}  // namespace kestavo::log
