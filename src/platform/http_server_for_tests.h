// For tests only: a tiny HTTP peer on the loopback interface, and a port that refuses
// connections. Header-only so that the test programs of several folders can share it
// without it becoming part of any library.
#ifndef KESTAVO_PLATFORM_HTTP_SERVER_FOR_TESTS_H_
#define KESTAVO_PLATFORM_HTTP_SERVER_FOR_TESTS_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestavo::platform::testing {

// A listening socket on 127.0.0.1 with a port the system chose; `listen` false leaves
// it bound only, so that connections to the port are refused while it stays reserved.
inline int openLoopbackSocket(bool listen, int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (listen) ::listen(fd, 4);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

// A loopback port on which nothing listens.
class RefusingPort {
 public:
  RefusingPort() : fd_(openLoopbackSocket(false, port_)) {}
  ~RefusingPort() { ::close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }

 private:
  int port_ = 0;
  int fd_;
};

// Accepts connections until destroyed. For each one it reads the request (head and a
// body of Content-Length bytes, 64 KiB at most), keeps it, and then either sends
// `answer` and closes, or, when `answer` is empty, keeps the connection open without a
// word until the server is destroyed.
class HttpTestServer {
 public:
  explicit HttpTestServer(std::string answer) : answer_(std::move(answer)) {
    listenFd_ = openLoopbackSocket(true, port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpTestServer() {
    stop_ = true;
    thread_.join();
    for (int fd : silentConnections_) ::close(fd);
    ::close(listenFd_);
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  // A complete answer with status 200 and the given body.
  static std::string okAnswer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

  int port() const { return port_; }

  // Every request received so far, in arrival order.
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  static constexpr int kTickMs = 20;
  static constexpr std::size_t kMaxRequest = 64 * 1024;

  bool waitReadable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    while (!stop_) {
      if (::poll(&entry, 1, kTickMs) > 0) return true;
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

  std::string readRequest(int fd) {
    std::string text;
    char buffer[4096];
    while (text.size() < kMaxRequest && waitReadable(fd)) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      const std::size_t headEnd = text.find("\r\n\r\n");
      if (headEnd != std::string::npos &&
          text.size() >= headEnd + 4 + contentLength(text.substr(0, headEnd + 2))) {
        break;
      }
    }
    return text;
  }

  void serve() {
    while (waitReadable(listenFd_)) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string request = readRequest(fd);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(request));
      }
      if (answer_.empty()) {
        silentConnections_.push_back(fd);
        continue;
      }
      ::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
      ::close(fd);
    }
  }

  std::string answer_;
  int port_ = 0;
  int listenFd_ = -1;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<int> silentConnections_;
  std::thread thread_;
};

}  // namespace kestavo::platform::testing

#endif  // KESTAVO_PLATFORM_HTTP_SERVER_FOR_TESTS_H_
