// card-sim: stands in for the console card (TarnCard) of a press console.
//
// Listens on a TCP port, answers every frame with the acknowledge, keeps the last job it
// received as the console's values (or starts with values of its own, --console), and
// answers a readback request with the start package, one unit frame per unit, the name
// frame and STOP. Like a card it is a peer: it sends the next readback package only
// when Kestavo acknowledged the last one, sends the unacknowledged package again on a
// repeat request (or after 3 s without an answer), and says so on standard output, as
// it says when an acknowledge comes that no package was waiting for. It can start a
// readback by itself and send messages at any time.
//
// Its first line on standard output is "listening on <address>:<port>"; then every block
// it receives and every frame it sends is printed as a traffic line in the layout of
// Kestavo's log ("S => C" for what Kestavo sent, "S <= C" for what the card sends), so
// the two can be laid side by side. It serves one connection at a time and takes the
// next when Kestavo connects again.
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "card_console.h"
#include "common/quit_request.h"
#include "log/log_lines.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
namespace platform = kestavo::platform;

volatile sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// How long the card waits for Kestavo's acknowledge of a package before sending it
// again (Kestavo asks for a missing package after 2 s), and how often it tries.
constexpr auto kAcknowledgeWait = 3s;
constexpr int kPackageTries = 5;

struct Options {
  std::string address = "127.0.0.1";
  int port = 0;
  std::string record;
  std::string console;      // console values of its own
  int printerAdds = 0;
  long stopAckAfter = -1;   // frames acknowledged before the card falls silent; -1 never
  int wrongSums = 0;        // readbacks sent with wrong sums before a right one
  bool split = false;       // every frame in two writes
  bool together = false;    // a readback in one write
  std::vector<std::string> messages;  // sent after each end of job
  long closeAfter = -1;     // frames taken before the card closes the connection
  int ackDelayMs = 0;
  int readbackAfterMs = -1;  // a readback of its own this long after each connect
  int messageEveryMs = 0;    // a message this often while connected
  std::string messageEveryText;
  long readbackCloseAfter = -1;  // readback packages sent before the card closes
  int floodEveryMs = -1;     // after a readback request: unit frames this often, no STOP
  int floodFrames = 1;       // frames of one flood step
  bool stopReading = false;  // reads nothing more once the flood began
};

void usage() {
  std::fprintf(stderr,
               "usage: card-sim [options]\n"
               "  --address A         listen on this IPv4 address (default 127.0.0.1)\n"
               "  --port N            listen on port N (default: a free port, printed)\n"
               "  --record FILE       append every byte received to FILE\n"
               "  --console FILE      start with the console values in FILE (below) instead\n"
               "                      of none; a job received replaces them\n"
               "  --printer-adds N    the console's keys are the job's plus N percent\n"
               "  --stop-ack-after N  acknowledge N frames, then nothing any more\n"
               "  --wrong-sums N      send the packages of the first N readbacks with wrong\n"
               "                      sums first (a repeat is right)\n"
               "  --split             send every frame in two writes\n"
               "  --together          send a readback's frames in one write, without waiting\n"
               "                      for each acknowledge\n"
               "  --message TEXT      send a message frame with TEXT after each job (repeatable;\n"
               "                      an empty TEXT sends an empty message)\n"
               "  --message-every MS TEXT  send a message frame with TEXT every MS ms\n"
               "  --readback-after MS start a readback by itself MS ms after each connect\n"
               "  --close-after N     close each connection after taking N frames\n"
               "  --ack-delay MS      acknowledge MS milliseconds late\n"
               "  --readback-close-after N  close the connection right after sending the\n"
               "                      N-th package of a readback (the start package is the\n"
               "                      first): a readback broken off\n"
               "  --flood-after-readback MS  answer a readback request with the start package\n"
               "                      and then a unit frame every MS ms, without waiting for\n"
               "                      acknowledges and without STOP\n"
               "  --flood-frames N    send N unit frames at each flood step (default 1)\n"
               "  --stop-reading      once the flood began, read nothing more\n"
               "\n"
               "Console file: one entry a line, '#' starts a comment line.\n"
               "  name <job name>\n"
               "  unit <unit> <front|back> <colour> <ductor> <zone> [<zone> ...]\n"
               "Numbers are decimal or hexadecimal (0x..). <unit> is the console's unit\n"
               "number 0..255, 0xFF for none (Kestavo counts the units then). <colour> is\n"
               "the colour code: 0 black, 1 cyan, 2 magenta, 3 yellow, 4 and up spot colours,\n"
               "0x1F the coater, 0xFF no colour; 'back' adds 0x40 to codes below 0x40 except\n"
               "the coater. <ductor> and every <zone> are the frame's 16-bit values (zones in\n"
               "hundredths of a percent, 0x4000 closed, 0xFFFF not used). Units are read back\n"
               "in the file's order, as they stand (--printer-adds does not change them).\n");
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (name == "--split") {
      options.split = true;
    } else if (name == "--stop-reading") {
      options.stopReading = true;
    } else if (name == "--together") {
      options.together = true;
    } else if (name == "--message-every") {
      const char* every = value();
      const char* text = value();
      if (every == nullptr || text == nullptr) return false;
      options.messageEveryMs = std::atoi(every);
      options.messageEveryText = text;
    } else {
      const char* v = value();
      if (v == nullptr) return false;
      if (name == "--address") options.address = v;
      else if (name == "--port") options.port = std::atoi(v);
      else if (name == "--record") options.record = v;
      else if (name == "--console") options.console = v;
      else if (name == "--printer-adds") options.printerAdds = std::atoi(v);
      else if (name == "--stop-ack-after") options.stopAckAfter = std::atol(v);
      else if (name == "--wrong-sums") options.wrongSums = std::atoi(v);
      else if (name == "--message") options.messages.push_back(v);
      else if (name == "--readback-after") options.readbackAfterMs = std::atoi(v);
      else if (name == "--close-after") options.closeAfter = std::atol(v);
      else if (name == "--ack-delay") options.ackDelayMs = std::atoi(v);
      else if (name == "--readback-close-after") options.readbackCloseAfter = std::atol(v);
      else if (name == "--flood-after-readback") options.floodEveryMs = std::atoi(v);
      else if (name == "--flood-frames") options.floodFrames = std::atoi(v);
      else return false;
    }
  }
  return true;
}

void say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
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

  // Serves the connection until it ends.
  void run() {
    long taken = 0;
    const Steady::time_point connectedAt = Steady::now();
    bool ownReadbackDone = options_.readbackAfterMs < 0;
    Steady::time_point nextMessage = connectedAt + std::chrono::milliseconds(options_.messageEveryMs);
    while (!stopRequested) {
      const Steady::time_point now = Steady::now();
      if (!ownReadbackDone && now - connectedAt >= std::chrono::milliseconds(options_.readbackAfterMs)) {
        ownReadbackDone = true;
        say("starting a readback by itself");
        startReadback();
      }
      if (options_.messageEveryMs > 0 && now >= nextMessage) {
        nextMessage = now + std::chrono::milliseconds(options_.messageEveryMs);
        if (!sendMessage(options_.messageEveryText)) return;
      }
      if (flooding_ && now >= nextFlood_) {
        nextFlood_ = now + std::chrono::milliseconds(options_.floodEveryMs);
        if (!flood()) return;
      }
      if (flooding_ && options_.stopReading) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      if (!resendUnanswered(now) || !sendReadbackPackages()) return;
      if (!connection_.waitReadable(20ms)) continue;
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
  // A package sent and not yet acknowledged.
  struct Unanswered {
    std::string frame;  // as it is sent again
    bool readback = false;
    Steady::time_point sentAt;
    int tries = 1;
  };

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

  bool sendMessage(const std::string& text) {
    std::string data(1, '\0');
    data += text;
    data.push_back('\0');
    const std::string message = card_sim::frame(0x0D, data);
    unanswered_.push_back({message, false, Steady::now()});
    return send(message);
  }

  // A unit frame per flood step and frame, counting the unit up.
  bool flood() {
    std::string bytes;
    for (int i = 0; i < options_.floodFrames; ++i) {
      const char data[] = {1, static_cast<char>(1 + floodCount_++ % 4), 0x10, 0x00, 0x20, 0x00};
      bytes += card_sim::frame(0x03, std::string(data, sizeof data));
    }
    // A card that floods does not wait for anybody: a send that finds no room is dropped.
    if (!connection_.sendAll(bytes, std::chrono::milliseconds(100))) {
      return connection_.lastError() == ETIMEDOUT;
    }
    if (floodCount_ <= 20) printTraffic(bytes, false);
    return true;
  }

  void startReadback() {
    readbackSent_ = 0;
    const bool wrong = readbacks_ < options_.wrongSums;
    ++readbacks_;
    for (card_sim::Package& package : console_.readback(options_.printerAdds, wrong)) {
      readback_.push_back(std::move(package));
    }
    readbackPackages_ = readback_.size();
  }

  bool readbackWaiting() const {
    for (const Unanswered& u : unanswered_) {
      if (u.readback) return true;
    }
    return false;
  }

  // The next package of a running readback once the last one was acknowledged; all at
  // once with --together.
  bool sendReadbackPackages() {
    if (readback_.empty()) return true;
    if (options_.together) {
      std::string all;
      while (!readback_.empty()) {
        all += readback_.front().firstFrame;
        unanswered_.push_back({readback_.front().frame, true, Steady::now()});
        readback_.pop_front();
      }
      return send(all);
    }
    if (!unanswered_.empty()) return true;
    const card_sim::Package package = readback_.front();
    readback_.pop_front();
    unanswered_.push_back({package.frame, true, Steady::now()});
    if (!options_.split) std::this_thread::sleep_for(5ms);
    if (!send(package.firstFrame)) return false;
    if (options_.readbackCloseAfter >= 0 && ++readbackSent_ >= options_.readbackCloseAfter) {
      std::printf("closing the connection after %ld readback packages\n", readbackSent_);
      std::fflush(stdout);
      return false;
    }
    return true;
  }

  bool resendUnanswered(Steady::time_point now) {
    if (unanswered_.empty() || now - unanswered_.front().sentAt < kAcknowledgeWait) return true;
    Unanswered& oldest = unanswered_.front();
    if (oldest.tries >= kPackageTries) {
      say("no acknowledge: readback given up");
      unanswered_.clear();
      readback_.clear();
      return true;
    }
    say("no acknowledge: sending the package again");
    ++oldest.tries;
    oldest.sentAt = now;
    return send(oldest.frame);
  }

  void acknowledged() {
    if (unanswered_.empty()) {
      say("unexpected acknowledge");
      return;
    }
    unanswered_.pop_front();
    if (readback_.empty() && readbackPackages_ > 0 && !readbackWaiting()) {
      std::printf("readback acknowledged: %zu packages\n", readbackPackages_);
      std::fflush(stdout);
      readbackPackages_ = 0;
    }
  }

  bool repeatRequested() {
    for (Unanswered& u : unanswered_) {
      if (!u.readback) continue;
      say("repeat request: sending the package again");
      u.sentAt = Steady::now();
      return send(u.frame);
    }
    say("repeat request with nothing to repeat");
    return true;
  }

  bool answer(const card_sim::Frame& frame) {
    switch (frame.command) {
      case 0x66:
        if (frame.data == "\x68") acknowledged();
        // Kestavo asks again for a readback package it did not get.
        if (frame.data == "\x69") return repeatRequested();
        return true;
      case 0x08:
        if (!acknowledge()) return false;
        if (options_.floodEveryMs >= 0) {
          say("flooding after the readback request");
          flooding_ = true;
          nextFlood_ = Steady::now();
          return send(card_sim::frame(0x00, ""));
        }
        startReadback();
        return true;
      case 0x07:
        if (!acknowledge()) return false;
        for (const std::string& message : options_.messages) {
          if (!sendMessage(message)) return false;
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
  std::deque<card_sim::Package> readback_;
  std::size_t readbackPackages_ = 0;
  long readbackSent_ = 0;
  std::deque<Unanswered> unanswered_;
  bool flooding_ = false;
  Steady::time_point nextFlood_{};
  long floodCount_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    usage();
    return 2;
  }
  card_sim::Console console;
  if (!options.console.empty()) {
    std::ifstream in(options.console, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in || !console.load(text.str(), error)) {
      std::fprintf(stderr, "card-sim: %s: %s\n", options.console.c_str(),
                   in ? error.c_str() : "cannot read");
      return 2;
    }
  }
  kestavo::tools::onQuitRequest(onSignal);
#ifndef _WIN32
  // Windows raises no signal for a write to a closed connection.
  signal(SIGPIPE, SIG_IGN);
#endif
  platform::TcpListener listener;
  if (!listener.listen(options.address, options.port)) {
    std::fprintf(stderr, "card-sim: cannot listen on %s:%d: %s\n", options.address.c_str(),
                 options.port, std::strerror(errno));
    return 1;
  }
  std::printf("listening on %s:%d\n", options.address.c_str(), listener.port());
  std::fflush(stdout);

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
