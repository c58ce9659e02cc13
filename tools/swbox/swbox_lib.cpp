/*
 * Keeps one process-wide connection to a relay switch box and runs line-based command and answer
 * exchanges over it. Both exported functions lock the shared Box and go through exchange, which
 * connects on demand with connectTo, writes with writeAll and reads one answer line with readLine.
 * Any failed step drops the connection. switchBox_init has to parse an address first; until then
 * exchange finds an empty host and sendToSwBox returns 2.
 */
#include "swbox_lib.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "common/socket_compat.h"

namespace {

using tools::SocketHandle;

// Bounds each single poll wait, not a whole exchange, which may wait several times.
constexpr int kStepTimeoutMs = 3000;
// readLine gives up once this many bytes have arrived without a newline.
constexpr std::size_t kMaxLine = 4096;

// The mutex serializes all calls; socket equal to kNoSocket means not connected.
struct Box {
  std::mutex mutex;
  std::string host;
  std::string port;
  SocketHandle socket = tools::kNoSocket;
  std::string pending;  // bytes read past the last answer line

  // Clearing pending keeps bytes left over from an old connection from being read as the answer to
  // a command on the next one.
  void disconnect() {
    if (socket != tools::kNoSocket) tools::closeSocket(socket);
    socket = tools::kNoSocket;
    pending.clear();
  }
};

Box& box() {
  static Box instance;
  return instance;
}

// "[::1]:7151" gives host "::1" and port "7151", "[::1]" gets the default port, and "fe80::1"
// (more than one colon) is taken whole as a host with the default port. "box:" fails because its
// port is empty. Host and port may be written even when false is returned.
bool splitAddress(const std::string& address, std::string* host, std::string* port) {
  std::string text = address;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  if (text.empty()) return false;
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string::npos) return false;
    *host = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    *port = rest.empty() ? std::to_string(SWBOX_DEFAULT_PORT) : rest.substr(1);
    return rest.empty() || rest.front() == ':';
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
    *host = text;
    *port = std::to_string(SWBOX_DEFAULT_PORT);
  } else {
    *host = text.substr(0, colon);
    *port = text.substr(colon + 1);
  }
  return !host->empty() && !port->empty();
}

// Retries when the poll is interrupted, each time with a fresh full time-out. Returns false on
// time-out or error.
bool waitFor(SocketHandle socket, short events) {
  pollfd entry{socket, events, 0};
  for (;;) {
    const int ready = tools::pollSockets(&entry, 1, kStepTimeoutMs);
    if (ready < 0 && tools::interrupted(tools::socketError())) continue;
    return ready > 0;
  }
}

// Tries the resolved addresses in order, and the first that connects wins. A pending connect is
// judged by SO_ERROR once the socket turns writable. The socket stays non-blocking, which writeAll
// and readLine rely on.
SocketHandle connectTo(const std::string& host, const std::string& port) {
  if (!tools::startNetwork()) return tools::kNoSocket;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return tools::kNoSocket;
  SocketHandle connected = tools::kNoSocket;
  for (addrinfo* candidate = found; candidate != nullptr && connected == tools::kNoSocket;
       candidate = candidate->ai_next) {
    const SocketHandle fd =
        tools::newSocket(candidate->ai_family, candidate->ai_socktype, candidate->ai_protocol);
    if (fd == tools::kNoSocket) continue;
    tools::setNonBlocking(fd);
    int result = ::connect(fd, candidate->ai_addr, static_cast<int>(candidate->ai_addrlen));
    if (result != 0 && tools::connectPending(tools::socketError()) && waitFor(fd, POLLOUT)) {
      int error = 0;
      tools::SocketLength length = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
      result = error == 0 ? 0 : -1;
    }
    if (result == 0) {
      connected = fd;
    } else {
      tools::closeSocket(fd);
    }
  }
  ::freeaddrinfo(found);
  return connected;
}

// A send may take only part of the data, so the loop resends the rest. A send of zero bytes counts
// as failure.
bool writeAll(SocketHandle socket, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const auto n = ::send(socket, data.data() + sent, static_cast<int>(data.size() - sent),
                          tools::kSendFlags);
    const int error = n < 0 ? tools::socketError() : 0;
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (tools::wouldBlock(error) || tools::interrupted(error))) {
      if (!waitFor(socket, POLLOUT)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// With pending "ok\r\nsta", this returns "ok" and keeps "sta" for the next call. It returns false
// when the peer closes, on time-out, or on an over-long line.
bool readLine(Box& state, std::string* line) {
  for (;;) {
    const std::size_t end = state.pending.find('\n');
    if (end != std::string::npos) {
      *line = state.pending.substr(0, end);
      state.pending.erase(0, end + 1);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
    if (state.pending.size() > kMaxLine || !waitFor(state.socket, POLLIN)) return false;
    char buffer[512];
    const auto n = ::recv(state.socket, buffer, sizeof buffer, 0);
    if (n <= 0) {
      const int error = n < 0 ? tools::socketError() : 0;
      if (n < 0 && (tools::wouldBlock(error) || tools::interrupted(error))) continue;
      return false;
    }
    state.pending.append(buffer, static_cast<std::size_t>(n));
  }
}

// One command and its answer on the open connection, connecting first when needed.
bool exchange(Box& state, const std::string& command, std::string* answer) {
  if (state.socket == tools::kNoSocket) {
    if (state.host.empty()) return false;
    state.socket = connectTo(state.host, state.port);
    if (state.socket == tools::kNoSocket) return false;
  }
  // The caller rejects commands that contain a newline, so each command is exactly one line on the
  // wire.
  if (writeAll(state.socket, command + "\n") && readLine(state, answer)) return true;
  state.disconnect();
  return false;
}

void copyReply(const std::string& answer, char* reply) {
  if (reply == nullptr) return;
  // A 300-byte answer is cut to its first 255 bytes, plus the terminating zero.
  const std::size_t size = std::min(answer.size(), std::size_t{SWBOX_REPLY_CAPACITY - 1});
  std::memcpy(reply, answer.data(), size);
  reply[size] = '\0';
}

}  // namespace

// The program finds the two functions by name in the library.
#ifdef _WIN32
#define SWBOX_EXPORT __declspec(dllexport)
#else
#define SWBOX_EXPORT __attribute__((visibility("default")))
#endif

extern "C" SWBOX_EXPORT int switchBox_init(const char* address) {
  Box& state = box();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.disconnect();
  // An empty host makes later exchanges fail at once instead of connecting.
  if (address == nullptr || !splitAddress(address, &state.host, &state.port)) {
    state.host.clear();
    return 1;
  }
  std::string answer;
  if (!exchange(state, "status?", &answer)) return 2;
  // Any answer not beginning "status," gives 3; 1 and 2 above mean a bad address and no answer.
  return answer.rfind("status,", 0) == 0 ? 0 : 3;
}

extern "C" SWBOX_EXPORT int sendToSwBox(const char* command, char* reply) {
  // Emptied first, so every failure leaves an empty reply.
  if (reply != nullptr) reply[0] = '\0';
  if (command == nullptr || std::strchr(command, '\n') != nullptr) return 1;
  Box& state = box();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::string answer;
  // A box that restarted closed the old connection: one new attempt.
  if (!exchange(state, command, &answer) && !exchange(state, command, &answer)) return 2;
  copyReply(answer, reply);
  // An answer beginning "error" gives 3; any other answer gives 0.
  return answer.rfind("error", 0) == 0 ? 3 : 0;
}
