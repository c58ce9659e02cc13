// A job of 4 units of 32 keys to a console card on a loopback port. The card
// acknowledges every frame as soon as it is complete, so the time is Kestavo's own: the
// frames, the waits for each acknowledge and the pause that lets a block arrive whole.
#include <atomic>
#include <thread>

#include <benchmark/benchmark.h>

#include "links/card_frame.h"
#include "links/card_link.h"
#include "platform/tcp_socket.h"
#include "platform/temp_folder_for_tests.h"

namespace {

using namespace kestavo;
using namespace std::chrono_literals;

constexpr int kUnits = 4;
constexpr int kKeys = 32;

// Plays the console card on the far side of the loopback port: it accepts one connection, then
// reads the byte stream and answers each complete frame with links::acknowledgeFrame(). It ends
// when stop is set or when a read reports the connection closed or failed.
void acknowledgeEveryFrame(platform::TcpListener& listener, std::atomic<bool>& stop) {
  std::optional<platform::TcpConnection> card;
  while (!stop && !card) card = listener.accept(20ms);
  // Holds bytes received but not yet consumed, since one frame may arrive split over several reads
  // and one read may carry several frames.
  std::string pending;
  while (!stop && card) {
    if (!card->waitReadable(20ms)) continue;
    const std::optional<std::string> got = card->receiveAvailable(4096);
    if (!got || got->empty()) return;
    pending += *got;
    for (;;) {
      // A frame is found by its run of six 0xFE bytes; any bytes before that run are discarded
      // together with the frame.
      const std::size_t start = pending.find(std::string(6, '\xFE'));
      if (start == std::string::npos || pending.size() < start + 9) break;
      // The length is little-endian in the two bytes after the byte at start + 6: bytes 0x20 and
      // 0x01 give 288, so the frame ends 11 + 288 = 299 bytes after start.
      const std::size_t length = static_cast<unsigned char>(pending[start + 7]) |
                                 (static_cast<unsigned char>(pending[start + 8]) << 8);
      if (pending.size() < start + 11 + length) break;
      // Frames whose byte at start + 6 is 0x66 are consumed without a reply; every other frame is
      // acknowledged.
      const bool acknowledge = static_cast<unsigned char>(pending[start + 6]) != 0x66;
      pending.erase(0, start + 11 + length);
      if (acknowledge) card->sendAll(links::acknowledgeFrame());
    }
  }
}

// Timing a whole job send includes every wait for an acknowledge from the other thread, hence real
// time rather than CPU time at registration.
void BM_CardJob(benchmark::State& state) {
  platform::TcpListener listener;
  // Port 0 lets the system choose a free port; listener.port() then hands the chosen one to the
  // configuration.
  if (!listener.listen("127.0.0.1", 0)) {
    state.SkipWithError("no loopback port");
    return;
  }
  platform::TempFolderForTests temp;
  platform::Clock& clock = platform::RealClock::instance();
  log::ActivityLog activityLog(clock);
  config::Configuration configuration;
  configuration.IP_ADDRESS = "127.0.0.1";
  configuration.IP_PORT = listener.port();
  jobs::JobState jobState;
  // The press dimensions match the job built below, 4 units of 32 keys.
  jobState.pressUnits = kUnits;
  jobState.pressKeys = kKeys;
  jobState.jobName = "Bench";
  jobs::InkKeyJob readback, preview, currentKeys;
  links::CardLink link(links::CardLinkContext{.log = activityLog,
                                              .clock = clock,
                                              .configuration = configuration,
                                              .jobState = jobState,
                                              .readbackJob = readback,
                                              .previewJob = preview,
                                              .currentKeysJob = currentKeys,
                                              .files = platform::realFileSystem(),
                                              .appDataPath = temp.path(),
                                              .packageOptions = {},
                                              .settings = {},
                                              .loop = nullptr,
                                              .linkState = nullptr,
                                              .linkBack = {},
                                              .readCurrentJob = {},
                                              .writeInkKeys = {}});
  jobs::InkKeyJob job;
  std::string keys;
  for (int key = 0; key < kKeys; ++key) keys += "0.5 ";
  for (int unit = 0; unit < kUnits; ++unit) job.appendUnit("front", "Cyan", keys, 30, "", "", 0, false);

  std::atomic<bool> stop{false};
  // Started before connectCard so the link's connection is accepted and its frames are answered.
  std::thread card(acknowledgeEveryFrame, std::ref(listener), std::ref(stop));
  if (!link.connectCard(links::Card::kFront, false)) state.SkipWithError("not connected");
  for (auto _ : state) {
    if (!link.sendCardJob(links::Card::kFront, job, {})) state.SkipWithError("not acknowledged");
  }
  link.disconnectCard(links::Card::kFront, false);
  // Set only after disconnecting; the card thread then leaves within one 20 ms wait, or at once
  // when it reads the closed connection.
  stop = true;
  card.join();
}
BENCHMARK(BM_CardJob)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
