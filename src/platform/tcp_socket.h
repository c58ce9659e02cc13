// TCP connections over IPv4: a client connection with a bounded connect, byte-count
// polling and non-blocking reads, and a listener for peers that serve a port (our
// simulators and the tests).
#ifndef KESTAVO_PLATFORM_TCP_SOCKET_H_
#define KESTAVO_PLATFORM_TCP_SOCKET_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestavo::platform {

class TcpConnection {
 public:
  TcpConnection() = default;
  explicit TcpConnection(int fd) : fd_(fd) {}
  ~TcpConnection();
  TcpConnection(TcpConnection&& other) noexcept;
  TcpConnection& operator=(TcpConnection&& other) noexcept;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Creates a socket; false (with lastError) when the system has none to give.
  bool create();
  // Connects the created socket to a dotted IPv4 address. A peer that neither accepts
  // nor refuses within `timeout` counts as a failure (ETIMEDOUT), so a missing card
  // cannot hold the caller for the minutes a system connect may take.
  bool connect(const std::string& address, int port, std::chrono::milliseconds timeout);
  bool valid() const { return fd_ >= 0; }
  // The socket (on Windows its SOCKET value, which the system keeps within 32 bits).
  int handle() const { return fd_; }
  // The errno of the last failed operation (Winsock's errors as their errno values).
  int lastError() const { return lastError_; }

  // How long a send waits for a peer that does not read.
  static constexpr std::chrono::milliseconds kSendTimeout{3000};

  // Sends all bytes within `timeout`; false on a socket error, a closed peer, or a peer
  // that stops reading until the system's buffers are full and stays so (ETIMEDOUT).
  // Without the deadline such a peer would hold the caller for ever.
  bool sendAll(std::string_view bytes, std::chrono::milliseconds timeout = kSendTimeout);
  // Bytes waiting to be read (FIONREAD); 0 on error.
  std::size_t bytesWaiting();
  // Reads what is there, at most `maxBytes`, without waiting. Empty when nothing is
  // there, nullopt when the peer closed the connection or the read failed.
  std::optional<std::string> receiveAvailable(std::size_t maxBytes);
  // Waits up to `timeout` for bytes or the peer's end; true when a read would not block.
  bool waitReadable(std::chrono::milliseconds timeout);
  void close();

 private:
  int fd_ = -1;
  int lastError_ = 0;
};

class TcpListener {
 public:
  TcpListener() = default;
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Listens on `address`:`port`; port 0 takes a free port (see port()).
  bool listen(const std::string& address, int port);
  // Binds `address`:`port` without listening: the port stays taken and connections to it
  // are refused (a peer that is not there, for tests).
  bool reserve(const std::string& address, int port);
  int port() const { return port_; }
  int handle() const { return fd_; }
  // Waits up to `timeout` for a connection.
  std::optional<TcpConnection> accept(std::chrono::milliseconds timeout);
  void close();

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_TCP_SOCKET_H_
