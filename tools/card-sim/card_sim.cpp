// card-sim: stands in for the console card (TarnCard) of a press console.
//
// Listens on a TCP port, answers every frame with the acknowledge, keeps the last job it
// received as the console's values, and answers a readback request with the start
// package, one unit frame per unit, the name frame and STOP. Its first line on standard
// output is "listening on <address>:<port>"; then every block it receives and every
// frame it sends is printed as a traffic line in the layout of Kestavo's log ("S => C"
// for what Kestavo sent, "S <= C" for what the card sends), so the two can be laid side
// by side. It serves one connection at a time and takes the next when Kestavo connects
// again.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "card_console.h"
#include "log/log_lines.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"

namespace {

using namespace std::chrono_literals;
namespace platform = kestavo::platform;

volatile sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

struct Options {
  std::string address = "127.0.0.1";
  int port = 0;
  std::string record;
  int printerAdds = 0;
  long stopAckAfter = -1;   // frames acknowledged before the card falls silent; -1 never
  int wrongSums = 0;        // readbacks sent with wrong sums before a right one
  bool split = false;       // every frame in two writes
  bool together = false;    // a readback in one write
  std::vector<std::string> messages;  // sent after each end of job
  long closeAfter = -1;     // frames taken before the card closes the connection
  int ackDelayMs = 0;
};

void usage() {
  std::fprintf(stderr,
               "usage: card-sim [options]\n"
               "  --address A         listen on this IPv4 address (default 127.0.0.1)\n"
               "  --port N            listen on port N (default: a free port, printed)\n"
               "  --record FILE       append every byte received to FILE\n"
               "  --printer-adds N    the console's keys are the job's plus N percent\n"
               "  --stop-ack-after N  acknowledge N frames, then nothing any more\n"
               "  --wrong-sums N      send the first N readbacks with wrong sums\n"
               "  --split             send every frame in two writes\n"
               "  --together          send a readback's frames in one write\n"
               "  --message TEXT      send a message frame with TEXT after each job (repeatable;\n"
               "                      an empty TEXT sends an empty message)\n"
               "  --close-after N     close each connection after taking N frames\n"
               "  --ack-delay MS      acknowledge MS milliseconds late\n");
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (name == "--split") {
      options.split = true;
    } else if (name == "--together") {
      options.together = true;
    } else {
      const char* v = value();
      if (v == nullptr) return false;
      if (name == "--address") options.address = v;
      else if (name == "--port") options.port = std::atoi(v);
      else if (name == "--record") options.record = v;
      else if (name == "--printer-adds") options.printerAdds = std::atoi(v);
      else if (name == "--stop-ack-after") options.stopAckAfter = std::atol(v);
      else if (name == "--wrong-sums") options.wrongSums = std::atoi(v);
      else if (name == "--message") options.messages.push_back(v);
      else if (name == "--close-after") options.closeAfter = std::atol(v);
      else if (name == "--ack-delay") options.ackDelayMs = std::atoi(v);
      else return false;
    }
  }
  return true;
}

void printTraffic(std::string_view bytes, bool fromKestavo) {
  static platform::RealClock clock;
  const std::string line = kestavo::log::trafficLine(
      clock.localTime(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
      fromKestavo ? kestavo::log::TrafficDirection::kSent : kestavo::log::TrafficDirection::kReceived,
      false);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

class Session {
 public:
  Session(platform::TcpConnection& connection, Options& options, card_sim::Console& console,
          long& acknowledged, int& readbacks)
      : connection_(connection), options_(options), console_(console),
        acknowledged_(acknowledged), readbacks_(readbacks) {}

  // Serves the connection until it ends; false when the card closed it on purpose.
  void run() {
    long taken = 0;
    while (!stopRequested) {
      if (!connection_.waitReadable(200ms)) continue;
      const std::optional<std::string> bytes = connection_.receiveAvailable(64 * 1024);
      if (!bytes || bytes->empty()) return;  // Kestavo closed the connection
      printTraffic(*bytes, true);
      if (!options_.record.empty()) {
        std::ofstream(options_.record, std::ios::binary | std::ios::app) << *bytes;
      }
      reader_.feed(*bytes);
      while (std::optional<card_sim::Frame> frame = reader_.next()) {
        if (!answer(*frame)) return;
        ++taken;
        if (options_.closeAfter >= 0 && taken >= options_.closeAfter) {
          std::printf("closing the connection after %ld frames\n", taken);
          std::fflush(stdout);
          return;
        }
      }
    }
  }

 private:
  bool send(const std::string& bytes) {
    if (options_.split && bytes.size() > 1) {
      const std::size_t half = bytes.size() / 2;
      if (!connection_.sendAll(bytes.substr(0, half))) return false;
      std::this_thread::sleep_for(30ms);
      if (!connection_.sendAll(bytes.substr(half))) return false;
    } else if (!connection_.sendAll(bytes)) {
      return false;
    }
    printTraffic(bytes, false);
    return true;
  }

  bool acknowledge() {
    if (options_.stopAckAfter >= 0 && acknowledged_ >= options_.stopAckAfter) return true;
    if (options_.ackDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options_.ackDelayMs));
    ++acknowledged_;
    return send(card_sim::frame(0x66, "\x68"));
  }

  bool sendReadback() {
    const bool wrong = readbacks_ < options_.wrongSums;
    ++readbacks_;
    const std::vector<std::string> frames = console_.readback(options_.printerAdds, wrong);
    if (options_.together) {
      std::string all;
      for (const std::string& f : frames) all += f;
      return send(all);
    }
    for (const std::string& f : frames) {
      if (!send(f)) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  bool answer(const card_sim::Frame& frame) {
    switch (frame.command) {
      case 0x66:
        // Kestavo asks again for a readback package it did not get.
        if (frame.data == "\x69") return sendReadback();
        return true;
      case 0x08:
        return acknowledge() && sendReadback();
      case 0x07:
        if (!acknowledge()) return false;
        for (const std::string& message : options_.messages) {
          std::string data(1, '\0');
          data += message;
          data.push_back('\0');
          if (!send(card_sim::frame(0x0D, data))) return false;
        }
        return true;
      default:
        if (frame.sumOk) console_.take(frame);
        return acknowledge();
    }
  }

  platform::TcpConnection& connection_;
  Options& options_;
  card_sim::Console& console_;
  long& acknowledged_;
  int& readbacks_;
  card_sim::FrameReader reader_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    usage();
    return 2;
  }
  signal(SIGTERM, onSignal);
  signal(SIGINT, onSignal);
  signal(SIGPIPE, SIG_IGN);
  platform::TcpListener listener;
  if (!listener.listen(options.address, options.port)) {
    std::fprintf(stderr, "card-sim: cannot listen on %s:%d: %s\n", options.address.c_str(),
                 options.port, std::strerror(errno));
    return 1;
  }
  std::printf("listening on %s:%d\n", options.address.c_str(), listener.port());
  std::fflush(stdout);

  card_sim::Console console;
  long acknowledged = 0;
  int readbacks = 0;
  while (!stopRequested) {
    std::optional<platform::TcpConnection> connection = listener.accept(200ms);
    if (!connection) continue;
    std::printf("connected\n");
    std::fflush(stdout);
    Session(*connection, options, console, acknowledged, readbacks).run();
    connection->close();
    std::printf("disconnected\n");
    std::fflush(stdout);
  }
  return 0;
}
