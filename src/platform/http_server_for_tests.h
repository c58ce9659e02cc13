// For tests only: a tiny HTTP peer on the loopback interface, and a port that refuses
// connections. Header-only so that the test programs of several folders can share it
// without it becoming part of any library; built on the platform's TCP sockets, so it
// serves on every system.
#ifndef KESTAVO_PLATFORM_HTTP_SERVER_FOR_TESTS_H_
#define KESTAVO_PLATFORM_HTTP_SERVER_FOR_TESTS_H_

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp_socket.h"

namespace kestavo::platform::testing {

// A loopback port on which nothing listens.
class RefusingPort {
 public:
  RefusingPort() { reserved_.reserve("127.0.0.1", 0); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return reserved_.port(); }

 private:
  TcpListener reserved_;
};

// Accepts connections until destroyed. For each one it reads the request (head and a
// body of Content-Length bytes, 64 KiB at most), keeps it, and then either sends
// `answer` and closes, or, when `answer` is empty, keeps the connection open without a
// word until the server is destroyed.
class HttpTestServer {
 public:
  explicit HttpTestServer(std::string answer) : answer_(std::move(answer)) {
    listener_.listen("127.0.0.1", 0);
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpTestServer() {
    stop_ = true;
    thread_.join();
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // A complete answer with status 200 and the given body.
  static std::string okAnswer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

  int port() const { return listener_.port(); }

  // Every request received so far, in arrival order.
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  static constexpr std::chrono::milliseconds kTick{20};
  static constexpr std::size_t kMaxRequest = 64 * 1024;

  bool waitReadable(TcpConnection& connection) {
    while (!stop_) {
      if (connection.waitReadable(kTick)) return true;
    }
    return false;
  }

  static std::size_t contentLength(const std::string& head) {
    const std::string key = "\r\ncontent-length:";
    std::string lower;
    for (char c : head) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    const std::size_t at = lower.find(key);
    if (at == std::string::npos) return 0;
    return std::stoul(head.substr(at + key.size()));
  }

  std::string readRequest(TcpConnection& connection) {
    std::string text;
    while (text.size() < kMaxRequest && waitReadable(connection)) {
      const std::optional<std::string> got = connection.receiveAvailable(4096);
      if (!got || got->empty()) break;
      text += *got;
      const std::size_t headEnd = text.find("\r\n\r\n");
      if (headEnd != std::string::npos &&
          text.size() >= headEnd + 4 + contentLength(text.substr(0, headEnd + 2))) {
        break;
      }
    }
    return text;
  }

  void serve() {
    while (!stop_) {
      std::optional<TcpConnection> connection = listener_.accept(kTick);
      if (!connection) continue;
      std::string request = readRequest(*connection);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(request));
      }
      if (answer_.empty()) {
        silentConnections_.push_back(std::move(*connection));
        continue;
      }
      connection->sendAll(answer_);
      connection->close();
    }
  }

  std::string answer_;
  TcpListener listener_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<TcpConnection> silentConnections_;
  std::thread thread_;
};

}  // namespace kestavo::platform::testing

#endif  // KESTAVO_PLATFORM_HTTP_SERVER_FOR_TESTS_H_
