// board-sim: stands in for the serial interface board of a press console.
//
// Without --port it opens a pseudo-terminal pair and prints, as its first line on
// standard output, the path of the end that Kestavo should use as SERIAL_PORT. With
// --port it serves a real serial device instead (a null-modem cable to the port that
// Kestavo uses), with the line settings given. What it receives and answers is reported
// on standard error, together with the line settings that Kestavo set on the terminal.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "board_line.h"
#include "board_protocol.h"
#include "common/quit_request.h"

namespace {

// Written only by the signal handler and polled by the main loop, whose read waits at most 100 ms,
// so a stop takes effect within about that time.
volatile sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

void usage() {
  std::fprintf(stderr,
               "usage: board-sim [options]\n"
               "  --port DEVICE      serve a serial device instead of a pseudo-terminal\n"
               "  --baud N           line speed for --port (default 9600, 8N1)\n"
               "  --record FILE      append every byte received to FILE\n"
               "  --never-ack        never acknowledge anything\n"
               "  --ack-delay MS     acknowledge (and answer) MS milliseconds late\n"
               "  --refuse-blocks N  refuse the first N unit blocks of each job\n"
               "  --garbage          answer with bytes that mean nothing\n"
               "  --silent-after N   stop each readback answer after N bytes\n"
               "  --short-unit U     leave the last byte off the readback answer of unit U\n"
               "  --printer-adds N   the console's keys are the job's plus N percent\n");
}

// Monotonic milliseconds, used only for differences, so the clock's starting point does not
// matter.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string device;
  std::string record;
  int baud = 9600;
  int ackDelay = 0;
  board_sim::Misbehaviour misbehaviour;
  // Options with a value take the next argument through `value`, which prints usage and exits with
  // 2 when none is left; numbers go through atoi, so a word that is not a number gives 0.
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (option == "--port") device = value();
    else if (option == "--baud") baud = std::atoi(value().c_str());
    else if (option == "--record") record = value();
    else if (option == "--never-ack") misbehaviour.neverAcknowledge = true;
    else if (option == "--ack-delay") ackDelay = std::atoi(value().c_str());
    else if (option == "--refuse-blocks") misbehaviour.refuseBlocks = std::atoi(value().c_str());
    else if (option == "--garbage") misbehaviour.garbage = true;
    else if (option == "--silent-after") misbehaviour.silentAfterBytes = std::atoi(value().c_str());
    else if (option == "--short-unit") misbehaviour.shortUnit = std::atoi(value().c_str());
    else if (option == "--printer-adds") misbehaviour.printerAdds = std::atoi(value().c_str());
    else {
      usage();
      // Any unknown word prints usage; only --help exits with 0.
      return option == "--help" ? 0 : 2;
    }
  }

  std::unique_ptr<board_sim::Line> line;
  std::string problem;
  if (device.empty()) {
    // The pseudo-terminal's path comes back in `device` and is printed as the first line of
    // standard output.
    line = board_sim::openPseudoTerminal(device, problem);
    if (!line) {
      std::fprintf(stderr, "board-sim: %s\n", problem.c_str());
      return 1;
    }
    std::printf("%s\n", device.c_str());
  } else {
    if (!board_sim::baudSupported(baud)) {
      std::fprintf(stderr, "board-sim: baud rate %d not supported\n", baud);
      return 2;
    }
    line = board_sim::openDevice(device, baud, problem);
    if (!line) {
      std::fprintf(stderr, "board-sim: %s\n", problem.c_str());
      return 1;
    }
    std::printf("serving %s at %d baud, 8N1\n", device.c_str(), baud);
  }
  // Standard output is usually buffered on a pipe; flushing makes the first line readable before
  // the loop starts.
  std::fflush(stdout);

  kestavo::tools::onQuitRequest(onSignal);

  auto report = [](const std::string& text) {
    std::fprintf(stderr, "board-sim: %s\n", text.c_str());
  };
  board_sim::BoardProtocol board(misbehaviour, report);
  // Appends to an existing file; when it cannot be opened, recording stays null and nothing is
  // recorded.
  FILE* recording = record.empty() ? nullptr : std::fopen(record.c_str(), "ab");

  // A reply and the time it is due; since every reply gets the same delay, the deque stays in due
  // order.
  struct Scheduled {
    long long at;
    std::string bytes;
  };
  std::deque<Scheduled> outgoing;
  long long lastByteAt = nowMs();
  while (!stopRequested) {
    // The read waits 100 ms, or only until the first reply is due (0 if late). Example: with a
    // delay of 250 ms a reply made at 1000 is due at 1250, so a read at 1100 waits 150.
    int wait = 100;
    if (!outgoing.empty()) {
      wait = static_cast<int>(std::max(0LL, outgoing.front().at - nowMs()));
    }
    unsigned char received[256];
    const int n = line->read(received, sizeof received, wait);
    if (n > 0) {
      if (recording) {
        std::fwrite(received, 1, static_cast<std::size_t>(n), recording);
        std::fflush(recording);
      }
      lastByteAt = nowMs();
      for (int i = 0; i < n; ++i) {
        // Line settings are reported at an enquiry byte that arrives while idle, which is when a
        // message begins.
        if (received[i] == 0x05 && !board.inMessage()) {
          const std::string settings = line->settings();
          if (!settings.empty()) report("line: " + settings);
        }
        std::string reply = board.receive(received[i]);
        // With no delay a reply is due at once and goes out in the same pass of the loop.
        if (!reply.empty()) outgoing.push_back({nowMs() + ackDelay, std::move(reply)});
      }
    } else if (n == 0 && board.inMessage() && nowMs() - lastByteAt > 1000) {
      // Reached when a read timed out with a message partway in and over 1 s since the last byte;
      // the board forgets it so the next message starts from idle.
      board.resetPartialMessage();
    }
    // Sends every reply that is due; a reply whose write fails is reported and dropped, not sent
    // again.
    while (!outgoing.empty() && outgoing.front().at <= nowMs()) {
      const std::string& bytes = outgoing.front().bytes;
      if (!line->write(bytes)) report("write failed");
      outgoing.pop_front();
    }
  }
  // Reached once a signal has set stopRequested.
  if (recording) std::fclose(recording);
  return 0;
}
