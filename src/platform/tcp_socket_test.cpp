#include "platform/tcp_socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <string>

namespace kestavo::platform {
namespace {

using namespace std::chrono_literals;

// A client connected to a peer on loopback.
class TcpConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(listener.listen("127.0.0.1", 0));
    ASSERT_TRUE(client.create());
    ASSERT_TRUE(client.connect("127.0.0.1", listener.port(), 1s));
    peer = listener.accept(1s);
    ASSERT_TRUE(peer.has_value());
  }

  TcpListener listener;
  platform::TcpConnection client;
  std::optional<platform::TcpConnection> peer;
};

// A peer that takes the connection and never reads: once the system's buffers are full,
// a send without a deadline would wait for ever.
TEST_F(TcpConnection, SendToAPeerThatDoesNotReadEndsAtItsDeadline) {
  // Far more than loopback buffers hold.
  const std::string bytes(64 * 1024 * 1024, '\xFE');
  std::future<bool> sent =
      std::async(std::launch::async, [&] { return client.sendAll(bytes); });
  const bool ended = sent.wait_for(30s) == std::future_status::ready;
  // Frees a send that is still waiting, so the test ends either way.
  peer->close();
  ASSERT_TRUE(ended) << "the send was still waiting after 30 s";
  EXPECT_FALSE(sent.get());
  EXPECT_EQ(client.lastError(), ETIMEDOUT);
}

TEST_F(TcpConnection, SendToAPeerThatReadsGoesThroughWhole) {
  const std::string bytes(8 * 1024 * 1024, '\x5A');
  std::future<std::size_t> received = std::async(std::launch::async, [&] {
    std::size_t total = 0;
    while (total < bytes.size() && peer->waitReadable(5s)) {
      const std::optional<std::string> part = peer->receiveAvailable(64 * 1024);
      if (!part || part->empty()) break;
      total += part->size();
    }
    return total;
  });
  EXPECT_TRUE(client.sendAll(bytes));
  EXPECT_EQ(received.get(), bytes.size());
}

}  // namespace
}  // namespace kestavo::platform
