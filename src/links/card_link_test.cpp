#include "links/card_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "links/card_frame.h"
#include "platform/text.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::links {
namespace {

using namespace std::chrono_literals;

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(static_cast<unsigned char>(value));
  return text;
}

std::string unitFrame(int colour, int unit, int ductor, std::initializer_list<int> zones) {
  std::string data = bytes({colour, unit, ductor & 0xFF, ductor >> 8});
  for (int zone : zones) data += bytes({zone & 0xFF, zone >> 8});
  return cardFrame(card_command::kUnit, data);
}

std::string messageFrame(const std::string& text) {
  return cardFrame(card_command::kMessage, std::string(1, '\0') + text + '\0');
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A card on a loopback port: takes frames, acknowledges them while told to, and sends
// what the test gives it, each piece as one write (an empty piece is a pause of 300 ms,
// long enough for the pieces around it to be read apart).
class LoopbackCard {
 public:
  LoopbackCard() {
    listening = listener_.listen("127.0.0.1", 0);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackCard() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return listener_.port(); }

  // Sent after the acknowledge of the next frame with this command.
  void answer(std::uint8_t command, std::vector<std::string> pieces) {
    std::lock_guard lock(mutex_);
    answers_[command] = std::move(pieces);
  }
  void sendNow(std::string piece) {
    std::lock_guard lock(mutex_);
    outgoing_.push_back(std::move(piece));
  }
  std::string received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  void clearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
  }
  int connections() const { return connections_; }

  std::atomic<bool> acknowledging{true};
  // The connection ends right after the pieces of an answer.
  std::atomic<bool> closeAfterAnswer{false};
  // The connection ends right after what sendNow gave is sent (once).
  std::atomic<bool> closeAfterSending{false};
  bool listening = false;

 private:
  void serve() {
    while (!stop_) {
      std::optional<platform::TcpConnection> connection = listener_.accept(20ms);
      if (!connection) continue;
      ++connections_;
      std::string pending;
      while (!stop_) {
        flush(*connection);
        if (!connection->valid()) break;
        if (!connection->waitReadable(10ms)) continue;
        const std::optional<std::string> got = connection->receiveAvailable(4096);
        if (!got || got->empty()) break;
        {
          std::lock_guard lock(mutex_);
          received_ += *got;
        }
        pending += *got;
        takeFrames(pending, *connection);
        if (!connection->valid()) break;
      }
    }
  }

  void flush(platform::TcpConnection& connection) {
    std::vector<std::string> pieces;
    {
      std::lock_guard lock(mutex_);
      pieces.swap(outgoing_);
    }
    for (const std::string& piece : pieces) {
      connection.sendAll(piece);
      std::this_thread::sleep_for(5ms);
    }
    if (!pieces.empty() && closeAfterSending.exchange(false)) connection.close();
  }

  void takeFrames(std::string& pending, platform::TcpConnection& connection) {
    for (;;) {
      const std::size_t start = pending.find(std::string(6, '\xFE'));
      if (start == std::string::npos || pending.size() < start + 9) return;
      const std::size_t length = static_cast<unsigned char>(pending[start + 7]) |
                                 (static_cast<unsigned char>(pending[start + 8]) << 8);
      if (pending.size() < start + 11 + length) return;
      const auto command = static_cast<std::uint8_t>(pending[start + 6]);
      pending.erase(0, start + 11 + length);
      if (command == card_command::kAcknowledge) continue;
      if (acknowledging) connection.sendAll(acknowledgeFrame());
      std::vector<std::string> pieces;
      {
        std::lock_guard lock(mutex_);
        if (auto found = answers_.find(command); found != answers_.end()) {
          pieces = found->second;
          answers_.erase(found);
        }
      }
      for (const std::string& piece : pieces) {
        if (piece.empty()) {
          std::this_thread::sleep_for(300ms);
          continue;
        }
        connection.sendAll(piece);
        std::this_thread::sleep_for(5ms);
      }
      if (!pieces.empty() && closeAfterAnswer) {
        connection.close();
        return;
      }
    }
  }

  platform::TcpListener listener_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::string received_;
  std::map<std::uint8_t, std::vector<std::string>> answers_;
  std::vector<std::string> outgoing_;
};

// A card that answers a readback request with its start package and then floods: every
// 100 ms `framesPerStep` unit frames, no STOP, acknowledged or not; with `stopReading`
// it reads nothing more once the flood began.
class FloodingCard {
 public:
  FloodingCard(int framesPerStep, bool stopReading, bool messages = false)
      : framesPerStep_(framesPerStep), stopReading_(stopReading), messages_(messages) {
    listening = listener_.listen("127.0.0.1", 0);
    thread_ = std::thread([this] { serve(); });
  }
  ~FloodingCard() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return listener_.port(); }
  bool listening = false;

 private:
  void serve() {
    std::optional<platform::TcpConnection> connection;
    while (!stop_ && !connection) connection = listener_.accept(20ms);
    bool flooding = false;
    auto nextStep = std::chrono::steady_clock::now();
    int unit = 0;
    while (!stop_ && connection && connection->valid()) {
      if (flooding && std::chrono::steady_clock::now() >= nextStep) {
        nextStep += 100ms;
        std::string step;
        for (int i = 0; i < framesPerStep_; ++i) {
          step += messages_ ? messageFrame("still here") : unitFrame(0x01, 1 + unit++ % 2, 1000, {});
        }
        if (!connection->sendAll(step, 50ms) && connection->lastError() != ETIMEDOUT) return;
      }
      if (flooding && stopReading_) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      if (!connection->waitReadable(5ms)) continue;
      const std::optional<std::string> got = connection->receiveAvailable(64 * 1024);
      if (!got) return;
      pending_ += *got;
      for (std::size_t at = pending_.find(std::string(6, '\xFE'));
           at != std::string::npos && pending_.size() >= at + 11;
           at = pending_.find(std::string(6, '\xFE'))) {
        const std::size_t length = static_cast<unsigned char>(pending_[at + 7]) |
                                   (static_cast<unsigned char>(pending_[at + 8]) << 8);
        if (pending_.size() < at + 11 + length) break;
        const auto command = static_cast<std::uint8_t>(pending_[at + 6]);
        pending_.erase(0, at + 11 + length);
        if (command == card_command::kAcknowledge) continue;
        connection->sendAll(acknowledgeFrame());
        if (command == card_command::kReadbackRequest) {
          connection->sendAll(cardFrame(card_command::kHeader, ""));
          flooding = true;
          nextStep = std::chrono::steady_clock::now() + 100ms;
        }
      }
    }
  }

  int framesPerStep_;
  bool stopReading_;
  bool messages_;
  platform::TcpListener listener_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::string pending_;
};

class CardLinkTest : public ::testing::Test {
 protected:
  CardLinkTest() {
    activityLog.setEnabled(true);
    activityLog.setLogFile(temp / "kestavo.log");
    activityLog.setStatusFile(temp / "statusKestavo.xml");
    configuration.IP_ADDRESS = "127.0.0.1";
    configuration.IP_PORT = card.port();
    jobState.pressUnits = 2;
    jobState.pressKeys = 2;
    preview.appendUnit("front", "Cyan", "", 0, "", "", 0, true);
    preview.appendUnit("front", "Black", "", 0, "", "", 0, true);
  }

  std::unique_ptr<CardLink> makeLink(std::chrono::milliseconds readbackLimit = kReadbackLimit,
                                     platform::Clock* linkClock = nullptr,
                                     std::chrono::milliseconds readbackStall = kReadbackStall) {
    return std::make_unique<CardLink>(CardLinkContext{
        .log = activityLog,
        .clock = linkClock != nullptr ? *linkClock : clock,
        .configuration = configuration,
        .jobState = jobState,
        .readbackJob = readbackJob,
        .previewJob = previewJob,
        .currentKeysJob = currentKeys,
        .files = platform::realFileSystem(),
        .appDataPath = temp.path(),
        .packageOptions = [this] { return packageOptions; },
        .settings = {},
        .loop = nullptr,
          .linkState = &linkState,
          .linkBack = [this] { ++linkBacks; },
        .readCurrentJob =
            [this] {
              previewJob = preview;
              return true;
            },
        .writeInkKeys = [this](const std::string& name) { written.push_back(name); },
        .connectTimeout = 500ms,
        .readbackLimit = readbackLimit,
        .readbackStall = readbackStall,
        .trafficLogBytesPerWindow = trafficBudget});
  }

  // Connects the front card and waits until the card serves this connection (it serves
  // one at a time), so that what it is given next goes out on it.
  void connectServed(CardLink& link) {
    const int before = card.connections();
    ASSERT_TRUE(link.connectCard(Card::kFront, false));
    for (int wait = 0; wait < 500 && card.connections() == before; ++wait) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_GT(card.connections(), before);
  }

  std::string logText() {
    std::ifstream in(temp / "kestavo.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string status() {
    for (const auto& [key, value] : activityLog.statusEntries()) {
      if (key == "Transfer") return value;
    }
    return {};
  }

  platform::TempFolderForTests temp;
  platform::ManualClock clock;
  log::ActivityLog activityLog{clock};
  config::Configuration configuration;
  jobs::JobState jobState;
  CardPackageOptions packageOptions;
  jobs::InkKeyJob readbackJob, previewJob, currentKeys, preview;
  LoopbackCard card;
  std::vector<std::string> connectionTexts;
  LinkState linkState{activityLog,
                      [this](std::string_view text) { connectionTexts.emplace_back(text); }};
  std::vector<std::string> written;
  int linkBacks = 0;
  std::size_t trafficBudget = kTrafficLogBytesPerWindow;
};

TEST_F(CardLinkTest, TrafficLinesCountBytesAfterTheirLiteralZeros) {
  ASSERT_TRUE(card.listening);
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  EXPECT_EQ(link->sendRaw(Card::kFront, std::string(11, '\x01')), 0);
  EXPECT_EQ(link->sendRaw(Card::kFront, std::string(100, '\x02')), 0);
  EXPECT_EQ(link->sendRaw(Card::kFront, std::string(150, '\x03')), 0);
  const std::string log = logText();
  EXPECT_NE(log.find("S => C (0011 B) > 01 01 "), std::string::npos) << log;
  EXPECT_NE(log.find("S => C (00100 B) > 02 02 "), std::string::npos) << log;
  EXPECT_NE(log.find("S => C (0150 B) > 03 03 "), std::string::npos) << log;
  EXPECT_NE(log.find(") Connecting to Card 127.0.0.1 \r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(") Connected to Card  \r\n"), std::string::npos) << log;
  EXPECT_EQ(connectionTexts, std::vector<std::string>{"Connection OK"});
  EXPECT_EQ(status(), "connected");
}

TEST_F(CardLinkTest, SendWithAckTriesThreeTimesAndTheBackCardIsMarked) {
  configuration.IP_ADDRESS2 = "127.0.0.1";
  configuration.IP_PORT2 = card.port();
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kBack, false));
  EXPECT_EQ(link->sendWithAck(Card::kBack, keepAliveFrame()), 0);
  EXPECT_TRUE(link->ackSeen(Card::kBack));
  EXPECT_NE(logText().find("S => C2 (0011 B) > FE FE FE FE FE FE FF 00 00 FF 00 "), std::string::npos);
  EXPECT_NE(logText().find("S <= C2 (0012 B) > FE FE FE FE FE FE 66 01 00 68 CF 00 "), std::string::npos);

  card.acknowledging = false;
  const std::size_t before = card.received().size();
  EXPECT_EQ(link->sendWithAck(Card::kBack, keepAliveFrame()), 1);
  EXPECT_EQ(card.received().size() - before, 3 * keepAliveFrame().size());
  // Nothing connected on the front: a failure without a send.
  EXPECT_EQ(link->sendWithAck(Card::kFront, keepAliveFrame()), 1);
  EXPECT_NE(link->sendRaw(Card::kFront, acknowledgeFrame()), 0);
}

TEST_F(CardLinkTest, RefusedConnectionFailsAndSaysSo) {
  platform::TcpListener closed;
  ASSERT_TRUE(closed.listen("127.0.0.1", 0));
  configuration.IP_PORT = closed.port();
  closed.close();
  auto link = makeLink();
  EXPECT_FALSE(link->connectCard(Card::kFront, false));
  EXPECT_FALSE(link->connected(Card::kFront));
  EXPECT_EQ(connectionTexts, std::vector<std::string>{"Connection failed"});
  EXPECT_EQ(status(), "not connected");
  EXPECT_NE(logText().find("Couldn't connect to Card 127.0.0.1WSAGetLastError: " +
                                std::to_string(ECONNREFUSED)),
            std::string::npos)
      << logText();
}

TEST_F(CardLinkTest, AddressThatNeverAnswersGivesUp) {
  // Not routed anywhere on a test machine: the connect neither succeeds nor hangs.
  configuration.IP_ADDRESS = "10.255.255.1";
  auto link = makeLink();
  EXPECT_FALSE(link->connectCard(Card::kFront, false));
  EXPECT_EQ(connectionTexts, std::vector<std::string>{"Connection failed"});
}

// An unattended connector does not stop for a card that went away: the fourth failure
// in a row gives the link up for lost, once in the log and the status file, and the link
// is tried again with growing pauses until the card answers, which is said once too.
TEST_F(CardLinkTest, KeepAliveFailuresReconnectAndTheFourthInARowIsRetriedUntilTheCardAnswers) {
  card.acknowledging = false;
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  for (int failure = 1; failure <= 3; ++failure) {
    link->pollCards();
    EXPECT_EQ(link->reconnectCount(), failure);
    EXPECT_TRUE(link->connected(Card::kFront)) << failure;
    EXPECT_FALSE(link->linkLost(Card::kFront));
  }
  link->pollCards();
  EXPECT_TRUE(link->linkLost(Card::kFront));
  EXPECT_FALSE(link->connected(Card::kFront));
  EXPECT_EQ(link->retryPause(Card::kFront), std::optional<std::chrono::seconds>(5s));
  EXPECT_EQ(status(), "not connected");
  EXPECT_EQ(occurrences(logText(), "DisConnect from Card 127.0.0.1"), 4u);

  // Retries that find the card still silent wait longer each time and say nothing new.
  for (std::chrono::seconds pause : {30s, 60s, 60s}) {
    link->retryConnect(Card::kFront);
    EXPECT_TRUE(link->linkLost(Card::kFront));
    EXPECT_EQ(link->retryPause(Card::kFront), std::optional<std::chrono::seconds>(pause));
    EXPECT_EQ(status(), "not connected");
  }
  EXPECT_EQ(occurrences(logText(), "card link lost, trying again after 5 s, 30 s, then every 60 s"),
            1u);
  EXPECT_EQ(occurrences(logText(), "DisConnect from Card 127.0.0.1"), 4u);
  EXPECT_EQ(linkBacks, 0);

  card.acknowledging = true;
  link->retryConnect(Card::kFront);
  EXPECT_FALSE(link->linkLost(Card::kFront));
  EXPECT_TRUE(link->connected(Card::kFront));
  EXPECT_EQ(link->retryPause(Card::kFront), std::nullopt);
  EXPECT_EQ(link->reconnectCount(), 0);
  EXPECT_EQ(status(), "connected");
  EXPECT_EQ(occurrences(logText(), "card link back"), 1u);
  EXPECT_EQ(linkBacks, 1);
}

// A reopening that fails right after a failure is not left for the next job to find: it
// is tried again from the timer, and the card that answers lets the waiting jobs go.
TEST_F(CardLinkTest, ReopeningThatFailsIsRetriedFromTheTimer) {
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  platform::TcpListener closed;
  ASSERT_TRUE(closed.listen("127.0.0.1", 0));
  const int goodPort = configuration.IP_PORT;
  configuration.IP_PORT = closed.port();
  closed.close();
  card.acknowledging = false;
  link->pollCards();
  EXPECT_FALSE(link->connected(Card::kFront));
  EXPECT_FALSE(link->linkLost(Card::kFront));
  EXPECT_EQ(link->retryPause(Card::kFront), std::optional<std::chrono::seconds>(5s));

  configuration.IP_PORT = goodPort;
  card.acknowledging = true;
  link->retryConnect(Card::kFront);
  EXPECT_TRUE(link->connected(Card::kFront));
  EXPECT_EQ(link->retryPause(Card::kFront), std::nullopt);
  EXPECT_EQ(linkBacks, 1);
  EXPECT_EQ(status(), "connected");

  // Stop leaves no retry behind.
  link->disconnectCard(Card::kFront, true);
  link->disconnectCard(Card::kFront, false);
  EXPECT_EQ(link->retryPause(Card::kFront), std::nullopt);
}

TEST_F(CardLinkTest, ReadbackBringsTheConsoleValuesIntoTheReadbackJob) {
  const std::string unit1 = unitFrame(0x01, 1, 3500, {1000, 2000});
  const std::string unit2 = unitFrame(0x00, 2, 2000, {0, 500});
  const std::string name = cardFrame(card_command::kName, bytes({5, 0, 'D', 'e', 'm', 'o', 0}));
  // The unit frame is split over two writes; the name and STOP come in one.
  card.answer(card_command::kReadbackRequest,
              {cardFrame(card_command::kHeader, ""), unit1.substr(0, 9), unit1.substr(9), unit2,
               name + cardFrame(card_command::kStop, "")});
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  EXPECT_TRUE(link->requestReadback(Card::kFront));
  // On a busy machine the start package can come after the acknowledge was read; the
  // receive pump takes the readback from there.
  for (int tick = 0; tick < 50 && written.empty(); ++tick) link->receiveTick();
  ASSERT_EQ(written, std::vector<std::string>{"\\inkkeys.xml"});
  EXPECT_EQ(readbackJob.name, "Demo");
  EXPECT_EQ(readbackJob.separation, (std::vector<std::string>{"Cyan", "Black"}));
  EXPECT_EQ(readbackJob.keys, (std::vector<std::string>{"10.00,20.00", "0.00,5.00"}));
  EXPECT_EQ(readbackJob.inkSweep, (std::vector<double>{3500, 2000}));
  EXPECT_FALSE(link->startPackageSeen(Card::kFront));
  const std::string log = logText();
  EXPECT_NE(log.find("found start package udtools1"), std::string::npos) << log;
  EXPECT_NE(log.find("Unit 1: front;CYN;3500.0;10.00 20.00;"), std::string::npos) << log;
  EXPECT_NE(log.find("save inkkeys"), std::string::npos) << log;
}

TEST_F(CardLinkTest, ReadbackOfOnlyStopWritesNothing) {
  card.answer(card_command::kReadbackRequest,
              {cardFrame(card_command::kHeader, "") + cardFrame(card_command::kStop, "")});
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  EXPECT_TRUE(link->requestReadback(Card::kFront));
  EXPECT_TRUE(written.empty());
  EXPECT_FALSE(link->startPackageSeen(Card::kFront));
}

// A readback is published only whole: a unit that did not come, or came only with wrong
// sums, or (when the card counts its units itself) a colour the card did not send,
// leaves Solvane without a file and says which units are missing, instead of an ink-key
// file with zeros for them.
TEST_F(CardLinkTest, ReadbackWithoutEveryUnitIsReportedAndNotPublished) {
  std::string wrong1 = unitFrame(0x01, 1, 3500, {1000, 2000});
  wrong1.back() = static_cast<char>(wrong1.back() + 1);
  std::string wrong2 = unitFrame(0x00, 2, 2000, {0, 500});
  wrong2.back() = static_cast<char>(wrong2.back() + 1);
  const std::string start = cardFrame(card_command::kHeader, "");
  const std::string stop = cardFrame(card_command::kStop, "");
  struct Case {
    const char* name;
    std::vector<std::string> answer;
    bool closes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"broken off after unit 1",
       {start, unitFrame(0x01, 1, 3500, {1000, 2000})},
       true,
       {"readback incomplete: unit 2 missing"}},
      {"answered twice with wrong sums",
       {start, "", wrong1 + wrong2, "", wrong1 + wrong2, "", stop},
       false,
       {"card readback: 2 blocks with wrong sums", "readback incomplete: units 1, 2 missing"}},
      {"colour not sent by a card that counts its units",
       {start, unitFrame(0x01, 0xFF, 3500, {1000, 2000}), stop},
       false,
       {"readback incomplete: unit 2 missing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    written.clear();
    activityLog.setLogFile(temp / (std::string(c.name) + ".log"));
    activityLog.setStatus("connected");
    card.closeAfterAnswer = c.closes;
    card.answer(card_command::kReadbackRequest, c.answer);
    auto link = makeLink();
    ASSERT_TRUE(link->connectCard(Card::kFront, false));
    EXPECT_TRUE(link->requestReadback(Card::kFront));
    for (int tick = 0; tick < 20 && link->readbackOutcome(Card::kFront) == ReadbackOutcome::kNone;
         ++tick) {
      link->receiveTick();
    }
    EXPECT_EQ(link->readbackOutcome(Card::kFront), ReadbackOutcome::kIncomplete);
    EXPECT_TRUE(written.empty());
    std::ifstream in(temp / (std::string(c.name) + ".log"), std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    for (const std::string& line : c.lines) {
      EXPECT_NE(log.str().find(") " + line), std::string::npos) << line << "\n" << log.str();
    }
    EXPECT_EQ(status(), "not transfered");
  }
}

// A readback the card begins by itself and breaks off gets the one more try that a
// synchronize command gets: once the card answers again, a readback request of our own;
// when that one is incomplete too, it is given up.
TEST_F(CardLinkTest, AnIncompleteReadbackTheCardBeganIsAskedForOnceMore) {
  const std::string start = cardFrame(card_command::kHeader, "");
  const std::string unit1 = unitFrame(0x01, 1, 3500, {1000, 2000});
  const std::string unit2 = unitFrame(0x00, 2, 2000, {0, 500});
  const std::string stop = cardFrame(card_command::kStop, "");
  struct Case {
    const char* name;
    std::vector<std::string> answerToRequest;
    bool requestedOneBreaksOff;
    std::vector<std::string> written;
    const char* lastLine;
  };
  const Case cases[] = {
      {"the request brings it whole", {start, unit1, unit2, stop}, false, {"\\inkkeys.xml"},
       "save inkkeys"},
      {"the request's readback breaks off too", {start, unit1}, true, {},
       "card readback given up after two incomplete readbacks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    written.clear();
    const std::string logName = std::string(c.name) + ".log";
    activityLog.setLogFile(temp / logName);
    auto link = makeLink();
    connectServed(*link);
    card.closeAfterSending = true;
    card.sendNow(start + unit1);
    for (int tick = 0; tick < 50 && link->readbackOutcome(Card::kFront) == ReadbackOutcome::kNone;
         ++tick) {
      link->receiveTick();
    }
    ASSERT_EQ(link->readbackOutcome(Card::kFront), ReadbackOutcome::kIncomplete);
    EXPECT_TRUE(written.empty());

    card.closeAfterAnswer = c.requestedOneBreaksOff;
    card.answer(card_command::kReadbackRequest, c.answerToRequest);
    // The first poll finds the connection closed and opens it anew; a later one finds the
    // card answering and asks.
    for (int poll = 0; poll < 5 && card.received().find(readbackRequestFrame()) == std::string::npos;
         ++poll) {
      link->pollCards();
    }
    for (int tick = 0; tick < 50 && link->readbackOutcome(Card::kFront) == ReadbackOutcome::kNone;
         ++tick) {
      link->receiveTick();
    }
    EXPECT_EQ(written, c.written);
    // Asked once, however often the card is polled afterwards.
    card.closeAfterAnswer = false;
    for (int poll = 0; poll < 3; ++poll) link->pollCards();
    EXPECT_EQ(occurrences(card.received(), readbackRequestFrame()), 1u);

    std::ifstream in(temp / logName, std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    const std::size_t incomplete = text.find(") readback incomplete: unit 2 missing");
    const std::size_t asking =
        text.find(") card readback started by the card incomplete, asking once more");
    const std::size_t request = text.find(") send req data after incomplete readback");
    const std::size_t last = text.find(std::string(") ") + c.lastLine);
    ASSERT_NE(incomplete, std::string::npos) << text;
    ASSERT_NE(asking, std::string::npos) << text;
    ASSERT_NE(request, std::string::npos) << text;
    ASSERT_NE(last, std::string::npos) << text;
    EXPECT_LT(incomplete, asking);
    EXPECT_LT(asking, request);
    EXPECT_LT(request, last);
    card.clearReceived();
  }
}

// A card that never ends its readback (here: messages after the units, no STOP) holds
// the main loop only up to the readback limit; its messages are no missing packages.
TEST_F(CardLinkTest, ReadbackThatGoesOnTalkingEndsAtTheLimitWithoutRepeatRequests) {
  std::vector<std::string> talk{cardFrame(card_command::kHeader, ""),
                                unitFrame(0x01, 1, 3500, {1000, 2000}),
                                unitFrame(0x00, 2, 2000, {0, 500})};
  for (int i = 0; i < 100; ++i) talk.push_back(messageFrame("still here"));
  card.answer(card_command::kReadbackRequest, talk);
  auto link = makeLink(std::chrono::seconds(2));
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  EXPECT_TRUE(link->requestReadback(Card::kFront));
  for (int tick = 0; tick < 50 && written.empty(); ++tick) link->receiveTick();
  EXPECT_EQ(written, std::vector<std::string>{"\\inkkeys.xml"});
  EXPECT_EQ(readbackJob.keys, (std::vector<std::string>{"10.00,20.00", "0.00,5.00"}));
  const std::string log = logText();
  EXPECT_NE(log.find("card readback stopped after 2 s"), std::string::npos) << log;
  EXPECT_EQ(card.received().find(repeatRequestFrame()), std::string::npos) << log;
}

// Messages without end after the units: no package comes, so the readback ends after the
// stall, long before its limit, and what came is published.
TEST_F(CardLinkTest, ReadbackThatOnlyTalksEndsWhenNoPackageComesForTheStall) {
  std::vector<std::string> talk{cardFrame(card_command::kHeader, ""),
                                unitFrame(0x01, 1, 3500, {1000, 2000}),
                                unitFrame(0x00, 2, 2000, {0, 500})};
  for (int i = 0; i < 400; ++i) talk.push_back(messageFrame("still here"));
  card.answer(card_command::kReadbackRequest, talk);
  auto link = makeLink(std::chrono::hours(1), nullptr, std::chrono::seconds(1));
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  EXPECT_TRUE(link->requestReadback(Card::kFront));
  for (int tick = 0; tick < 50 && written.empty(); ++tick) link->receiveTick();
  EXPECT_EQ(written, std::vector<std::string>{"\\inkkeys.xml"});
  const std::string log = logText();
  EXPECT_NE(log.find("card readback stopped: no package for 1 s"), std::string::npos) << log;
}

// A card that answers the readback request with more unit frames than a readback can
// hold is not ending its readback: it ends at that bound, not at the time limit.
TEST_F(CardLinkTest, ReadbackOfMorePackagesThanOneHoldsEndsAtTheBound) {
  std::vector<std::string> flood{cardFrame(card_command::kHeader, "")};
  for (int i = 0; i < 3 * kReadbackPackages; ++i) {
    flood.push_back(unitFrame(0x01, 1 + i % 2, 3500, {1000, 2000}));
  }
  card.answer(card_command::kReadbackRequest, flood);
  auto link = makeLink(std::chrono::hours(1));
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  EXPECT_TRUE(link->requestReadback(Card::kFront));
  for (int tick = 0; tick < 50 && link->readbackOutcome(Card::kFront) == ReadbackOutcome::kNone;
       ++tick) {
    link->receiveTick();
  }
  const std::string log = logText();
  EXPECT_NE(log.find(platform::cformat("card readback stopped after %d packages",
                                       kReadbackPackages + 1)),
            std::string::npos)
      << log;
  EXPECT_LE(occurrences(log, "S => C (0012 B) > FE FE FE FE FE FE 66 01 00 68 CF 00 "),
            static_cast<std::size_t>(kReadbackPackages + 1));
}

TEST_F(CardLinkTest, ReadbackRequestThatIsNotTakenOpensTheLinkAnew) {
  card.acknowledging = false;
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  EXPECT_FALSE(link->requestReadback(Card::kFront));
  EXPECT_EQ(link->reconnectCount(), 1);
  EXPECT_TRUE(link->connected(Card::kFront));
  EXPECT_NE(logText().find("DisConnect from Card 127.0.0.1"), std::string::npos);
  for (int wait = 0; wait < 100 && card.connections() < 2; ++wait) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(card.connections(), 2);
}

// The message that came with the keep-alive's acknowledge is acknowledged once: a
// second acknowledge would be taken by the card for that of its next package.
TEST_F(CardLinkTest, CardMessageIsAcknowledgedOnce) {
  configuration.TARNCONTROL_CP2K = true;
  card.acknowledging = false;
  card.answer(card_command::kKeepAlive, {acknowledgeFrame() + messageFrame("CPC Send OK")});
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  link->pollCards();
  EXPECT_NE(logText().find("Message  CPC Send OK"), std::string::npos);
  for (int wait = 0; wait < 20 && card.received().find(acknowledgeFrame()) == std::string::npos;
       ++wait) {
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(occurrences(card.received(), acknowledgeFrame()), 1u) << logText();
}

TEST_F(CardLinkTest, ReceiveTickAcknowledgesWhatTheCardSendsAndReadsItsMessages) {
  configuration.TARNCONTROL_CP2K = true;
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  card.sendNow(cardFrame(card_command::kMessage, std::string(1, '\0') + "CPC Send OK" + '\0'));
  for (int tick = 0; tick < 50 && logText().find("Message  CPC Send OK") == std::string::npos;
       ++tick) {
    link->receiveTick();
  }
  EXPECT_NE(logText().find("Message  CPC Send OK"), std::string::npos);
  for (int wait = 0; wait < 50 && card.received().find(acknowledgeFrame()) == std::string::npos;
       ++wait) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_NE(card.received().find(acknowledgeFrame()), std::string::npos);
}

// The card of a CP2000 console says "CPC send ok" every few seconds, job or no job: it
// confirms only a job that was sent and not yet confirmed, and never over a failure told
// since; "last send error" likewise says only that job did not arrive.
TEST_F(CardLinkTest, CardMessagesTellOnlyOfTheJobSentAndNotYetConfirmed) {
  configuration.TARNCONTROL_CP2K = true;
  using Entries = std::vector<std::pair<std::string, std::string>>;
  const Entries refused{{"Transfer", "not transfered"}, {"Error", "job has 2 units, press has 4"}};
  const Entries sent{{"Transfer", "successful transfered"}};
  struct Case {
    const char* name;
    bool jobSent;
    std::vector<const char*> messages;  // the status is set to `before` ahead of the last
    Entries before;
    Entries expected;
  };
  const Case cases[] = {
      {"no job sent", false, {"CPC send ok"}, refused, refused},
      {"a job sent, the link news in between", true, {"CPC send ok"},
       {{"Transfer", "not connected"}}, sent},
      {"a job sent, another refused since", true, {"CPC send ok"}, refused, refused},
      {"a job sent and confirmed, the card says it again", true, {"CPC send ok", "CPC Send OK"},
       refused, refused},
      {"a job sent that the console did not take", true, {"Last send error"}, sent,
       {{"Transfer", "not transfered"}, {"Error", "the console card reported a send error"}}},
      {"a send error with no job sent", false, {"Last send error"}, sent, sent},
  };
  jobs::InkKeyJob job;
  job.appendUnit("front", "Cyan", "0.1 0.2", 35, "", "", 0, true);
  jobState.jobName = "AB";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = makeLink();
    connectServed(*link);
    if (c.jobSent) ASSERT_TRUE(link->sendCardJob(Card::kFront, job, {}));
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      if (i + 1 == c.messages.size()) {
        activityLog.setStatus(c.before[0].second);
        if (c.before.size() > 1) activityLog.setStatus(c.before[0].second, c.before[1].second);
      }
      const std::string seen = std::string("Message  ") + c.messages[i];
      const std::size_t before = occurrences(logText(), seen);
      card.sendNow(messageFrame(c.messages[i]));
      for (int tick = 0; tick < 50 && occurrences(logText(), seen) == before; ++tick) {
        link->receiveTick();
      }
      ASSERT_GT(occurrences(logText(), seen), before);
    }
    Entries transfer;
    for (const auto& entry : activityLog.statusEntries()) {
      if (entry.first != "Connection") transfer.push_back(entry);
    }
    EXPECT_EQ(transfer, c.expected);
  }
}

// The card repeats what was not acknowledged: a block with a wrong sum is not.
TEST_F(CardLinkTest, ReceiveTickAcknowledgesGoodPackagesOnly) {
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  std::string wrong = unitFrame(0x01, 1, 10, {0});
  wrong.back() = static_cast<char>(wrong.back() + 1);
  card.sendNow(wrong);
  for (int tick = 0; tick < 20 && logText().find("S <= C (0017 B)") == std::string::npos; ++tick) {
    link->receiveTick();
  }
  ASSERT_NE(logText().find("S <= C (0017 B)"), std::string::npos);
  link->receiveTick();
  EXPECT_EQ(card.received().find(acknowledgeFrame()), std::string::npos);

  card.sendNow(unitFrame(0x01, 1, 10, {0}));
  for (int tick = 0; tick < 20 && card.received().empty(); ++tick) link->receiveTick();
  EXPECT_EQ(card.received(), acknowledgeFrame());
}

// A card that keeps talking does not fill the log: the traffic lines of one exchange
// (here a run of receive ticks, each acknowledge a line) stop at the budget, and the
// quiet tick that ends the run says how many were not logged.
TEST_F(CardLinkTest, TrafficOfOneExchangeIsBoundedAndWhatWasNotLoggedIsCounted) {
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  constexpr int kFrames = 300;
  std::string many;
  for (int i = 0; i < kFrames; ++i) many += unitFrame(0x01, 1, 10, {0});
  card.sendNow(many);
  for (int tick = 0; tick < 50 && occurrences(card.received(), acknowledgeFrame()) <
                                      static_cast<std::size_t>(kFrames);
       ++tick) {
    link->receiveTick();
  }
  ASSERT_EQ(occurrences(card.received(), acknowledgeFrame()), static_cast<std::size_t>(kFrames));
  link->receiveTick();  // quiet: the run ends (if the card's reads lagged, it has already)
  EXPECT_EQ(occurrences(logText(), " B) > "), static_cast<std::size_t>(kExchangeTrafficLines));
  const std::string log = logText();
  const std::size_t notice = log.find("card traffic: ");
  ASSERT_NE(notice, std::string::npos) << log;
  // Every acknowledge and every block received beyond the budget.
  const int unlogged = std::atoi(log.c_str() + notice + 14);
  EXPECT_GE(unlogged, kFrames + 1 - kExchangeTrafficLines);
  EXPECT_LE(unlogged, kFrames + 10 - kExchangeTrafficLines);
  EXPECT_NE(log.find(" more frames not logged", notice), std::string::npos);

  // The next exchange is logged again.
  card.sendNow(unitFrame(0x01, 1, 10, {0}));
  for (int tick = 0; tick < 50 && occurrences(card.received(), acknowledgeFrame()) <
                                      static_cast<std::size_t>(kFrames + 1);
       ++tick) {
    link->receiveTick();
  }
  EXPECT_EQ(occurrences(logText(), " B) > "), static_cast<std::size_t>(kExchangeTrafficLines + 2));
}

// What a card that keeps talking costs the log is bounded over time, whatever ends its
// exchanges: a reconnect or a quiet tick begins a new exchange, not a new budget. Only a
// new window of time logs again.
TEST_F(CardLinkTest, TrafficLinesStayWithinTheirBudgetAcrossReconnectsAndQuietTicks) {
  struct Case {
    const char* name;
    bool reconnect;
  };
  const Case cases[] = {{"bursts between reconnects", true}, {"bursts between quiet ticks", false}};
  constexpr int kBursts = 3;
  constexpr int kFramesPerBurst = 150;
  trafficBudget = 16 * 1024;
  auto trafficBytes = [](const std::string& log) {
    std::size_t bytes = 0;
    for (std::size_t start = 0, end; start < log.size(); start = end + 2) {
      end = log.find("\r\n", start);
      if (end == std::string::npos) end = log.size();
      if (log.substr(start, end - start).find(" B) > ") != std::string::npos) {
        bytes += end - start + 2;
      }
    }
    return bytes;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string logName = std::string(c.name) + ".log";
    activityLog.setLogFile(temp / logName);
    card.clearReceived();
    auto link = makeLink();
    ASSERT_TRUE(link->connectCard(Card::kFront, false));
    auto burst = [&](int frames, std::size_t acknowledgedBefore) {
      std::string many;
      for (int i = 0; i < frames; ++i) many += unitFrame(0x01, 1, 10, {0});
      card.sendNow(many);
      const std::size_t due = acknowledgedBefore + static_cast<std::size_t>(frames);
      for (int tick = 0; tick < 100 && occurrences(card.received(), acknowledgeFrame()) < due;
           ++tick) {
        link->receiveTick();
      }
      ASSERT_EQ(occurrences(card.received(), acknowledgeFrame()), due);
      link->receiveTick();  // quiet: the exchange ends
    };
    for (int i = 0; i < kBursts; ++i) {
      burst(kFramesPerBurst, static_cast<std::size_t>(i * kFramesPerBurst));
      if (c.reconnect) {
        link->disconnectCard(Card::kFront, true);
        ASSERT_TRUE(link->connected(Card::kFront));
      }
    }
    std::ifstream in(temp / logName, std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_LE(trafficBytes(log.str()), trafficBudget);
    EXPECT_NE(log.str().find("more frames not logged"), std::string::npos);

    clock.advance(kTrafficLogWindow);
    const std::size_t before = trafficBytes(log.str());
    burst(1, static_cast<std::size_t>(kBursts * kFramesPerBurst));
    std::ifstream again(temp / logName, std::ios::binary);
    std::stringstream later;
    later << again.rdbuf();
    EXPECT_GT(trafficBytes(later.str()), before) << "a new window logs again";
  }
}

TEST_F(CardLinkTest, JobFramesGoOutOneByOneAndEndWithTheTransferStatus) {
  jobs::InkKeyJob job;
  job.appendUnit("front", "Cyan", "0.1 0.2", 35, "", "", 0, true);
  jobState.jobName = "AB";
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));
  EXPECT_TRUE(link->sendCardJob(Card::kFront, job, {}));
  EXPECT_EQ(status(), "successful transfered");
  EXPECT_EQ(card.received(), jobHeaderFrame(2, 2) + jobNameFrame("AB") +
                                 unitFrame(0x01, 1, 3500, {1000, 2000}) + endOfJobFrame());

  // A card that stops answering leaves the job not sent and the link reconnected.
  card.acknowledging = false;
  EXPECT_FALSE(link->sendCardJob(Card::kFront, job, {}));
  EXPECT_EQ(link->reconnectCount(), 1);
}

TEST_F(CardLinkTest, ColourCodeManagerTakesTheConsoleNumbersOfConfigCfg) {
  jobs::InkKeyJob job;
  job.appendUnit("front", "Black", "0.1 0.2", 35, "", "", 0, true);
  job.appendUnit("front", "Pantone 185", "0.1 0.2", 35, "", "", 0, true);
  jobState.jobName = "AB";
  packageOptions.colourCodeTable = "BLK:3;CYN:1;SPOTCOLOR 1:9;";
  auto link = makeLink();
  ASSERT_TRUE(link->connectCard(Card::kFront, false));

  EXPECT_TRUE(link->sendCardJob(Card::kFront, job, {}));
  EXPECT_EQ(card.received(), jobHeaderFrame(2, 2) + jobNameFrame("AB") +
                                 unitFrame(0x00, 1, 3500, {1000, 2000}) +
                                 unitFrame(0x04, 2, 3500, {1000, 2000}) + endOfJobFrame())
      << "without the option the card gets its own colour indexes";

  configuration.KBA_COLOR_CODE_MANAGER = true;
  const std::size_t before = card.received().size();
  EXPECT_TRUE(link->sendCardJob(Card::kFront, job, {}));
  EXPECT_EQ(card.received().substr(before),
            jobHeaderFrame(2, 2) + jobNameFrame("AB") + unitFrame(0x03, 1, 3500, {1000, 2000}) +
                unitFrame(0x09, 2, 3500, {1000, 2000}) + endOfJobFrame());
}

// Measured, not asserted: the longest time one handler of the main loop is held by a
// card that floods frames after a readback request, and by one that floods and stops
// reading while Kestavo acknowledges (each acknowledge a send). The card link runs on
// real time here, as in the program: the readback request, then receive ticks every
// 100 ms for some seconds. A handler still running a minute after that is reported as
// such, and the card is then let go so that the test ends. It measures and takes most of a
// minute, so it is run by hand:
//   build/src/links/links_tests --gtest_also_run_disabled_tests --gtest_filter='*LoopHoldProbe'
TEST_F(CardLinkTest, DISABLED_LoopHoldProbe) {
  struct Case {
    const char* name;
    int framesPerStep;
    bool stopReading;
    std::chrono::seconds ticking;  // receive ticks after the readback request
    bool messages = false;         // message frames instead of unit frames
  };
  // The second card's acknowledges fill the system's buffers (some MB) only after a while.
  const Case cases[] = {
      {"card flooding a unit frame every 100 ms after a readback request", 1, false, 8s},
      {"card flooding 4000 frames every 100 ms that stops reading", 4000, true, 40s},
      {"card sending a message frame every 100 ms after a readback request", 1, false, 8s, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto flooding = std::make_unique<FloodingCard>(c.framesPerStep, c.stopReading, c.messages);
    ASSERT_TRUE(flooding->listening);
    configuration.IP_PORT = flooding->port();
    auto link = makeLink(kReadbackLimit, &platform::RealClock::instance());
    ASSERT_TRUE(link->connectCard(Card::kFront, false));
    std::atomic<long long> longest{0};
    auto measured = [&](const std::function<void()>& handler) {
      const auto start = std::chrono::steady_clock::now();
      handler();
      const long long held = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
      longest = std::max(longest.load(), held);
    };
    std::future<void> run = std::async(std::launch::async, [&] {
      measured([&] { link->requestReadback(Card::kFront); });
      const auto end = std::chrono::steady_clock::now() + c.ticking;
      while (std::chrono::steady_clock::now() < end) {
        measured([&] { link->receiveTick(); });
        std::this_thread::sleep_for(CardLink::kReceiveInterval);
      }
    });
    const bool ended = run.wait_for(c.ticking + 60s) == std::future_status::ready;
    if (!ended) flooding.reset();  // closes the card's end: a send still waiting fails
    run.wait();
    std::printf("%s: longest hold of the main loop %s%lld ms, link %s\n", c.name,
                ended ? "" : "over ", ended ? longest.load() : 60000LL,
                link->connected(Card::kFront) ? "connected" : "closed");
    const std::string log = logText();
    std::printf("  traffic lines: %zu, not-logged notices: %zu\n", occurrences(log, " B) > "),
                occurrences(log, "more frames not logged"));
  }
}

}  // namespace
}  // namespace kestavo::links
