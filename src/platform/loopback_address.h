// The IPv4 loopback address with a port, in the system's socket-address form, for
// libraries that take one (the operator page's HTTP server) without their callers
// including the system's socket headers.
#ifndef KESTAVO_PLATFORM_LOOPBACK_ADDRESS_H_
#define KESTAVO_PLATFORM_LOOPBACK_ADDRESS_H_

#include <cstdint>

namespace kestavo::platform {

class LoopbackAddress {
 public:
  explicit LoopbackAddress(int port);
  // A `const sockaddr*` of the system, valid while this object lives.
  const void* socketAddress() const { return bytes_; }

 private:
  alignas(8) unsigned char bytes_[16] = {};  // a sockaddr_in on both systems
};

// Writing to a connection that the peer closed must fail the write, not end the program.
void ignoreBrokenPipes();

// Shuts both directions of `socket`, a connection that a server library owns, without
// closing it: the library then sees the connection end and closes it in its own time, so
// the number is never used again while the library still holds it.
void shutDownConnection(std::intptr_t socket);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_LOOPBACK_ADDRESS_H_
