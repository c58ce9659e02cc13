#include "web/operator_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>
#include <string>

#include "web/fake_run_for_tests.h"

namespace kestavo::web {
namespace {

constexpr char kToken[] = "fedcba9876543210fedcba9876543210";

// A port on 127.0.0.1 that nothing listens on just now.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return 0;
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST(OperatorServer, AnswersOverRealHttpOnTheLoopbackAddressOnly) {
  FakeRun run;
  OperatorHandlers handlers(kToken, run);
  OperatorServer server(handlers);
  const int port = freePort();
  ASSERT_NE(port, 0);
  ASSERT_TRUE(server.start(port));

  httplib::Client client("127.0.0.1", port);
  const httplib::Result bare = client.Get("/");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 403);
  EXPECT_EQ(bare->body, "access token required");
  EXPECT_EQ(bare->get_header_value("Cache-Control"), "no-store");

  const httplib::Result entry = client.Get(std::string("/?token=") + kToken);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->status, 303);
  EXPECT_EQ(entry->get_header_value("Location"), "/");
  const std::string cookie = entry->get_header_value("Set-Cookie");
  EXPECT_EQ(cookie, std::string("kestavo_token=") + kToken + "; HttpOnly; SameSite=Strict; Path=/");

  const httplib::Headers withCookie = {{"Cookie", std::string("kestavo_token=") + kToken}};
  const httplib::Result withoutPageToken =
      client.Post("/start", withCookie, "x=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(withoutPageToken);
  EXPECT_EQ(withoutPageToken->status, 403);
  EXPECT_EQ(withoutPageToken->body, "page token missing or wrong");
  EXPECT_TRUE(run.actions.empty());

  const httplib::Result page = client.Get("/", withCookie);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(page->body, match, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
  const httplib::Result start = client.Post("/start", withCookie, "csrf=" + match[1].str(),
                                            "application/x-www-form-urlencoded");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->status, 303);
  EXPECT_EQ(run.actions, std::vector<Action>{Action::kStart});

  server.stop();
  EXPECT_FALSE(client.Get("/"));
}

TEST(OperatorServer, APortInUseIsRefused) {
  FakeRun run;
  OperatorHandlers handlers(kToken, run);
  OperatorServer first(handlers);
  const int port = freePort();
  ASSERT_TRUE(first.start(port));
  OperatorServer second(handlers);
  EXPECT_FALSE(second.start(port));
}

}  // namespace
}  // namespace kestavo::web
