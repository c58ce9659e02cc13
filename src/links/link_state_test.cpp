#include "links/link_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ftp_server_for_tests.h"
#include "links/card_link.h"
#include "links/ftp_link.h"
#include "links/switch_box.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::links {
namespace {

using namespace std::chrono_literals;

// The displays of a run: the status file Solvane reads and the connection text that
// standard output and the operator page show.
class Displays : public ::testing::Test {
 protected:
  Displays() {
    activityLog.setEnabled(true);
    activityLog.setLogFile(temp / "kestavo.log");
    activityLog.setStatusFile(temp / "statusKestavo.xml");
  }

  std::string status() const {
    for (const auto& [name, value] : activityLog.statusEntries()) {
      if (name == "Transfer") return value;
    }
    return {};
  }
  std::string text() const { return texts.empty() ? std::string() : texts.back(); }

  platform::TempFolderForTests temp;
  platform::ManualClock clock;
  log::ActivityLog activityLog{clock};
  std::vector<std::string> texts;
  LinkState linkState{activityLog, [this](std::string_view shown) { texts.emplace_back(shown); }};
};

TEST_F(Displays, OnlyChangesAreWrittenAndToldAndStopWritesWhateverWasThere) {
  linkState.report(LinkCondition::kConnected, "Connection OK");
  linkState.report(LinkCondition::kConnected, "Connection OK");
  EXPECT_EQ(texts, std::vector<std::string>{"Connection OK"});
  EXPECT_EQ(status(), "connected");

  // A result stands until the link really changes; the poll that finds it still
  // connected changes nothing.
  activityLog.setStatus("successful transfered");
  linkState.report(LinkCondition::kConnected, "Connection OK");
  EXPECT_EQ(status(), "successful transfered");
  linkState.report(LinkCondition::kConnecting, "Not connected");
  EXPECT_EQ(status(), "not connected");
  // Being opened again and given up read the same in the status file.
  activityLog.setStatus("not transfered");
  linkState.report(LinkCondition::kNotConnected, "Connection failed");
  EXPECT_EQ(status(), "not transfered");
  EXPECT_EQ(texts, (std::vector<std::string>{"Connection OK", "Not connected", "Connection failed"}));

  linkState.closed();
  EXPECT_EQ(status(), "not connected");
  EXPECT_EQ(text(), "Not connected");
  EXPECT_EQ(linkState.condition(), LinkCondition::kNotConnected);
}

// The link's state has an entry of its own: a transfer's failure and its Error stay in
// the status file when the link comes or goes, until a later job succeeds or the
// operator stops the link; a success gives way to a real change of the link, as Solvane
// has always been shown it.
TEST_F(Displays, ALinkChangeLeavesATransfersFailureAndGoesToItsOwnEntry) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  const std::pair<std::string, std::string> refused{"not transfered", "job has 2 units, press has 4"};
  const std::pair<std::string, std::string> sent{"successful transfered", ""};
  struct Case {
    const char* name;
    std::pair<std::string, std::string> transfer;
    LinkCondition before;
    std::function<void(LinkState&)> happen;
    Entries expected;
  };
  const Case cases[] = {
      {"failure, the link comes back", refused, LinkCondition::kNotConnected,
       [](LinkState& link) { link.report(LinkCondition::kConnected, "Connection OK"); },
       {{"Transfer", "not transfered"}, {"Error", "job has 2 units, press has 4"},
        {"Connection", "connected"}}},
      {"failure, the link goes", refused, LinkCondition::kConnected,
       [](LinkState& link) { link.report(LinkCondition::kConnecting, "Not connected"); },
       {{"Transfer", "not transfered"}, {"Error", "job has 2 units, press has 4"},
        {"Connection", "not connected"}}},
      {"success, the link goes", sent, LinkCondition::kConnected,
       [](LinkState& link) { link.report(LinkCondition::kNotConnected, "Connection failed"); },
       {{"Transfer", "not connected"}, {"Connection", "not connected"}}},
      {"success, the switch box goes", sent, LinkCondition::kConnected,
       [](LinkState& link) { link.reportRoutine(LinkCondition::kNotConnected, "Not connected"); },
       {{"Transfer", "successful transfered"}, {"Connection", "not connected"}}},
      {"failure, the operator stops", refused, LinkCondition::kConnected,
       [](LinkState& link) { link.closed(); },
       {{"Transfer", "not connected"}, {"Connection", "not connected"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkState link(activityLog, {});
    link.report(c.before, "before");
    if (c.transfer.second.empty()) {
      activityLog.setStatus(c.transfer.first);
    } else {
      activityLog.setStatus(c.transfer.first, c.transfer.second);
    }
    c.happen(link);
    EXPECT_EQ(activityLog.statusEntries(), c.expected);
    // A later job's result replaces the transfer's entries, and the link's entry stays.
    activityLog.setStatus("successful transfered");
    EXPECT_EQ(activityLog.statusEntries(),
              (Entries{{"Transfer", "successful transfered"}, c.expected.back()}));
  }
}

// A switch box that never answers.
class UnreachableBox : public SwitchBoxLibrary {
 public:
  bool hasInit() const override { return true; }
  bool hasSend() const override { return true; }
  int init(const std::string&) override {
    ++inits;
    return 1;
  }
  int send(const std::string&, std::string*) override { return 1; }
  std::atomic<int> inits{0};
};

// A card that takes every connection and never says a word.
class SilentCard {
 public:
  SilentCard() {
    listening = listener_.listen("127.0.0.1", 0);
    thread_ = std::thread([this] {
      while (!stop_) {
        if (auto connection = listener_.accept(10ms)) connections_.push_back(std::move(*connection));
      }
    });
  }
  ~SilentCard() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return listener_.port(); }
  bool listening = false;

 private:
  platform::TcpListener listener_;
  std::vector<platform::TcpConnection> connections_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Waits, boundedly, for `done`.
bool waitFor(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class OneStateForEveryDisplay;

struct LinkCase {
  const char* name;
  void (OneStateForEveryDisplay::*happen)();
  const char* status;
  const char* text;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

// The cases in which the status file, standard output and the page said different
// things: each link is driven through what happened, and afterwards the status file's
// entry and the connection text must say the same.
class OneStateForEveryDisplay : public Displays, public ::testing::WithParamInterface<LinkCase> {
 public:
  std::unique_ptr<CardLink> cardLink() {
    configuration.IP_ADDRESS = "127.0.0.1";
    configuration.IP_PORT = silentCard.port();
    return std::make_unique<CardLink>(CardLinkContext{.log = activityLog,
                                                      .clock = clock,
                                                      .configuration = configuration,
                                                      .jobState = jobState,
                                                      .readbackJob = readbackJob,
                                                      .previewJob = previewJob,
                                                      .currentKeysJob = currentKeysJob,
                                                      .files = platform::realFileSystem(),
                                                      .appDataPath = temp.path(),
                                                      .packageOptions = {},
                                                      .settings = {},
                                                      .loop = nullptr,
                                                      .linkState = &linkState,
                                                      .linkBack = {},
                                                      .readCurrentJob = {},
                                                      .writeInkKeys = {},
                                                      .connectTimeout = 500ms});
  }

  // A card that takes the connection and never answers a frame: given up after the
  // fourth keep-alive without an answer, the link is lost, and the page must not go on
  // saying "Connection OK".
  void silentCardPeerGivenUp() { silentCardPeer(4); }
  // Opened again and again: a connection the card never answered is not one.
  void cardReconnecting() { silentCardPeer(2); }

  void silentCardPeer(int polls) {
    ASSERT_TRUE(silentCard.listening);
    auto link = cardLink();
    ASSERT_TRUE(link->connectCard(Card::kFront, false));
    for (int poll = 0; poll < polls; ++poll) link->pollCards();
  }

  // The job went out while the box's initialisation kept failing: the box's retries and
  // its switching leave the job's result for Solvane.
  void switchBoxUnreachableAroundAJob() {
    configuration.SWITCHBOX_CONTROL = true;
    configuration.SWITCHBOX_IP = "10.1.2.3:7150";
    auto library = std::make_unique<UnreachableBox>();
    UnreachableBox& box = *library;
    SwitchBoxLink link(SwitchBoxContext{.log = activityLog,
                                        .configuration = configuration,
                                        .initRetryPause = 1ms,
                                        .linkState = &linkState},
                       std::move(library));
    link.startInit(true);
    ASSERT_TRUE(waitFor([&] { return box.inits >= 1; }));
    activityLog.setStatus("successful transfered");  // as sending the job does
    link.switchRelayF(false);
    ASSERT_TRUE(waitFor([&] { return box.inits >= 4; }));
    // Its end waits for the initialisation thread.
  }

  // Start found the server down; it came back.
  void ftpServerBackAfterStart() {
    tests::FtpServerForTests server;
    ASSERT_TRUE(tests::FtpServerForTests::available())
        << "python3-pyftpdlib is missing: scripts/install-deps installs it";
    ASSERT_TRUE(server.start()) << server.errors();
    server.stop();
    FtpSettings settings{server.address(), tests::FtpServerForTests::kUser,
                         tests::FtpServerForTests::kPassword, "in", "out"};
    FtpLinkContext context{activityLog, clock, platform::realFileSystem(),
                           [&settings] { return settings; }, [](std::string_view) {}};
    context.linkState = &linkState;
    FtpLink link(std::move(context));
    EXPECT_FALSE(link.open());
    EXPECT_EQ(text(), "Not connected");
    ASSERT_TRUE(server.start()) << server.errors();
    std::filesystem::create_directories(server.home() + "/out");
    EXPECT_EQ(link.fetchInkKeys(temp / "inkkeys.xml"), FtpLink::Fetch::kNone);
  }

  config::Configuration configuration;
  jobs::JobState jobState;
  jobs::InkKeyJob readbackJob, previewJob, currentKeysJob;
  SilentCard silentCard;
};

TEST_P(OneStateForEveryDisplay, TheStatusFileAndTheConnectionTextAgree) {
  (this->*GetParam().happen)();
  EXPECT_EQ(status(), GetParam().status);
  EXPECT_EQ(text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Links, OneStateForEveryDisplay,
    ::testing::Values(
        LinkCase{"SilentCardPeer", &OneStateForEveryDisplay::silentCardPeerGivenUp,
                 "not connected", "Connection failed"},
        LinkCase{"CardReconnecting", &OneStateForEveryDisplay::cardReconnecting, "not connected",
                 "Not connected"},
        LinkCase{"SwitchBoxAroundAJob", &OneStateForEveryDisplay::switchBoxUnreachableAroundAJob,
                 "successful transfered", "Not connected"},
        LinkCase{"FtpServerBack", &OneStateForEveryDisplay::ftpServerBackAfterStart, "connected",
                 "connected"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestavo::links
