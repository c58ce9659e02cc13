// TCP connections on Winsock 2. Sockets are kept non-blocking from their creation on:
// every operation of the interface either returns at once or waits with its own limit
// (select for the connect, WSAPoll for the rest).
#include "platform/tcp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cerrno>
#include <mutex>
#include <utility>

namespace kestavo::platform {

namespace {

// Winsock is started once for the process and left running until it ends.
bool winsockStarted() {
  // A function-local static is initialised once, even across threads. A failed WSAStartup is
  // remembered and never tried again.
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// The interface reports errno values on every system.
int errnoOf(int error) {
  // Callers compare lastError() with errno constants on both systems; the test, for example,
  // expects ETIMEDOUT. Any code not listed becomes EINVAL, so the Winsock value itself is lost.
  switch (error) {
    case WSAETIMEDOUT: return ETIMEDOUT;
    case WSAECONNREFUSED: return ECONNREFUSED;
    case WSAECONNRESET: return ECONNRESET;
    case WSAECONNABORTED: return ECONNABORTED;
    case WSAENETDOWN: return ENETDOWN;
    case WSAENETUNREACH: return ENETUNREACH;
    case WSAEHOSTUNREACH: return EHOSTUNREACH;
    case WSAENOTSOCK: return EBADF;
    case WSAEADDRINUSE: return EADDRINUSE;
    case WSAEADDRNOTAVAIL: return EADDRNOTAVAIL;
    case WSAEMFILE: return EMFILE;
    case WSAENOBUFS: return ENOBUFS;
    case WSAESHUTDOWN: return EPIPE;
    case WSAENOTCONN: return ENOTCONN;
    case WSAEWOULDBLOCK: return EWOULDBLOCK;
    case WSAEINTR: return EINTR;
    // Matches the ENETDOWN that create reports when Winsock could not be started.
    case WSANOTINITIALISED: return ENETDOWN;
    default: return EINVAL;
  }
}

// The inverse of fdOf: the int is widened back through intptr_t to the SOCKET value it came from.
SOCKET socketOf(int fd) { return static_cast<SOCKET>(static_cast<std::intptr_t>(fd)); }

// Windows keeps socket values within 32 bits; INVALID_SOCKET becomes -1.
int fdOf(SOCKET socket) {
  return socket == INVALID_SOCKET ? -1 : static_cast<int>(static_cast<std::intptr_t>(socket));
}

// The port is checked before the u_short cast, so values above 65535 are refused instead of
// wrapping.
std::optional<sockaddr_in> ipv4Address(const std::string& address, int port) {
  if (port < 0 || port > 65535) return std::nullopt;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<u_short>(port));
  if (inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1) return std::nullopt;
  return where;
}

// WSAPoll, like poll, waits without end on a negative timeout, so a deadline already past becomes
// 0.
int pollMilliseconds(std::chrono::milliseconds timeout) {
  return timeout.count() < 0 ? 0 : static_cast<int>(timeout.count());
}

// A socket that this program's children do not inherit, non-blocking.
SOCKET newSocket() {
  const SOCKET socket =
      WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return socket;
  u_long nonBlocking = 1;
  // With FIONBIO set, every later connect, send, recv and accept answers WSAEWOULDBLOCK instead of
  // waiting.
  ioctlsocket(socket, FIONBIO, &nonBlocking);
  return socket;
}

void sendAtOnce(SOCKET socket) {
  // Frames are small and each waits for its answer: send them at once.
  const BOOL on = TRUE;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

// Polls one socket; answers WSAPoll's count, with the events seen in `seen`.
int pollOne(SOCKET socket, short events, std::chrono::milliseconds timeout, short* seen = nullptr) {
  WSAPOLLFD entry{};
  entry.fd = socket;
  entry.events = events;
  // The count is above 0 when the socket is ready, 0 on timeout, and SOCKET_ERROR on failure.
  const int ready = WSAPoll(&entry, 1, pollMilliseconds(timeout));
  if (seen != nullptr) *seen = entry.revents;
  return ready;
}

// A socket bound to `address`:`port`, listening when `listening`; -1 on failure.
int boundSocket(const std::string& address, int port, bool listening, int& boundPort) {
  // Started here as well, because a listener can be made before any connection has called create.
  if (!winsockStarted()) return -1;
  const std::optional<sockaddr_in> where = ipv4Address(address, port);
  if (!where) return -1;
  const SOCKET socket = newSocket();
  if (socket == INVALID_SOCKET) return -1;
  // Windows lets another socket take a port in use with SO_REUSEADDR; this one keeps it.
  const BOOL exclusive = TRUE;
  setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof exclusive);
  // On failure the Winsock error is not kept, and the caller sees only -1.
  if (bind(socket, reinterpret_cast<const sockaddr*>(&*where), sizeof *where) != 0 ||
      (listening && ::listen(socket, 4) != 0)) {
    closesocket(socket);
    return -1;
  }
  // For port 0 this reads back the port that Windows picked.
  sockaddr_in bound{};
  int size = sizeof bound;
  getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &size);
  boundPort = ntohs(bound.sin_port);
  return fdOf(socket);
}

}  // namespace

bool TcpConnection::create() {
  close();
  // Without Winsock no socket call can work.
  if (!winsockStarted()) {
    lastError_ = ENETDOWN;
    return false;
  }
  const SOCKET socket = newSocket();
  if (socket == INVALID_SOCKET) {
    lastError_ = errnoOf(WSAGetLastError());
    return false;
  }
  sendAtOnce(socket);
  fd_ = fdOf(socket);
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
  const SOCKET socket = socketOf(fd_);
  // An immediate success is taken at once. Otherwise the non-blocking socket answers
  // WSAEWOULDBLOCK while the handshake runs.
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&*where), sizeof *where) == 0) return true;
  const int error = WSAGetLastError();
  if (error != WSAEWOULDBLOCK) {
    lastError_ = errnoOf(error);
    return false;
  }
  // select, not WSAPoll: it reports a refused connect as an exception on every version.
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socket, &writable);
  FD_SET(socket, &failed);
  const long milliseconds = pollMilliseconds(timeout);
  // The limit is split into seconds and microseconds: 2500 ms becomes {2, 500000}.
  timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
  // Winsock ignores select's first argument. A finished connect sets the writable set, and a
  // failed one sets the failed set.
  const int ready = select(0, nullptr, &writable, &failed, &limit);
  if (ready == 0) {
    lastError_ = ETIMEDOUT;
    return false;
  }
  if (ready < 0) {
    lastError_ = errnoOf(WSAGetLastError());
    return false;
  }
  int socketError = 0;
  int size = sizeof socketError;
  getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&socketError), &size);
  // SO_ERROR gives the reason, such as WSAECONNREFUSED becoming ECONNREFUSED. A failed set without
  // an error code is taken as a refusal.
  if (FD_ISSET(socket, &failed) || socketError != 0) {
    lastError_ = socketError != 0 ? errnoOf(socketError) : ECONNREFUSED;
    return false;
  }
  return true;
}

bool TcpConnection::sendAll(std::string_view bytes, std::chrono::milliseconds timeout) {
  if (fd_ < 0) {
    lastError_ = EBADF;
    return false;
  }
  const SOCKET socket = socketOf(fd_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!bytes.empty()) {
    // send takes an int length, so at most 1 MiB (1048576 bytes) is offered per call. An 8 MiB
    // buffer needs at least eight sends.
    const int piece = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
    const int sent = send(socket, bytes.data(), piece, 0);
    if (sent == SOCKET_ERROR) {
      const int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) {
        lastError_ = errnoOf(error);
        return false;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // The deadline spans every piece. It is checked only when the buffers are full, as on POSIX.
      if (left.count() <= 0) {
        lastError_ = ETIMEDOUT;
        return false;
      }
      // A timeout returns 0 and loops back to send, which then moves on or reaches the deadline
      // check.
      if (pollOne(socket, POLLWRNORM, left) == SOCKET_ERROR) {
        lastError_ = errnoOf(WSAGetLastError());
        return false;
      }
      continue;
    }
    // A send of 0 bytes from a nonempty piece is taken as a closed peer.
    if (sent <= 0) {
      lastError_ = EPIPE;
      return false;
    }
    // A partial send moves the view forward, so the next piece starts at the first byte not yet
    // sent.
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::size_t TcpConnection::bytesWaiting() {
  if (fd_ < 0) return 0;
  u_long count = 0;
  if (ioctlsocket(socketOf(fd_), FIONREAD, &count) != 0) {
    lastError_ = errnoOf(WSAGetLastError());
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
  const int got = recv(socketOf(fd_), buffer.data(), static_cast<int>(buffer.size()), 0);
  if (got == SOCKET_ERROR) {
    const int error = WSAGetLastError();
    // The socket is non-blocking, so nothing there shows up as WSAEWOULDBLOCK and gives an empty
    // string.
    if (error == WSAEWOULDBLOCK) return std::string();
    lastError_ = errnoOf(error);
    return std::nullopt;
  }
  // A return of 0 is the peer's orderly end, and it is reported as ECONNRESET, as on POSIX.
  if (got == 0) {
    lastError_ = ECONNRESET;
    return std::nullopt;
  }
  buffer.resize(static_cast<std::size_t>(got));
  return buffer;
}

bool TcpConnection::waitReadable(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return false;
  // WSAPoll also reports hangup and error in revents, so a closed peer counts as readable.
  return pollOne(socketOf(fd_), POLLRDNORM, timeout) > 0;
}

void TcpConnection::close() {
  // Setting -1 makes a second close, and the destructor after a move, do nothing.
  if (fd_ >= 0) closesocket(socketOf(fd_));
  fd_ = -1;
}

TcpListener::~TcpListener() { close(); }

bool TcpListener::listen(const std::string& address, int port) {
  close();
  // close resets port_ to 0 first, so after a failure port() reads 0.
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
  const SOCKET listener = socketOf(fd_);
  // A timeout and a poll error both give nullopt.
  if (pollOne(listener, POLLRDNORM, timeout) <= 0) return std::nullopt;
  const SOCKET socket = ::accept(listener, nullptr, nullptr);
  if (socket == INVALID_SOCKET) return std::nullopt;
  // It inherits the listener's non-blocking mode; it must not go to this program's children.
  SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
  u_long nonBlocking = 1;
  ioctlsocket(socket, FIONBIO, &nonBlocking);
  sendAtOnce(socket);
  return TcpConnection(fdOf(socket));
}

void TcpListener::close() {
  if (fd_ >= 0) closesocket(socketOf(fd_));
  fd_ = -1;
  port_ = 0;
}

}  // namespace kestavo::platform
