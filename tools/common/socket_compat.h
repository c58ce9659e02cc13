// For our stand-ins: the few socket calls whose names or error codes differ between
// POSIX sockets and Winsock, so that each tool's network code reads the same on both.
#ifndef KESTAVO_TOOLS_COMMON_SOCKET_COMPAT_H_
#define KESTAVO_TOOLS_COMMON_SOCKET_COMPAT_H_

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <cstddef>
#include <string>

namespace tools {

#ifdef _WIN32
using SocketHandle = SOCKET;
// The value that newSocket answers for a failed socket, and that the simulator uses to mark closed
// clients.
inline const SocketHandle kNoSocket = INVALID_SOCKET;
// Windows raises no signal for a write to a closed connection.
constexpr int kSendFlags = 0;
// checkEmulator takes this as the error when poll reports no outcome within the time-out.
constexpr int kTimedOut = WSAETIMEDOUT;
using SocketLength = int;

// Winsock is started once for the process.
inline bool startNetwork() {
  // A function-local static is initialised once, even with several threads, so WSAStartup runs
  // once. A failure is kept and answered every time.
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
inline void closeSocket(SocketHandle socket) { closesocket(socket); }
// WSAPoll takes its count as ULONG.
inline int pollSockets(pollfd* entries, std::size_t count, int milliseconds) {
  return WSAPoll(entries, static_cast<ULONG>(count), milliseconds);
}
// Must be read right after the failed call, before anything else can change it.
inline int socketError() { return WSAGetLastError(); }
inline bool wouldBlock(int error) { return error == WSAEWOULDBLOCK; }
inline bool interrupted(int error) { return error == WSAEINTR; }
// A non-blocking connect that goes on in the background.
inline bool connectPending(int error) { return error == WSAEWOULDBLOCK; }
inline void setNonBlocking(SocketHandle socket) {
  u_long on = 1;
  ioctlsocket(socket, FIONBIO, &on);
}
inline SocketHandle newSocket(int family, int type, int protocol) {
  // WSA_FLAG_NO_HANDLE_INHERIT keeps the socket out of child processes, as SOCK_CLOEXEC does on
  // POSIX.
  return WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}
inline std::string socketErrorText(int error) {
  char text[256] = {};
  // FormatMessageA answers 0 when it finds no text, which gives an empty message and the "socket
  // error N" fallback.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(error), 0, text, sizeof text,
                                      nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message.empty() ? "socket error " + std::to_string(error) : message;
}
#else
using SocketHandle = int;
inline const SocketHandle kNoSocket = -1;
// With MSG_NOSIGNAL a send to a closed connection fails with an error instead of raising SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
constexpr int kTimedOut = ETIMEDOUT;
using SocketLength = socklen_t;

inline bool startNetwork() { return true; }
inline void closeSocket(SocketHandle socket) { ::close(socket); }
inline int pollSockets(pollfd* entries, std::size_t count, int milliseconds) {
  return ::poll(entries, count, milliseconds);
}
inline int socketError() { return errno; }
// EAGAIN and EWOULDBLOCK may be the same number or two different ones, so both are tested.
inline bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
inline bool interrupted(int error) { return error == EINTR; }
inline bool connectPending(int error) { return error == EINPROGRESS; }
inline void setNonBlocking(SocketHandle socket) {
  ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
}
inline SocketHandle newSocket(int family, int type, int protocol) {
  return ::socket(family, type | SOCK_CLOEXEC, protocol);
}
inline std::string socketErrorText(int error) { return std::strerror(error); }
#endif

}  // namespace tools

#endif  // KESTAVO_TOOLS_COMMON_SOCKET_COMPAT_H_
