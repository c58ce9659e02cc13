/*
 * Runs the operator server on a real loopback port against a fake run and drives it with raw HTTP.
 * The tests cover the token rules in the path, refusal of wrong Host headers, a port in use,
 * bounded memory under large sends without the token, slow and trickling connections, and the body
 * cap. The fixture finds a free port, builds handlers and a server on it, and starts the server in
 * SetUp. Tests that need another head deadline stop that server and start a second one on the same
 * port.
 */
#include "web/operator_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory_use_for_tests.h"
#include "platform/tcp_socket.h"
#include "web/access.h"
#include "web/fake_run_for_tests.h"
#include "web/page_client_for_tests.h"

namespace kestavo::web {
namespace {

using testing::connectToPage;
using testing::exchangeWithPage;
using testing::pageRequest;
using testing::readAnswer;

constexpr char kToken[] = "fedcba9876543210fedcba9876543210";

// A port on 127.0.0.1 that nothing listens on just now.
int freePort() {
  // Binds port 0 so the system picks a port, which is released when probe goes out of scope; 0
  // means none could be had, and SetUp treats that as failure.
  platform::TcpListener probe;
  return probe.listen("127.0.0.1", 0) ? probe.port() : 0;
}

class OperatorServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(port, 0);
    ASSERT_TRUE(server.start(port));
  }

  // `path` of the page below the access token, as the operator's browser asks for it.
  static std::string withToken(const std::string& path) {
    return tokenPathPrefix(kToken) + path;
  }

  // The status page as the operator's browser gets it: answered, with the state on it.
  bool pageAnswersWithTheToken() {
    const auto page = exchangeWithPage(port, pageRequest("GET", withToken("/"), port));
    // The state cell is required too, so an error page that happens to answer 200 does not count.
    return page && page->status == 200 &&
           page->body.find("<td id=\"state\">") != std::string::npos;
  }

  // Connections that the server has let go may take a moment to free their places.
  bool pageAnswersSoon() {
    // Retries for about two seconds: 40 tries, 50 ms apart.
    for (int i = 0; i < 40; ++i) {
      if (pageAnswersWithTheToken()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Members are built in declaration order, so port is known before the handlers and server that
  // take it.
  int port = freePort();
  FakeRun run;
  OperatorHandlers handlers{kToken, port, run};
  OperatorServer server{handlers};
};

TEST_F(OperatorServerTest, AnswersOverRealHttpWithTheTokenInThePathOnly) {
  // A request with no token in the path gets 403, and the safety headers still come with it.
  const auto bare = exchangeWithPage(port, pageRequest("GET", "/", port));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 403);
  EXPECT_EQ(bare->body, "access token required");
  EXPECT_EQ(bare->header("Cache-Control"), "no-store");

  // The token given as a query parameter is traded for a redirect to the path that carries it, and
  // no cookie is set.
  const auto entry =
      exchangeWithPage(port, pageRequest("GET", std::string("/?token=") + kToken, port));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->status, 303);
  EXPECT_EQ(entry->header("Location"), withToken("/"));
  EXPECT_EQ(entry->head.find("Set-Cookie"), std::string::npos);

  // What browsers kept of the page before: a cookie opens nothing now.
  const std::string cookies = "Cookie: kestavo_token=" + std::string(kToken) +
                              "; kestavo_token_" + std::to_string(port) + "=" + kToken + "\r\n";
  const auto byCookie = exchangeWithPage(port, pageRequest("GET", "/", port, cookies));
  ASSERT_TRUE(byCookie);
  EXPECT_EQ(byCookie->status, 403);

  // Even with the access token, a POST without the page token is refused and reaches no action.
  const auto withoutPageToken =
      exchangeWithPage(port, pageRequest("POST", withToken("/start"), port, {}, "x=1"));
  ASSERT_TRUE(withoutPageToken);
  EXPECT_EQ(withoutPageToken->status, 403);
  EXPECT_EQ(withoutPageToken->body, "page token missing or wrong");
  EXPECT_TRUE(run.actions.empty());

  const auto page = exchangeWithPage(port, pageRequest("GET", withToken("/"), port));
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  EXPECT_EQ(page->head.find("Set-Cookie"), std::string::npos);
  EXPECT_EQ(page->header("Referrer-Policy"), "no-referrer");
  EXPECT_NE(page->header("Content-Security-Policy").find("script-src 'none';"), std::string::npos)
      << page->header("Content-Security-Policy");
  std::smatch match;
  // The page token is read out of the served form and sent back alongside other encoded fields,
  // which must not disturb how it is found.
  ASSERT_TRUE(std::regex_search(page->body, match, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
  const auto start = exchangeWithPage(
      port, pageRequest("POST", withToken("/start"), port, {}, "x=a+b%26c&csrf=" + match[1].str()));
  ASSERT_TRUE(start);
  EXPECT_EQ(start->status, 303);
  EXPECT_EQ(start->header("Location"), withToken("/"));
  EXPECT_EQ(run.actions, std::vector<Action>{Action::kStart});

  // After stop nothing accepts on the port, so the exchange fails.
  server.stop();
  EXPECT_FALSE(exchangeWithPage(port, pageRequest("GET", withToken("/"), port)));
}

TEST_F(OperatorServerTest, AnotherSitesNameIsRefusedEvenWithTheToken) {
  const std::string page = withToken("/");
  // The cases are a wrong name, a wrong port, a missing port, and a second Host line after a
  // correct one; none may reach the status page.
  const std::string hosts[] = {"Host: attacker.example:" + std::to_string(port) + "\r\n",
                               "Host: 127.0.0.1:" + std::to_string(port + 1) + "\r\n",
                               "Host: 127.0.0.1\r\n",
                               "Host: 127.0.0.1:" + std::to_string(port) + "\r\nHost: evil\r\n"};
  for (const std::string& host : hosts) {
    const std::string request = "GET " + page + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
    const auto answer = exchangeWithPage(port, request);
    ASSERT_TRUE(answer) << host;
    EXPECT_NE(answer->status, 200) << host;
    EXPECT_EQ(answer->body.find("id=\"state\""), std::string::npos) << host;
  }
  // localhost with the right port is accepted like 127.0.0.1.
  const std::string localhost = "GET " + page + " HTTP/1.1\r\nHost: localhost:" +
                                std::to_string(port) + "\r\nConnection: close\r\n\r\n";
  const auto answer = exchangeWithPage(port, localhost);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
}

// The second server tries to bind the port while the first still listens, and start must report
// false.
TEST(OperatorServer, APortInUseIsRefused) {
  FakeRun run;
  const int port = freePort();
  OperatorHandlers handlers(kToken, port, run);
  OperatorServer first(handlers);
  ASSERT_TRUE(first.start(port));
  OperatorServer second(handlers);
  EXPECT_FALSE(second.start(port));
}

// What a caller without the token sends, in volumes that made a server buffer all of it
// take tens of megabytes; each is sent while the memory of this process is watched.
TEST_F(OperatorServerTest, RequestsWithoutTheTokenCannotMakeItHoldMemory) {
  // The process may grow by less than a sixth of what is sent: 8 MiB against 48 MiB.
  constexpr std::size_t kAttackBytes = 48 * 1024 * 1024;
  constexpr std::size_t kAllowedGrowth = 8 * 1024 * 1024;
  const std::string piece(256 * 1024, 'a');
  // A size line of hex 40000, that is 262144 bytes, followed by exactly that many bytes, so the
  // stream stays valid chunked encoding however often it repeats.
  const std::string chunk = "40000\r\n" + std::string(0x40000, 'a') + "\r\n";
  struct Attack {
    const char* name;
    std::string head;
    // A reference is enough, since each case refers to piece or chunk, and both outlive the loop.
    const std::string& repeated;
  };
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  const Attack attacks[] = {
      {"a request line without end", "GET /", piece},
      {"a header line without end", "GET / HTTP/1.1\r\n" + host + "X-Filler: ", piece},
      {"a chunked body", "POST /settings HTTP/1.1\r\n" + host +
                             "Content-Type: application/x-www-form-urlencoded\r\n"
                             "Transfer-Encoding: chunked\r\n\r\n",
       chunk},
      {"a long body", "POST /settings HTTP/1.1\r\n" + host +
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: 1000000000\r\n\r\n",
       piece},
  };
  for (const Attack& attack : attacks) {
    const std::size_t before = platform::testing::residentBytes();
    std::size_t most = before;
    platform::TcpConnection connection = connectToPage(port);
    ASSERT_TRUE(connection.valid());
    // A failed send means the server closed the connection, which each case expects before all 48
    // MiB are through.
    bool refused = !connection.sendAll(attack.head);
    for (std::size_t sent = 0; !refused && sent < kAttackBytes; sent += attack.repeated.size()) {
      refused = !connection.sendAll(attack.repeated);
      // Resident memory is sampled after every piece, so a peak that falls again still counts.
      most = std::max(most, platform::testing::residentBytes());
    }
    most = std::max(most, platform::testing::residentBytes());
    EXPECT_LT(most - before, kAllowedGrowth) << attack.name;
    EXPECT_TRUE(refused) << attack.name << ": the server read all of it";
    connection.close();
    // Afterwards the token holder must get in again once the closed connection's place is free.
    EXPECT_TRUE(pageAnswersSoon()) << attack.name;
  }
}

TEST_F(OperatorServerTest, SlowClientsNeitherBlockThePageNorItsEnd) {
  std::vector<platform::TcpConnection> slow;
  // 16 connections each stop in the middle of the Host header, so none has a whole head.
  for (int i = 0; i < 16; ++i) {
    slow.push_back(connectToPage(port));
    ASSERT_TRUE(slow.back().valid());
    ASSERT_TRUE(slow.back().sendAll("GET / HTTP/1.1\r\nHost: 127.0.0.1:"));
  }
  for (int round = 0; round < 3; ++round) {
    // A byte per round keeps each connection out of the idle time-out while the page must still be
    // served.
    for (platform::TcpConnection& connection : slow) ASSERT_TRUE(connection.sendAll("1"));
    EXPECT_TRUE(pageAnswersWithTheToken()) << "round " << round;
  }
  // Ending waits for none of them.
  const auto stopping = std::chrono::steady_clock::now();
  server.stop();
  // Stopping must not wait for these heads; each connection must then read end of stream within
  // two seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(2));
  for (platform::TcpConnection& connection : slow) {
    ASSERT_TRUE(connection.waitReadable(std::chrono::milliseconds(2000)));
    EXPECT_FALSE(connection.receiveAvailable(1024)) << "the connection stays open";
  }
}

// Callers without the token that hold every place by sending a byte of a head now and then:
// the request with the token still gets in, and so does the next one on a connection that
// showed the token before.
TEST_F(OperatorServerTest, SlowHeadsWithoutTheTokenGiveTheirPlacesToARequestWithTheToken) {
  // The fixture's server is stopped so the port can be bound again with a one-minute head
  // deadline.
  server.stop();
  // Long enough that only the places decide who is served here.
  OperatorServer patient(handlers, std::chrono::minutes(1));
  ASSERT_TRUE(patient.start(port));

  platform::TcpConnection operatorsBrowser = connectToPage(port);
  ASSERT_TRUE(operatorsBrowser.valid());
  // Without Connection: close this connection stays open after its answer, having shown the token.
  const std::string keptOpen = "GET " + withToken("/log/tail") + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                               std::to_string(port) + "\r\n\r\n";
  ASSERT_TRUE(operatorsBrowser.sendAll(keptOpen));
  const auto first = readAnswer(operatorsBrowser, std::chrono::milliseconds(500));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);

  std::vector<platform::TcpConnection> slow;
  // Eight more than kMaxConnections, so every place is taken, and none of these ever completes its
  // head.
  for (unsigned i = 0; i < OperatorServer::kMaxConnections + 8; ++i) {
    slow.push_back(connectToPage(port));
    ASSERT_TRUE(slow.back().valid());
    slow.back().sendAll("GET / HTTP/1.1\r\nHost: 127.0.0.1:");
  }
  for (int round = 0; round < 3; ++round) {
    for (platform::TcpConnection& connection : slow) connection.sendAll("1");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // This new connection can only be served by taking the place of one that has not shown the
  // token.
  const auto answer = exchangeWithPage(port, pageRequest("GET", withToken("/"), port));
  ASSERT_TRUE(answer) << "a request with the token found no place";
  EXPECT_EQ(answer->status, 200);

  // The kept connection, already past the token, must still be served on its second request.
  ASSERT_TRUE(operatorsBrowser.sendAll(pageRequest("GET", withToken("/links"), port)));
  const auto again = readAnswer(operatorsBrowser);
  ASSERT_TRUE(again) << "the connection that showed the token lost its place";
  EXPECT_EQ(again->status, 200);
}

// The server library's time-out counts only silence; a head that comes a byte at a time
// must still be whole within its own deadline, and a connection that sends nothing at all
// waits no longer.
TEST_F(OperatorServerTest, AHeadThatIsNotWholeInTimeEndsItsConnection) {
  server.stop();
  // A 300 ms deadline keeps the test short.
  OperatorServer hurried(handlers, std::chrono::milliseconds(300));
  ASSERT_TRUE(hurried.start(port));

  platform::TcpConnection trickling = connectToPage(port);
  platform::TcpConnection silent = connectToPage(port);
  ASSERT_TRUE(trickling.valid() && silent.valid());
  ASSERT_TRUE(trickling.sendAll("GET / HTTP/1.1\r\nHost: 127.0.0.1:"));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool ended = false;
  // A byte is sent whenever nothing is readable, so the idle time-out never fires and only the
  // head deadline can end the connection; readable with nothing to receive means it was closed.
  while (!ended && std::chrono::steady_clock::now() < giveUp) {
    if (trickling.waitReadable(std::chrono::milliseconds(50))) {
      ended = !trickling.receiveAvailable(1024);
    } else {
      ended = !trickling.sendAll("1");
    }
  }
  EXPECT_TRUE(ended) << "a head sent a byte at a time kept its connection";
  // The silent one must be closed within two seconds as well, well before kIdleSeconds.
  ASSERT_TRUE(silent.waitReadable(std::chrono::seconds(2)));
  EXPECT_FALSE(silent.receiveAvailable(1024)) << "a silent connection stays open";

  const auto answer = exchangeWithPage(port, pageRequest("GET", withToken("/"), port));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
}

TEST_F(OperatorServerTest, ABodyBeyondTheCapOfACallerWithTheTokenIsRefused) {
  // One byte over kMaxBodyBytes with the token gets 413 and no save, and the server keeps
  // answering afterwards.
  const std::string large(OperatorServer::kMaxBodyBytes + 1, 'a');
  const auto answer = exchangeWithPage(port, pageRequest("POST", withToken("/settings"), port, {}, large));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 413);
  EXPECT_EQ(run.saves, 0);
  EXPECT_TRUE(pageAnswersWithTheToken());
}

}  // namespace
}  // namespace kestavo::web
