#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "platform/loopback_address.h"

namespace kestavo::platform {

LoopbackAddress::LoopbackAddress(int port) {
  static_assert(sizeof(sockaddr_in) == sizeof bytes_);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  std::memcpy(bytes_, &address, sizeof address);
}

// Winsock reports a closed peer as an error of the call; there is no signal to ignore.
void ignoreBrokenPipes() {}

void shutDownConnection(std::intptr_t socket) { ::shutdown(static_cast<SOCKET>(socket), SD_BOTH); }

}  // namespace kestavo::platform
