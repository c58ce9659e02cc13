#include "links/serial_board_link.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <utility>
#include <vector>

#include "links/serial_board_data.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::links {
namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(static_cast<std::uint8_t>(value));
  return text;
}

// A board that answers each wait for a reply with the next of its scripted answers, and
// keeps silent once they are used up. With `goneAfterBytes` set, its device goes away
// once it has taken that many bytes: every later call fails, as on an unplugged port.
class ScriptedBoard : public platform::SerialLine {
 public:
  bool writeByte(std::uint8_t byte) override {
    if (goneAfterBytes >= 0 && written.size() >= static_cast<std::size_t>(goneAfterBytes)) {
      gone = true;
      if (writesAfterGone != nullptr) ++*writesAfterGone;
      return false;
    }
    written += static_cast<char>(byte);
    return true;
  }
  std::string readAvailable(std::size_t maxBytes) override {
    const std::string piece = waiting.substr(0, maxBytes);
    waiting.erase(0, piece.size());
    return piece;
  }
  bool waitForByte(std::chrono::milliseconds) override {
    ++waits;
    if (gone) return false;
    if (waiting.empty() && !answers.empty()) {
      waiting = answers.front();
      answers.pop_front();
    }
    return !waiting.empty();
  }

  bool deviceGone() const override { return gone; }

  std::deque<std::string> answers;
  std::string waiting;
  std::string written;
  int waits = 0;
  int goneAfterBytes = -1;
  bool gone = false;
  // Kept by the test: the link lets a gone line go, and with it the line's own fields.
  int* writesAfterGone = nullptr;
};

const std::string kAck = bytes({0x05});

class SerialBoardLinkTest : public ::testing::Test {
 protected:
  SerialBoardLinkTest() {
    activityLog.setEnabled(true);
    activityLog.setLogFile(temp / "kestavo.log");
    activityLog.setStatusFile(temp / "statusKestavo.xml");
    configuration.SERIAL_PORT = "COM3";
    configuration.MACHINE_NO = 7;
    configuration.SERIAL_DELLAY_BETWEEN_BYTES = 2;
  }

  std::unique_ptr<SerialBoardLink> link(bool portOpens = true) {
    SerialLineOpener opener = [this, portOpens](const std::string&,
                                                const platform::SerialSettings&,
                                                std::string* problem)
        -> std::unique_ptr<platform::SerialLine> {
      if (!portOpens) {
        *problem = "/dev/ttyS2: No such file or directory";
        return nullptr;
      }
      auto scripted = std::make_unique<ScriptedBoard>();
      line = scripted.get();
      line->answers = script;
      line->goneAfterBytes = std::exchange(nextGoneAfterBytes, -1);
      line->writesAfterGone = &writesAfterGone;
      ++opens;
      return scripted;
    };
    return std::make_unique<SerialBoardLink>(SerialBoardContext{
        activityLog, clock, configuration, temp.path(), opener, &linkState});
  }

  std::string logText() { return platform::readFile(temp / "kestavo.log").value_or(""); }
  std::string status() const {
    for (const auto& [key, value] : activityLog.statusEntries()) {
      if (key == "Transfer") return value;
    }
    return {};
  }

  jobs::InkKeyJob job() const {
    jobs::InkKeyJob job;
    job.appendUnit("front", "Cyan", "0.1 0.2", 35, "", "", 0, false);
    job.appendUnit("front", "Black", "0 1", 20, "", "", 0, false);
    return job;
  }

  platform::TempFolderForTests temp;
  platform::ManualClock clock;
  log::ActivityLog activityLog{clock};
  config::Configuration configuration;
  std::deque<std::string> script;
  // The next line opened goes away after this many bytes (-1: never).
  int nextGoneAfterBytes = -1;
  int opens = 0;
  int writesAfterGone = 0;  // by every line this test opened
  ScriptedBoard* line = nullptr;
  std::vector<std::string> connectionTexts;
  LinkState linkState{activityLog,
                      [this](std::string_view text) { connectionTexts.emplace_back(text); }};
};

TEST_F(SerialBoardLinkTest, AcknowledgedJobGoesOutByteForByteAndIsTraced) {
  script = {kAck, kAck, kAck, kAck};
  auto board = link();
  ASSERT_TRUE(board->sendJob(job(), 2, 2));

  const std::string expected = bytes({0x05, '0', '0', '0', '7',                    //
                                      0x01, 5, 0, 10, 20, 35, 30, 95,              //
                                      0x01, 5, 1, 0, 100, 20, 30, 151, 0x04});
  EXPECT_EQ(line->written, expected);
  EXPECT_EQ(platform::readFile(temp / "ToBoardData.out"),
            bytes({'0', '0', '0', '7', 5, 0, 10, 20, 35, 30, 95, 5, 1, 0, 100, 20, 30, 151}));
  // Sent and received bytes in the order they travelled.
  EXPECT_EQ(platform::readFile(temp / "ToBoard.out"),
            bytes({0x05, '0', '0', '0', '7', 0x05, 0x01, 5, 0, 10, 20, 35, 30, 95, 0x05,  //
                   0x01, 5, 1, 0, 100, 20, 30, 151, 0x05, 0x04, 0x05}));
  EXPECT_EQ(status(), "successful transfered");
  EXPECT_EQ(connectionTexts.back(), "Connection OK");
  EXPECT_NE(logText().find("Connected to port COM3"), std::string::npos);
  EXPECT_NE(logText().find("S => C (005 B) > 05 30 30 30 37"), std::string::npos) << logText();
}

TEST_F(SerialBoardLinkTest, FurtherValuesComeFromThePreviousReadback) {
  platform::makeDirectory(temp / "Temp");
  ASSERT_TRUE(platform::writeFile(temp / "Temp/temp.bin", bytes({0, 0, 0, 44})));
  script = {kAck, kAck, kAck, kAck};
  auto board = link();
  ASSERT_TRUE(board->sendJob(job(), 2, 2));
  // Unit 0 carries 44 (check 0+10+20+35+44), unit 1 has no record and carries 30.
  EXPECT_EQ(line->written.substr(5, 16),
            bytes({0x01, 5, 0, 10, 20, 35, 44, 109, 0x01, 5, 1, 0, 100, 20, 30, 151}));
}

TEST_F(SerialBoardLinkTest, UnacknowledgedStepsEndTheTransfer) {
  struct Case {
    const char* what;
    std::deque<std::string> answers;
    std::size_t bytesWritten;
  };
  const Case cases[] = {
      // Ten silent cycles after the header; nothing else is sent.
      {"silent board", {}, 5},
      // Answers that are not an acknowledge count as none.
      {"garbage", std::deque<std::string>(10, bytes({0x15, 0xFF})), 5},
      // The first block three times, then the transfer ends.
      {"block refused", {kAck}, 5 + 3 * 8},
  };
  for (const Case& c : cases) {
    script = c.answers;
    auto board = link();
    EXPECT_FALSE(board->sendJob(job(), 2, 2)) << c.what;
    EXPECT_EQ(line->written.size(), c.bytesWritten) << c.what;
    EXPECT_EQ(status(), "not transfered") << c.what;
    EXPECT_EQ(connectionTexts.back(), "Not connected") << c.what;
  }
}

TEST_F(SerialBoardLinkTest, MissingPortIsReportedAndNotConnected) {
  auto board = link(false);
  EXPECT_FALSE(board->open());
  const std::string text = logText();
  EXPECT_NE(text.find("serial port COM3: /dev/ttyS2: No such file or directory"),
            std::string::npos);
  EXPECT_NE(text.find("Invalid handle COM3"), std::string::npos);
  EXPECT_NE(text.find("DisConnect from port COM3"), std::string::npos);
  EXPECT_EQ(status(), "not connected");
  EXPECT_EQ(board->readFromBoard(2, 2).received, SerialBoardLink::Received::kNotConnected);
  EXPECT_FALSE(board->sendJob(job(), 2, 2));
  EXPECT_EQ(status(), "not transfered");
}

TEST_F(SerialBoardLinkTest, ReadbackCollectsEachUnitIntoTempBin) {
  // Unit 0 in two pieces, unit 1 at once; 2 keys: records of 4 bytes.
  script = {bytes({10, 20}), bytes({35, 44}), bytes({0, 100, 20, 31})};
  auto board = link();
  ASSERT_EQ(board->readFromBoard(2, 2).received, SerialBoardLink::Received::kData);
  EXPECT_EQ(line->written, bytes({0x02, 2, 0, 0x02, 2, 1}));
  const std::string values = bytes({10, 20, 35, 44, 0, 100, 20, 31});
  EXPECT_EQ(platform::readFile(temp / "Temp/temp.bin"), values);
  EXPECT_EQ(platform::readFile(temp / "FromSerBoardData.out"), values);
  EXPECT_EQ(platform::readFile(temp / "FromSerBoard.out"),
            bytes({0x02, 2, 0, 10, 20, 35, 44, 0x02, 2, 1, 0, 100, 20, 31}));
  const std::string text = logText();
  EXPECT_NE(text.find("Count1:(len =2, totallen=2)=0A 14 "), std::string::npos) << text;
  EXPECT_NE(text.find("Count3:(len =4, totallen=8)=00 64 14 1F "), std::string::npos) << text;
  EXPECT_NE(text.find("jobtotallen=8)="), std::string::npos);
  EXPECT_NE(text.find("3Receive COM3:(len =0)="), std::string::npos);

  jobs::InkKeyJob preview, readback;
  preview.appendUnit("front", "Cyan", "", 0, "", "", 0, false);
  EXPECT_EQ(board->readBoardReadback(2, 2, preview, readback), 2);
  EXPECT_EQ(readback.keys, (std::vector<std::string>{"10,20", "0,100"}));
}

TEST_F(SerialBoardLinkTest, ReadbackWithoutValuesKeepsThePreviousOne) {
  platform::makeDirectory(temp / "Temp");
  const std::string previous = bytes({1, 2, 3, 4});
  ASSERT_TRUE(platform::writeFile(temp / "Temp/temp.bin", previous));
  struct Case {
    const char* what;
    std::deque<std::string> answers;
  };
  const Case cases[] = {
      {"no data", {bytes({0xFF})}},
      {"silent", {}},
      // More bytes than the unit's record: none of them is placed anywhere.
      {"too long", {bytes({1, 2, 3, 4, 5, 6, 7, 8, 9})}},
      {"silent mid-unit", {bytes({1, 2, 3})}},
  };
  for (const Case& c : cases) {
    script = c.answers;
    auto board = link();
    EXPECT_EQ(board->readFromBoard(1, 2).received, SerialBoardLink::Received::kNoData) << c.what;
    EXPECT_EQ(platform::readFile(temp / "Temp/temp.bin"), previous) << c.what;
  }
}

TEST_F(SerialBoardLinkTest, UnitsBeforeABadAnswerAreKept) {
  script = {bytes({10, 20, 35, 44}), bytes({0xFF})};
  auto board = link();
  ASSERT_EQ(board->readFromBoard(3, 2).received, SerialBoardLink::Received::kData);
  EXPECT_EQ(platform::readFile(temp / "Temp/temp.bin"), bytes({10, 20, 35, 44}));
  // The readback stops at the board's "no data": unit 2 is never asked for.
  EXPECT_EQ(line->written, bytes({0x02, 2, 0, 0x02, 2, 1}));
}

// A damaged unit costs that unit only: the complete units before and after it are
// kept, each at its own place, and the result names the one that is missing.
TEST_F(SerialBoardLinkTest, ADamagedUnitIsLoggedByNumberAndTheNextUnitsAreStillRead) {
  // Two keys: records of 4 bytes. The previous readback had 1 2 3 4 | 5 6 7 8 | 9 10 11 12.
  const std::string previous = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const std::string unit0 = bytes({10, 20, 35, 44});
  const std::string unit2 = bytes({30, 40, 25, 46});
  struct Case {
    const char* what;
    std::deque<std::string> answers;
  };
  std::deque<std::string> silentMidUnit{unit0, bytes({50, 60, 70})};
  silentMidUnit.insert(silentMidUnit.end(), SerialBoardLink::kReadbackCycles - 1, "");
  silentMidUnit.push_back(unit2);
  const Case cases[] = {
      {"silent mid-unit", silentMidUnit},
      {"one byte too many", {unit0, bytes({50, 60, 70, 80, 90}), unit2}},
  };
  for (const Case& c : cases) {
    platform::makeDirectory(temp / "Temp");
    ASSERT_TRUE(platform::writeFile(temp / "Temp/temp.bin", previous));
    script = c.answers;
    auto board = link();
    const SerialBoardLink::Readback result = board->readFromBoard(3, 2);
    EXPECT_EQ(result.received, SerialBoardLink::Received::kData) << c.what;
    EXPECT_EQ(result.missingUnits, std::vector<int>{1}) << c.what;
    EXPECT_EQ(line->written, bytes({0x02, 2, 0, 0x02, 2, 1, 0x02, 2, 2})) << c.what;
    EXPECT_NE(logText().find("unit 1 readback incomplete"), std::string::npos) << c.what;
    // Unit 1's place keeps what is known of it: the previous record, with the further
    // value the next job sends.
    EXPECT_EQ(platform::readFile(temp / "Temp/temp.bin"), unit0 + bytes({5, 6, 7, 8}) + unit2)
        << c.what;

    jobs::InkKeyJob preview, readback;
    preview.appendUnit("front", "Cyan", "", 0, "", "", 0, false);
    preview.appendUnit("front", "Magenta", "", 0, "", "", 0, false);
    preview.appendUnit("front", "Yellow", "", 0, "", "", 0, false);
    EXPECT_EQ(board->readBoardReadback(3, 2, preview, readback, result.missingUnits), 2)
        << c.what;
    EXPECT_EQ(readback.keys, (std::vector<std::string>{"10,20", "30,40"})) << c.what;
    EXPECT_EQ(readback.separation, (std::vector<std::string>{"Cyan", "Yellow"})) << c.what;
  }
}

TEST_F(SerialBoardLinkTest, WithoutAnEarlierRecordADamagedUnitIsNotWrittenAsIfRead) {
  struct Case {
    const char* what;
    int units;
    std::deque<std::string> answers;
    std::string tempBin;
    std::vector<int> missing;
  };
  const std::string unit0 = bytes({10, 20, 35, 44});
  const Case cases[] = {
      // Between two units that arrived: no keys, no ductor, the default further value.
      {"inside", 3, {unit0, bytes({1, 2, 3, 4, 5}), bytes({30, 40, 25, 46})},
       unit0 + bytes({0, 0, 0, 30}) + bytes({30, 40, 25, 46}), {1}},
      // After the last unit that arrived the file ends.
      {"last", 2, {unit0, bytes({1, 2, 3, 4, 5})}, unit0, {1}},
  };
  for (const Case& c : cases) {
    platform::deleteFile(temp / "Temp/temp.bin");
    script = c.answers;
    auto board = link();
    const SerialBoardLink::Readback result = board->readFromBoard(c.units, 2);
    EXPECT_EQ(result.missingUnits, c.missing) << c.what;
    EXPECT_EQ(platform::readFile(temp / "Temp/temp.bin"), c.tempBin) << c.what;
  }
}

TEST_F(SerialBoardLinkTest, ADeviceThatGoesAwayIsClosedAndItsNameOpenedAgainAtTheNextTransfer) {
  struct Case {
    const char* what;
    std::deque<std::string> answers;
    int goneAfterBytes;
    bool readback;
  };
  const Case cases[] = {
      {"gone during the header", {}, 3, false},
      {"gone during the first block", {kAck}, 8, false},
      {"gone while the values are asked for", {}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(temp / "kestavo.log");
    script = c.answers;
    nextGoneAfterBytes = c.goneAfterBytes;
    opens = 0;
    writesAfterGone = 0;
    auto board = link();
    ASSERT_TRUE(board->open());

    if (c.readback) {
      EXPECT_EQ(board->readFromBoard(2, 2).received, SerialBoardLink::Received::kNotConnected);
    } else {
      EXPECT_FALSE(board->sendJob(job(), 2, 2));
      EXPECT_EQ(status(), "not transfered");
    }
    // The exchange ends at the first failure, and the dead line is let go.
    EXPECT_EQ(writesAfterGone, 1);
    EXPECT_FALSE(board->isOpen());
    const std::string text = logText();
    EXPECT_NE(text.find("serial port COM3 gone: closed, opened again at the next transfer"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("DisConnect from port COM3"), std::string::npos) << text;

    // The device is back under its name: the next transfer reaches it without a Stop.
    script = {kAck, kAck, kAck, kAck};
    EXPECT_TRUE(board->sendJob(job(), 2, 2));
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(line->written.size(), 5u + 2 * 8 + 1);
    EXPECT_EQ(status(), "successful transfered");
  }
}

}  // namespace
}  // namespace kestavo::links
