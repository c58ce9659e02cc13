/*
 * Implements both classes on POSIX sockets. Sockets stay in blocking mode, and every call that
 * could wait is given its own limit instead: connect turns on O_NONBLOCK only for the attempt and
 * polls for writability, send and recv pass MSG_DONTWAIT, and the waits go through poll with a
 * millisecond bound. Every socket is opened with SOCK_CLOEXEC, so programs started by exec do not
 * inherit it. A connection's failures leave an errno value in lastError_, while the listener only
 * answers -1 or nullopt.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kestavo::platform {

namespace {

std::optional<sockaddr_in> ipv4Address(const std::string& address, int port) {
  if (port < 0 || port > 65535) return std::nullopt;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) return std::nullopt;
  return where;
}

// A deadline that has already passed gives 0, so poll returns at once; poll would wait without end
// for a negative value.
int pollMilliseconds(std::chrono::milliseconds timeout) {
  return timeout.count() < 0 ? 0 : static_cast<int>(timeout.count());
}

}  // namespace

bool TcpConnection::create() {
  // Closes a socket left from an earlier create, so calling this twice does not leave the first
  // socket open.
  close();
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    lastError_ = errno;
    return false;
  }
  // Frames are small and each waits for its answer: send them at once.
  const int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return true;
}

bool TcpConnection::connect(const std::string& address, int port,
                            std::chrono::milliseconds timeout) {
  if (fd_ < 0) {
    lastError_ = EBADF;
    return false;
  }
  const std::optional<sockaddr_in> where = ipv4Address(address, port);
  if (!where) {
    lastError_ = EINVAL;
    return false;
  }
  // The original flags are saved so they can be put back after the attempt, whatever its outcome.
  const int flags = ::fcntl(fd_, F_GETFL);
  ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  int result = ::connect(fd_, reinterpret_cast<const sockaddr*>(&*where), sizeof *where);
  // EINPROGRESS means the handshake is under way. Any other failure skips the wait, and its errno
  // is recorded below.
  if (result != 0 && errno == EINPROGRESS) {
    pollfd waiting{fd_, POLLOUT, 0};
    int ready;
    do {
      ready = ::poll(&waiting, 1, pollMilliseconds(timeout));
    } while (ready < 0 && errno == EINTR);
    // Sets errno here so that the shared failure path below records ETIMEDOUT. A poll error leaves
    // poll's own errno.
    if (ready == 0) {
      errno = ETIMEDOUT;
    } else if (ready > 0) {
      // Writability only says the attempt ended. SO_ERROR holds its result, for example
      // ECONNREFUSED from a peer that refused.
      int error = 0;
      socklen_t size = sizeof error;
      ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
      if (error == 0) {
        result = 0;
      } else {
        errno = error;
      }
    }
  }
  ::fcntl(fd_, F_SETFL, flags);
  // result is still nonzero on every failure path above, and errno holds the reason.
  if (result != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

bool TcpConnection::sendAll(std::string_view bytes, std::chrono::milliseconds timeout) {
  if (fd_ < 0) {
    lastError_ = EBADF;
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end the
    // process. MSG_DONTWAIT keeps the blocking socket from waiting here.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // The deadline is checked only while the buffers stay full. With a 3000 ms limit and full
      // buffers from 2900 ms on, poll waits at most 100 ms.
      if (left.count() <= 0) {
        lastError_ = ETIMEDOUT;
        return false;
      }
      pollfd waiting{fd_, POLLOUT, 0};
      // A timeout or EINTR from poll goes back to send, which then either moves on or meets the
      // deadline check.
      if (::poll(&waiting, 1, pollMilliseconds(left)) < 0 && errno != EINTR) {
        lastError_ = errno;
        return false;
      }
      continue;
    }
    // A send of 0 bytes from a nonempty view is taken as a closed peer.
    if (sent <= 0) {
      lastError_ = sent < 0 ? errno : EPIPE;
      return false;
    }
    // A partial send moves the view forward, so the next send starts at the first byte not yet
    // sent.
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::size_t TcpConnection::bytesWaiting() {
  if (fd_ < 0) return 0;
  int count = 0;
  if (::ioctl(fd_, FIONREAD, &count) != 0 || count < 0) {
    lastError_ = errno;
    return 0;
  }
  return static_cast<std::size_t>(count);
}

std::optional<std::string> TcpConnection::receiveAvailable(std::size_t maxBytes) {
  if (fd_ < 0) {
    lastError_ = EBADF;
    return std::nullopt;
  }
  std::string buffer(maxBytes, '\0');
  ssize_t got;
  do {
    got = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  // An empty string means the connection is open but nothing has arrived yet.
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::string();
  // A return of 0 is the peer's orderly end, and it is reported as ECONNRESET.
  if (got <= 0) {
    lastError_ = got < 0 ? errno : ECONNRESET;
    return std::nullopt;
  }
  buffer.resize(static_cast<std::size_t>(got));
  return buffer;
}

bool TcpConnection::waitReadable(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return false;
  pollfd waiting{fd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&waiting, 1, pollMilliseconds(timeout));
  } while (ready < 0 && errno == EINTR);
  // POLLHUP and POLLERR are counted even though only POLLIN was asked for, so a closed or failed
  // peer also gives true.
  return ready > 0;
}

void TcpConnection::close() {
  // Setting -1 makes a second close, and the destructor after a move, do nothing. lastError_ is
  // kept.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

TcpListener::~TcpListener() { close(); }

namespace {

// A socket bound to `address`:`port`, listening when `listening`; -1 on failure.
int boundSocket(const std::string& address, int port, bool listening, int& boundPort) {
  const std::optional<sockaddr_in> where = ipv4Address(address, port);
  if (!where) return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*where), sizeof *where) != 0 ||
      (listening && ::listen(fd, 4) != 0)) {
    ::close(fd);
    return -1;
  }
  // For port 0 the system picks the port, and getsockname reads it back so that port() can report
  // it.
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
  boundPort = ntohs(bound.sin_port);
  return fd;
}

}  // namespace

bool TcpListener::listen(const std::string& address, int port) {
  // close resets port_ to 0 first, so after a failure port() reads 0.
  close();
  fd_ = boundSocket(address, port, true, port_);
  return fd_ >= 0;
}

bool TcpListener::reserve(const std::string& address, int port) {
  close();
  fd_ = boundSocket(address, port, false, port_);
  return fd_ >= 0;
}

std::optional<TcpConnection> TcpListener::accept(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return std::nullopt;
  pollfd waiting{fd_, POLLIN, 0};
  // A timeout and a poll error both give nullopt.
  if (::poll(&waiting, 1, pollMilliseconds(timeout)) <= 0) return std::nullopt;
  const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return TcpConnection(fd);
}

void TcpListener::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  port_ = 0;
}

}  // namespace kestavo::platform
