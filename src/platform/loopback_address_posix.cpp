#include "platform/loopback_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <cstring>

namespace kestavo::platform {

LoopbackAddress::LoopbackAddress(int port) {
  static_assert(sizeof(sockaddr_in) == sizeof bytes_);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  std::memcpy(bytes_, &address, sizeof address);
}

void ignoreBrokenPipes() {
  // Nothing in the program wants the signal; programs it starts get it back as default.
  std::signal(SIGPIPE, SIG_IGN);
}

void shutDownConnection(std::intptr_t socket) { ::shutdown(static_cast<int>(socket), SHUT_RDWR); }

}  // namespace kestavo::platform
