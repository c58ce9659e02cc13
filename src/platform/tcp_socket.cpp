// What a connection does the same way on every system: owning and handing over its
// socket. Opening, sending and receiving are in tcp_socket_posix.cpp and _win32.cpp.
#include "platform/tcp_socket.h"

#include <utility>

namespace kestavo::platform {

TcpConnection::~TcpConnection() { close(); }

TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), lastError_(other.lastError_) {}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    lastError_ = other.lastError_;
  }
  return *this;
}

}  // namespace kestavo::platform
