/*
 * Drives ActivityLog against a real temporary folder and a manual clock, then reads the written
 * files back and compares their exact bytes. Each fixture logger writes its lines under Log and
 * its status XML at the folder root. The tests cover the stamp format, escaping so one call gives
 * one line, hex traffic lines, and held or dropped lines. They also cover the recent-lines tail,
 * the mirror and alert streams, and status encoding. Failure handling is checked through a
 * fault-injecting file system, links and concurrent writers, followed by the age-based clean-up of
 * a log folder.
 */
#include "log/activity_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::log {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A real folder of its own for every test, removed afterwards.
class TempFolder {
 public:
  std::string file(const std::string& name) const { return folder_ / name; }
  const std::string& path() const { return folder_.path(); }

 private:
  platform::TempFolderForTests folder_;
};

std::string contentOf(const std::string& path) {
  // Gives "<missing>" rather than an empty string when the file cannot be read, so a failure
  // message tells an absent file from an empty one.
  return platform::readFile(path).value_or("<missing>");
}

// 31 January 2024, 07:05:03.007 UTC; the machine's local time is one hour ahead.
std::chrono::system_clock::time_point fixedTime(int millisecond = 7) {
  // Only the millisecond is a parameter, so stamp tests can vary that field while the rest of the
  // time stays fixed.
  return platform::utcTimePoint(2024, 1, 31, 7, 5, 3, millisecond);
}

class ActivityLogTest : public ::testing::Test {
 protected:
  // The clock is built with a 60-minute offset, which is why log stamps read 08:05 while the
  // status file's UTC time reads 7:5. The paths are given with doubled slashes and a backslash,
  // yet the checks read the files through plain single-slash paths, so both spellings must reach
  // the same files.
  ActivityLogTest() : clock_(fixedTime(), 60min), log_(clock_) {
    log_.setEnabled(true);
    log_.setLogFile(folder_.path() + "//Log//20240131_080503.log");
    log_.setStatusFile(folder_.path() + "\\statusKestavo.xml");
    // The Log folder must exist before the first line, because a log path with missing folders
    // drops its lines.
    platform::makeDirectory(folder_.file("Log"));
  }

  std::string logText() const { return contentOf(folder_.file("Log/20240131_080503.log")); }
  std::string statusText() const { return contentOf(folder_.file("statusKestavo.xml")); }

  TempFolder folder_;
  platform::ManualClock clock_;
  ActivityLog log_;
};

// Only the millisecond moves between cases: 7 prints as ".7", 0 as ".0", 70 as ".70" and 999 as
// ".999". The field is the plain decimal count, not a zero-padded three-digit fraction.
TEST_F(ActivityLogTest, StampsLocalTimeWithMillisecondsWithoutLeadingZeros) {
  struct Case {
    int millisecond;
    const char* stamp;
  };
  const Case cases[] = {
      {7, "(2024-01-31 08:05:03.7) "},
      {0, "(2024-01-31 08:05:03.0) "},
      {70, "(2024-01-31 08:05:03.70) "},
      {999, "(2024-01-31 08:05:03.999) "},
  };
  std::string expected;
  for (const Case& c : cases) {
    // Every case appends to the same file, so the expected text grows by one stamped line per
    // case.
    clock_.set(fixedTime(c.millisecond));
    log_.writeLine("send job file to press");
    expected += std::string(c.stamp) + "send job file to press\r\n";
  }
  EXPECT_EQ(logText(), expected);
}

// A CR or LF inside the text comes out as the two characters backslash-r or backslash-n, so an
// embedded stamp cannot start a second line. The traffic text's line also keeps a blank before its
// CR LF.
TEST_F(ActivityLogTest, OneCallIsOneLineWhateverTheTextHolds) {
  clock_.set(fixedTime(7));
  log_.writeLine("job name from preset file A\r\n(2024-01-31 08:05:03.7) send job file to press");
  log_.writeTrafficText("B\nC");
  EXPECT_EQ(logText(),
            "(2024-01-31 08:05:03.7) job name from preset file A\\r\\n(2024-01-31 08:05:03.7) "
            "send job file to press\r\n"
            "(2024-01-31 08:05:03.7) B\\nC \r\n");
}

// Disabling silences writeLine and both traffic writers, but setStatus still writes its XML file.
TEST_F(ActivityLogTest, DisabledLogWritesNoFileButStatusFileIsStillWritten) {
  log_.setEnabled(false);
  log_.writeLine("a line");
  const std::uint8_t bytes[] = {0xFE};
  log_.writeTraffic(bytes, 1, 1, false);
  log_.writeTrafficText("a traffic text");
  log_.setStatus("connected");

  EXPECT_FALSE(platform::fileExists(folder_.file("Log/20240131_080503.log")));
  EXPECT_NE(statusText().find("Transfer=\"connected\""), std::string::npos);
}

// An empty log name is a silent no-op; nothing at all appears in the Log folder.
TEST_F(ActivityLogTest, EmptyLogFileNameWritesNothing) {
  log_.setLogFile("");
  log_.writeLine("a line");
  EXPECT_TRUE(platform::findFiles(folder_.path() + "/Log/*.*").empty());
}

// A path whose parent folders are missing loses the line and creates none of those folders.
// Switching back to a reachable path works at once, and the lost line never shows up.
TEST_F(ActivityLogTest, LineThatCannotBeWrittenIsDropped) {
  log_.setLogFile(folder_.path() + "/missing data folder/Log/run.log");
  log_.writeLine("lost");
  EXPECT_FALSE(platform::directoryExists(folder_.file("missing data folder")));
  log_.setLogFile(folder_.path() + "//Log//20240131_080503.log");
  log_.writeLine("kept");
  EXPECT_EQ(logText(), "(2024-01-31 08:05:03.7) kept\r\n");
}

TEST_F(ActivityLogTest, RecentLinesAreTheTailOfTheCurrentFile) {
  clock_.set(fixedTime(7));
  log_.holdLines();
  log_.writeLine("held back");
  EXPECT_TRUE(log_.recentLines().empty());
  log_.dropHeldLines();
  for (std::size_t i = 0; i < ActivityLog::kRecentLines + 2; ++i) {
    log_.writeLine("line " + std::to_string(i));
  }
  const std::uint8_t bytes[] = {0xFE};
  log_.writeTraffic(bytes, 1, 1, false);
  const std::vector<std::string> recent = log_.recentLines();
  ASSERT_EQ(recent.size(), ActivityLog::kRecentLines);
  EXPECT_EQ(recent.front(), "(2024-01-31 08:05:03.7) line 3");
  EXPECT_NE(recent.back().find("FE"), std::string::npos);
  EXPECT_NE(logText().find(recent[recent.size() - 2] + "\r\n" + recent.back()), std::string::npos);

  // Switching the log file empties the tail, even before anything is written to the new file.
  log_.setLogFile(folder_.path() + "//Log//20240131_090000.log");
  EXPECT_TRUE(log_.recentLines().empty());
}

// The Log folder deleted between writes is made again for the next line; the earlier line went
// with the folder.
TEST_F(ActivityLogTest, LogFolderRemovedWhileRunningIsMadeAgain) {
  log_.writeLine("before");
  fs::remove_all(folder_.file("Log"));
  log_.writeLine("after");
  EXPECT_EQ(logText(), "(2024-01-31 08:05:03.7) after\r\n");
}

TEST_F(ActivityLogTest, AlertGoesToTheLogAndToTheAlertStream) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  log_.setAlertStream(stream);
  // The alert stream gets the text with a "kestavo: " prefix and a bare LF, while the log gets the
  // usual stamped line with CR LF.
  log_.alert("job.xml not copied to log:28");
  std::rewind(stream);
  char buffer[128] = {};
  EXPECT_STREQ(std::fgets(buffer, sizeof buffer, stream), "kestavo: job.xml not copied to log:28\n");
  std::fclose(stream);
  EXPECT_EQ(logText(), "(2024-01-31 08:05:03.7) job.xml not copied to log:28\r\n");
}

std::string wholeStream(std::FILE* stream) {
  // The rewind is needed because the logger's writes leave the stream position at the end.
  std::rewind(stream);
  std::string text;
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text += static_cast<char>(c);
  return text;
}

// One stream serves as both mirror and alert stream, yet the alert appears only once and without
// its prefix. The mirror copy must equal the file with each CR LF turned into LF.
TEST_F(ActivityLogTest, MirrorStreamGetsEveryLoggedLineAndAnAlertOnlyOnce) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  log_.setMirrorStream(stream);
  log_.setAlertStream(stream);
  log_.writeLine("send job file to press");
  log_.alert("job.xml not copied to log:28");
  // Held lines reach the mirror when they reach the file, and dropped ones never.
  log_.holdLines();
  log_.writeLine("kept back");
  log_.dropHeldLines();
  const std::uint8_t bytes[] = {0x02, 0x41};
  log_.writeTraffic(bytes, sizeof bytes, 1, false);

  std::string expected = logText();
  // Erasing the CR at `at` leaves the LF in its place, so the next search from `at` cannot match
  // the same pair again.
  for (std::size_t at = expected.find("\r\n"); at != std::string::npos;
       at = expected.find("\r\n", at)) {
    expected.erase(at, 1);
  }
  EXPECT_EQ(wholeStream(stream), expected);
  EXPECT_EQ(expected.find("kept back"), std::string::npos);
  EXPECT_EQ(expected.find("kestavo: "), std::string::npos);

  // With the log off only the alert is shown, on the alert stream.
  log_.setEnabled(false);
  log_.alert("disk full");
  EXPECT_NE(wholeStream(stream).find("kestavo: disk full\n"), std::string::npos);
  std::fclose(stream);
}

// Direction 1 prints "S => C", direction 0 prints "S <= C", and the back card adds "2". The byte
// count is followed by " B)", and each byte prints as two uppercase hex digits plus a blank. The
// expected strings fix the exact digit width of each count, including 100 and 101 bytes, and the
// 100- and 101-byte cases show that no byte is cut off.
TEST_F(ActivityLogTest, TrafficLinesShowDirectionCardAndEveryByte) {
  std::vector<std::uint8_t> hundred(100, 0x0A);
  std::vector<std::uint8_t> hundredAndOne(101, 0xAB);
  std::string hundredHex;
  for (int i = 0; i < 100; ++i) hundredHex += "0A ";
  std::string hundredAndOneHex;
  for (int i = 0; i < 101; ++i) hundredAndOneHex += "AB ";
  const std::vector<std::uint8_t> ack = {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE,
                                         0x66, 0x01, 0x00, 0x68, 0xCF, 0x00};
  struct Case {
    std::vector<std::uint8_t> bytes;
    int direction;
    bool backCard;
    std::string expected;
  };
  const Case cases[] = {
      {ack, 1, false,
       "(2024-01-31 08:05:03.7) S => C (0012 B) > FE FE FE FE FE FE 66 01 00 68 CF 00 \r\n"},
      {{0x07, 0x00}, 0, true, "(2024-01-31 08:05:03.7) S <= C2 (002 B) > 07 00 \r\n"},
      {{0xff}, 1, true, "(2024-01-31 08:05:03.7) S => C2 (001 B) > FF \r\n"},
      {hundred, 0, false, "(2024-01-31 08:05:03.7) S <= C (00100 B) > " + hundredHex + "\r\n"},
      {hundredAndOne, 1, false,
       "(2024-01-31 08:05:03.7) S => C (0101 B) > " + hundredAndOneHex + "\r\n"},
      {{}, 0, false, "(2024-01-31 08:05:03.7) S <= C (000 B) > \r\n"},
  };
  for (const Case& c : cases) {
    // Removing the file first makes logText hold only this case's line.
    fs::remove(folder_.file("Log/20240131_080503.log"));
    log_.writeTraffic(c.bytes.data(), c.bytes.size(), c.direction, c.backCard);
    EXPECT_EQ(logText(), c.expected);
  }
}

TEST_F(ActivityLogTest, MissingBytesLogNoBytesInsteadOfReadingThem) {
  // A null buffer with a count of 5 is logged as zero bytes, so the count printed follows the
  // bytes actually shown.
  log_.writeTraffic(nullptr, 5, 1, false);
  EXPECT_EQ(logText(), "(2024-01-31 08:05:03.7) S => C (000 B) > \r\n");
}

// The same text keeps its trailing blank through writeTrafficText but not through writeLine.
TEST_F(ActivityLogTest, TextAmongTrafficKeepsBlankBeforeLineEnd) {
  log_.writeTrafficText("card connected");
  log_.writeLine("card connected");
  EXPECT_EQ(logText(),
            "(2024-01-31 08:05:03.7) card connected \r\n"
            "(2024-01-31 08:05:03.7) card connected\r\n");
}

// The fixed envelope uses CR LF and tabs, and its Time is fixedTime in UTC with unpadded fields
// ("2024-1-31T7:5:3GMT"), unlike the padded local stamp in the log. Every attribute passed in must
// already end with a blank before "/>".
std::string expectedStatus(const std::string& attributes) {
  return "<?xml version='1.0' encoding='utf-8'?>"
         "\r\n<JMF SenderID=\"Color Measurement System\" Version=\"1.3\" "
         "xmlns=\"http://www.CIP4.org/JDFSchema_1_1\" "
         "xmlns:olvar=\"http://www.olvar.com/schema/olvar\" >"
         "\r\n\t<Command ID=\"cmd.1\" Type=\"Resource\" Time=\"2024-1-31T7:5:3GMT\" >"
         "\r\n\t\t<olvar:command " +
         attributes +
         "/>"
         "\r\n\t</Command>"
         "\r\n</JMF>";
}

TEST_F(ActivityLogTest, StatusFileCarriesEntriesInOrderWithUtcTime) {
  // The two arguments become Transfer then Error, in that order.
  log_.setStatus("not transfered", "Disk not ready");
  EXPECT_EQ(statusText(),
            expectedStatus("Transfer=\"not transfered\" Error=\"Disk not ready\" "));
}

// A later status without an error replaces the whole entry set. The rewritten file is shorter than
// the first, and it must match exactly, so no tail of the older, longer content may remain.
TEST_F(ActivityLogTest, LaterStatusWithoutErrorDropsErrorAndShortensFile) {
  log_.setStatus("not transfered", "a long error text that makes the first file longer");
  log_.setStatus("connected");
  EXPECT_EQ(statusText(), expectedStatus("Transfer=\"connected\" "));
  ASSERT_EQ(log_.statusEntries().size(), 1u);
  EXPECT_EQ(log_.statusEntries()[0].first, "Transfer");
}

TEST_F(ActivityLogTest, StatusValuesAreEncodedSoTheFileStaysWellFormed) {
  // Quote, apostrophe, less-than, greater-than and ampersand in a value are each written as their
  // entity.
  log_.setStatus("not transfered", "drive \"A\" <busy> & 'locked'");
  EXPECT_EQ(statusText(),
            expectedStatus("Transfer=\"not transfered\" "
                           "Error=\"drive &quot;A&quot; &lt;busy&gt; &amp; &apos;locked&apos;\" "));
}

// Nothing is made in the missing folder, yet the in-memory entries still change. The failure is
// logged with the full path and the platform's no-such-folder code.
TEST_F(ActivityLogTest, StatusFileThatCannotBeCreatedIsLogged) {
  const std::string path = folder_.path() + "/missing folder/statusKestavo.xml";
  log_.setStatusFile(path);
  log_.setStatus("connected");
  EXPECT_FALSE(platform::directoryExists(folder_.file("missing folder")));
  EXPECT_EQ(log_.statusEntries().size(), 1u);
  const std::string error = std::to_string(platform::kErrorNoSuchFolder);
  EXPECT_NE(logText().find(") status file not saved: " + path + " error " + error + "\r\n"),
            std::string::npos)
      << logText();
}

TEST_F(ActivityLogTest, AStatusThatDoesNotFitTheDiskLeavesTheOldOneWhole) {
  log_.setStatus("successful transfered");
  const std::string old = statusText();
  platform::FaultInjectingFileSystem files;
  // The second logger shares the clock and the files on disk but writes through the fault
  // injector. The fixture's logger wrote the status that must survive.
  ActivityLog log(clock_, files);
  log.setEnabled(true);
  log.setLogFile(folder_.path() + "//Log//20240131_080503.log");
  log.setStatusFile(folder_.path() + "\\statusKestavo.xml");

  // Writes to any path ending in "/statusKestavo.xml" now fail as if the disk were full.
  files.failWritesTo("*/statusKestavo.xml", platform::kErrorDiskFull);
  log.setStatus("not transfered", "a longer error text than the status had before");
  EXPECT_EQ(statusText(), old);
  EXPECT_NE(logText().find(") status file not saved: "), std::string::npos);
  // The folder must hold only Log and the status file, so a failed save leaves no extra file
  // behind.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Log", "statusKestavo.xml"}));
}

TEST_F(ActivityLogTest, ALineTheDiskRefusedIsNotInTheTail) {
  platform::FaultInjectingFileSystem files;
  ActivityLog log(clock_, files);
  log.setEnabled(true);
  log.setLogFile(folder_.path() + "//Log//20240131_080503.log");
  log.writeLine("on disk");
  // From here every ".log" write fails, so the second line never reaches the disk.
  files.failWritesTo("*.log", platform::kErrorDiskFull);
  log.writeLine("lost");
  // A refused line is not added to the tail; only the line that reached the disk is there.
  const std::vector<std::string> recent = log.recentLines();
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_NE(recent.front().find("on disk"), std::string::npos);
}

TEST_F(ActivityLogTest, StatusAndLogFilesAreNeverWrittenThroughALink) {
  if (!platform::linksCanBeMadeForTests()) GTEST_SKIP() << "no symbolic links can be made here";
  const std::string elsewhere = folder_.file("elsewhere.txt");
  ASSERT_TRUE(platform::writeFile(elsewhere, "private"));
  ASSERT_TRUE(platform::makeLinkForTests(elsewhere, folder_.file("statusKestavo.xml")));
  log_.setStatus("connected");
  EXPECT_EQ(contentOf(elsewhere), "private");
  // The link target keeps its content, and the refusal is logged with the status path exactly as
  // it was set, backslash included.
  EXPECT_NE(logText().find(") refused link " + folder_.path() + "\\statusKestavo.xml\r\n"),
            std::string::npos)
      << logText();

  // A log file that is a link is likewise not written through; the target still reads "private".
  ASSERT_TRUE(platform::makeLinkForTests(elsewhere, folder_.file("Log/linked.log")));
  log_.setLogFile(folder_.path() + "//Log//linked.log");
  log_.writeLine("a line");
  EXPECT_EQ(contentOf(elsewhere), "private");
}

TEST_F(ActivityLogTest, HeldLinesAreWrittenWithTheirOwnTimeOrDropped) {
  clock_.set(fixedTime(7));
  log_.holdLines();
  log_.writeLine("held");
  // Holding on this thread does not catch the other thread's line, which reaches the file at once.
  std::thread other([this] { log_.writeLine("other thread"); });
  other.join();
  EXPECT_EQ(logText(), "(2024-01-31 08:05:03.7) other thread\r\n");
  clock_.set(fixedTime(9));
  // The released line keeps the stamp it got when written (.7), not the release time (.9), and it
  // lands after lines written meanwhile.
  log_.releaseHeldLines();
  log_.writeLine("after");
  EXPECT_EQ(logText(),
            "(2024-01-31 08:05:03.7) other thread\r\n(2024-01-31 08:05:03.7) held\r\n"
            "(2024-01-31 08:05:03.9) after\r\n");

  log_.holdLines();
  log_.writeLine("dropped");
  log_.dropHeldLines();
  log_.writeLine("written");
  EXPECT_EQ(logText().find("dropped"), std::string::npos);
  EXPECT_NE(logText().find(") written\r\n"), std::string::npos);
}

// Four threads each write 100 long, distinct lines. Splitting the file on CR LF must yield exactly
// the expected set, and `start` must reach the end so no partial line trails. Any interleaved or
// torn line would show up as an extra or missing set member.
TEST_F(ActivityLogTest, ConcurrentLinesStayWhole) {
  constexpr int kThreads = 4;
  constexpr int kLines = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < kLines; ++i) {
        log_.writeLine("thread " + std::to_string(t) + " line " + std::to_string(i) +
                       std::string(200, 'x'));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> expected;
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kLines; ++i) {
      expected.insert("(2024-01-31 08:05:03.7) thread " + std::to_string(t) + " line " +
                      std::to_string(i) + std::string(200, 'x'));
    }
  }
  std::set<std::string> found;
  const std::string text = logText();
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos;
       end = text.find("\r\n", start)) {
    found.insert(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size());
  EXPECT_EQ(found, expected);
}

class CleanLogFolderTest : public ::testing::Test {
 protected:
  // This logger is never enabled and has no files set; cleanLogFolder is used with an explicit
  // folder.
  CleanLogFolderTest() : log_(clock_) {}

  // Creates the file and answers its creation time as the file system reports it.
  std::chrono::system_clock::time_point create(const std::string& name) {
    platform::writeFile(folder_.file(name), "x");
    // The age is measured from the creation time the file system actually reports, so clock
    // granularity cannot shift a boundary case.
    return platform::fileInfo(folder_.file(name))->creationTime;
  }

  TempFolder folder_;
  platform::ManualClock clock_;
  ActivityLog log_;
};

TEST_F(CleanLogFolderTest, DeletesFilesAtLeastTheAgeOld) {
  struct Case {
    std::chrono::seconds age;
    bool deleted;
  };
  // 259200 seconds is the limit passed below. An age exactly equal to it deletes, one second less
  // keeps, a larger age deletes and zero keeps.
  const Case cases[] = {{259200s, true}, {259199s, false}, {400000s, true}, {0s, false}};
  for (const Case& c : cases) {
    // The same name is written again in each case; the creation time is read afresh, so a kept
    // file's earlier life does not skew the age.
    const auto created = create("20240131_074501.log");
    clock_.set(created + c.age);
    log_.cleanLogFolder(folder_.path(), "log", 259200);
    EXPECT_EQ(!platform::fileExists(folder_.file("20240131_074501.log")), c.deleted)
        << c.age.count();
  }
}

// The extension is passed without a dot. Only regular files ending in ".log" go, while "old.xml"
// and a folder named "archive.log" stay.
TEST_F(CleanLogFolderTest, SparesOtherExtensionsAndFolders) {
  const auto created = create("old.log");
  create("old.xml");
  platform::makeDirectory(folder_.file("archive.log"));
  clock_.set(created + 1000000s);
  log_.cleanLogFolder(folder_.path(), "log", 259200);
  EXPECT_FALSE(platform::fileExists(folder_.file("old.log")));
  EXPECT_TRUE(platform::fileExists(folder_.file("old.xml")));
  EXPECT_TRUE(platform::directoryExists(folder_.file("archive.log")));
}

}  // namespace
}  // namespace kestavo::log
