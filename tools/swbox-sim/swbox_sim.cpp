// swbox-sim: stands in for a relay switch box with four relays, speaking the line
// protocol of swbox_lib (see tools/swbox/swbox_lib.h) on a TCP port.
//
// Prints "listening on <address>:<port>" as its first line on standard output; every
// command and answer is reported on standard error. Relays start in mode "s" at position
// "0". The box can be made unreachable (connections are closed unanswered) or made to
// refuse relay commands, for good or while a given file exists.
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/quit_request.h"
#include "common/socket_compat.h"

namespace {

// Set from the signal handler or the Windows quit thread, and read once per pass of the main loop.
volatile sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

void usage() {
  std::fprintf(stderr,
               "usage: swbox-sim [options]\n"
               "  --listen ADDRESS          IPv4 address to listen on (default 127.0.0.1)\n"
               "  --port N                  TCP port (default 7150; 0 picks a free one)\n"
               "  --record FILE             append '<unix ms> <command>' for each command\n"
               "  --unreachable             close every connection unanswered\n"
               "  --unreachable-while FILE  the same while FILE exists\n"
               "  --refuse                  answer relay commands 'error refused'\n"
               "  --refuse-while FILE       the same while FILE exists\n");
}

struct Relay {
  char mode = 's';
  char position = '0';
};

struct Options {
  std::string listen = "127.0.0.1";
  int port = 7150;
  std::string record;
  bool unreachable = false;
  std::string unreachableWhile;
  bool refuse = false;
  std::string refuseWhile;
};

// An empty path, meaning that the "-while" option was not given, never exists.
bool exists(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

long long unixMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// "setrelaypos,2,1" gives three parts. "a,,b" keeps the empty middle part, and a text without a
// comma gives itself alone.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // For the last part comma is npos, so the length runs past the end and substr takes the rest.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// Holds the four relays and answers one protocol line at a time. It keeps a reference to the
// options, which must outlive it.
class Box {
 public:
  explicit Box(const Options& options) : options_(options) {}

  bool unreachable() const { return options_.unreachable || exists(options_.unreachableWhile); }

  std::string answer(const std::string& line) {
    // Every line is recorded, status queries and bad commands included. The file is opened and
    // closed per line, so each entry is on disk before the answer.
    if (!options_.record.empty()) {
      if (std::FILE* out = std::fopen(options_.record.c_str(), "a")) {
        std::fprintf(out, "%lld %s\n", unixMilliseconds(), line.c_str());
        std::fclose(out);
      }
    }
    // The answer of a fresh box is "status,1,s,0,2,s,0,3,s,0,4,s,0".
    if (line == "status?") {
      std::string text = "status";
      for (std::size_t i = 0; i < relays_.size(); ++i) {
        text += "," + std::to_string(i + 1) + "," + relays_[i].mode + "," + relays_[i].position;
      }
      return text;
    }
    const std::vector<std::string> parts = split(line);
    const bool modeCommand = parts.size() == 3 && parts[0] == "setrelaymode";
    const bool positionCommand = parts.size() == 3 && parts[0] == "setrelaypos";
    if (!modeCommand && !positionCommand) return "error unknown command";
    // The number must be written canonically: "02" and "+2" differ from to_string and are "no such
    // relay".
    const int number = std::atoi(parts[1].c_str());
    if (number < 1 || number > static_cast<int>(relays_.size()) ||
        parts[1] != std::to_string(number)) {
      return "error no such relay";
    }
    // Refusal comes after the command and relay checks, so unknown commands and bad relay numbers
    // get their own errors even when refusing.
    if (options_.refuse || exists(options_.refuseWhile)) return "error refused";
    Relay& relay = relays_[static_cast<std::size_t>(number - 1)];
    if (modeCommand && (parts[2] == "e" || parts[2] == "s")) {
      relay.mode = parts[2][0];
      return "ok";
    }
    if (positionCommand && (parts[2] == "0" || parts[2] == "1")) {
      relay.position = parts[2][0];
      return "ok";
    }
    return "error bad value";
  }

 private:
  const Options& options_;
  std::array<Relay, 4> relays_{};
};

struct Client {
  tools::SocketHandle fd;
  std::string pending;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // An option given last without its value ends the program with 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (argument == "--help") {
      usage();
      return 0;
    } else if (argument == "--listen") {
      options.listen = value();
    } else if (argument == "--port") {
      options.port = std::atoi(value().c_str());
    } else if (argument == "--record") {
      options.record = value();
    } else if (argument == "--unreachable") {
      options.unreachable = true;
    } else if (argument == "--unreachable-while") {
      options.unreachableWhile = value();
    } else if (argument == "--refuse") {
      options.refuse = true;
    } else if (argument == "--refuse-while") {
      options.refuseWhile = value();
    } else {
      usage();
      return 2;
    }
  }
  // The handler only sets the flag, and the loop notices it within its 200 ms poll.
  kestavo::tools::onQuitRequest(onSignal);
#ifndef _WIN32
  // Ignoring SIGPIPE lets a write to a closed client fail instead of ending the program.
  std::signal(SIGPIPE, SIG_IGN);
#endif

  if (!tools::startNetwork()) {
    std::fprintf(stderr, "swbox-sim: no network\n");
    return 1;
  }
  const tools::SocketHandle listener = tools::newSocket(AF_INET, SOCK_STREAM, 0);
#ifndef _WIN32
  // On Windows the option would let another program take the port from us.
  const int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(options.port));
  if (::inet_pton(AF_INET, options.listen.c_str(), &address.sin_addr) != 1 ||
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 8) != 0) {
    std::fprintf(stderr, "swbox-sim: cannot listen on %s:%d: %s\n", options.listen.c_str(),
                 options.port, tools::socketErrorText(tools::socketError()).c_str());
    return 1;
  }
  // With --port 0 the system picks the port, and getsockname reads the one it chose.
  tools::SocketLength length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::printf("listening on %s:%d\n", options.listen.c_str(), ntohs(address.sin_port));
  // The flush makes the first line visible at once to a parent that reads the output through a
  // pipe.
  std::fflush(stdout);

  Box box(options);
  std::vector<Client> clients;
  while (!stopRequested) {
    // watched[i] belongs to clients[i - 1], for i from 1. A client accepted this pass is appended
    // after these and waits for the next poll.
    std::vector<pollfd> watched{{listener, POLLIN, 0}};
    for (const Client& client : clients) watched.push_back({client.fd, POLLIN, 0});
    // A failed poll, for example one cut short by a signal, just starts the next pass, which
    // rechecks the stop flag.
    if (tools::pollSockets(watched.data(), watched.size(), 200) < 0) continue;
    if (watched[0].revents & POLLIN) {
      const tools::SocketHandle fd = ::accept(listener, nullptr, nullptr);
      if (fd != tools::kNoSocket) clients.push_back({fd, {}});
    }
    for (std::size_t i = 1; i < watched.size(); ++i) {
      Client& client = clients[i - 1];
      // An unreachable box closes each client, whether or not it sent anything.
      if (box.unreachable()) {
        tools::closeSocket(client.fd);
        // Closed clients are only marked here and removed after the loop, which keeps the indices
        // of watched and clients aligned.
        client.fd = tools::kNoSocket;
        continue;
      }
      if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[512];
      const auto n = ::recv(client.fd, buffer, sizeof buffer, 0);
      // recv returning 0 means the peer closed the connection; below 0 means an error.
      if (n <= 0) {
        tools::closeSocket(client.fd);
        client.fd = tools::kNoSocket;
        continue;
      }
      client.pending.append(buffer, static_cast<std::size_t>(n));
      // Every complete line is answered, in order. A partial line stays in `pending` until its
      // newline arrives.
      for (std::size_t end; (end = client.pending.find('\n')) != std::string::npos;) {
        std::string line = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        // Lines may end with CRLF as well as LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string reply = box.answer(line);
        std::fprintf(stderr, "<- %s\n-> %s\n", line.c_str(), reply.c_str());
        const std::string out = reply + "\n";
        if (::send(client.fd, out.data(), static_cast<int>(out.size()), tools::kSendFlags) < 0) {
          // After a failed send the other buffered lines are left unanswered for this pass.
          break;
        }
      }
      // More than 4096 bytes without a newline closes the client.
      if (client.pending.size() > 4096) {
        tools::closeSocket(client.fd);
        client.fd = tools::kNoSocket;
      }
    }
    // New connections of an unreachable box are closed at once too.
    for (Client& client : clients) {
      if (client.fd != tools::kNoSocket && box.unreachable()) {
        tools::closeSocket(client.fd);
        client.fd = tools::kNoSocket;
      }
    }
    // Removes every client marked closed during this pass.
    std::erase_if(clients, [](const Client& client) { return client.fd == tools::kNoSocket; });
  }
  for (const Client& client : clients) tools::closeSocket(client.fd);
  tools::closeSocket(listener);
  return 0;
}
