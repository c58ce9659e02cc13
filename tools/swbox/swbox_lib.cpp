#include "swbox_lib.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr int kStepTimeoutMs = 3000;
constexpr std::size_t kMaxLine = 4096;

struct Box {
  std::mutex mutex;
  std::string host;
  std::string port;
  int socket = -1;
  std::string pending;  // bytes read past the last answer line

  void disconnect() {
    if (socket >= 0) ::close(socket);
    socket = -1;
    pending.clear();
  }
};

Box& box() {
  static Box instance;
  return instance;
}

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

bool waitFor(int socket, short events) {
  pollfd entry{socket, events, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, kStepTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

int connectTo(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int connected = -1;
  for (addrinfo* candidate = found; candidate != nullptr && connected < 0;
       candidate = candidate->ai_next) {
    const int fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC,
                            candidate->ai_protocol);
    if (fd < 0) continue;
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = ::connect(fd, candidate->ai_addr, candidate->ai_addrlen);
    if (result != 0 && errno == EINPROGRESS && waitFor(fd, POLLOUT)) {
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
      result = error == 0 ? 0 : -1;
    }
    if (result == 0) {
      connected = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  return connected;
}

bool writeAll(int socket, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!waitFor(socket, POLLOUT)) return false;
    } else {
      return false;
    }
  }
  return true;
}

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
    const ssize_t n = ::recv(state.socket, buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      return false;
    }
    state.pending.append(buffer, static_cast<std::size_t>(n));
  }
}

// One command and its answer on the open connection, connecting first when needed.
bool exchange(Box& state, const std::string& command, std::string* answer) {
  if (state.socket < 0) {
    if (state.host.empty()) return false;
    state.socket = connectTo(state.host, state.port);
    if (state.socket < 0) return false;
  }
  if (writeAll(state.socket, command + "\n") && readLine(state, answer)) return true;
  state.disconnect();
  return false;
}

void copyReply(const std::string& answer, char* reply) {
  if (reply == nullptr) return;
  const std::size_t size = std::min(answer.size(), std::size_t{SWBOX_REPLY_CAPACITY - 1});
  std::memcpy(reply, answer.data(), size);
  reply[size] = '\0';
}

}  // namespace

extern "C" int switchBox_init(const char* address) {
  Box& state = box();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.disconnect();
  if (address == nullptr || !splitAddress(address, &state.host, &state.port)) {
    state.host.clear();
    return 1;
  }
  std::string answer;
  if (!exchange(state, "status?", &answer)) return 2;
  return answer.rfind("status,", 0) == 0 ? 0 : 3;
}

extern "C" int sendToSwBox(const char* command, char* reply) {
  if (reply != nullptr) reply[0] = '\0';
  if (command == nullptr || std::strchr(command, '\n') != nullptr) return 1;
  Box& state = box();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::string answer;
  // A box that restarted closed the old connection: one new attempt.
  if (!exchange(state, command, &answer) && !exchange(state, command, &answer)) return 2;
  copyReply(answer, reply);
  return answer.rfind("error", 0) == 0 ? 3 : 0;
}
