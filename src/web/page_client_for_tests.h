// For tests only: a raw HTTP/1.1 client for the operator page over loopback TCP, so a test
// can send what a browser sends and also what no browser would (a head that never ends, a
// body that never stops, a byte now and then). Header-only, shared by the test programs of
// the web and shell folders.
#ifndef KESTAVO_WEB_PAGE_CLIENT_FOR_TESTS_H_
#define KESTAVO_WEB_PAGE_CLIENT_FOR_TESTS_H_

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tcp_socket.h"

namespace kestavo::web::testing {

struct PageAnswer {
  int status = 0;
  std::string head;  // the status line and the header lines
  std::string body;

  // The value of header `name` (as the page spells it), or empty.
  std::string header(std::string_view name) const {
    const std::string key = "\r\n" + std::string(name) + ": ";
    const std::size_t at = head.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    return head.substr(from, head.find("\r\n", from) - from);
  }
};

// A connection to 127.0.0.1:`port`, or an invalid one when nothing answers.
inline platform::TcpConnection connectToPage(int port) {
  platform::TcpConnection connection;
  if (!connection.create() ||
      !connection.connect("127.0.0.1", port, std::chrono::milliseconds(2000))) {
    return {};
  }
  return connection;
}

// Reads until the server closes the connection (or `timeout` passes) and splits the
// answer; none when nothing arrived.
inline std::optional<PageAnswer> readAnswer(platform::TcpConnection& connection,
                                            std::chrono::milliseconds timeout =
                                                std::chrono::milliseconds(5000)) {
  std::string text;
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (!connection.waitReadable(std::chrono::milliseconds(50))) continue;
    const std::optional<std::string> got = connection.receiveAvailable(64 * 1024);
    if (!got) break;
    text += *got;
  }
  const std::size_t headEnd = text.find("\r\n\r\n");
  if (text.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) return std::nullopt;
  PageAnswer answer;
  answer.status = std::stoi(text.substr(9, 3));
  answer.head = text.substr(0, headEnd + 2);
  answer.body = text.substr(headEnd + 4);
  return answer;
}

// Sends `request` (a whole request, head and body) on a new connection and reads the
// answer. Add "Connection: close" so that the server ends the answer by closing.
inline std::optional<PageAnswer> exchangeWithPage(int port, std::string_view request) {
  platform::TcpConnection connection = connectToPage(port);
  if (!connection.valid() || !connection.sendAll(request)) return std::nullopt;
  return readAnswer(connection);
}

// A request as a browser that opened the page on `port` sends it; `headers` are more
// header lines, each ending in "\r\n".
inline std::string pageRequest(std::string_view method, std::string_view target, int port,
                               std::string_view headers = {}, std::string_view body = {}) {
  std::string request = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                        std::to_string(port) + "\r\nConnection: close\r\n" + std::string(headers);
  if (!body.empty() || method == "POST") {
    request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n";
  }
  return request + "\r\n" + std::string(body);
}

}  // namespace kestavo::web::testing

#endif  // KESTAVO_WEB_PAGE_CLIENT_FOR_TESTS_H_
