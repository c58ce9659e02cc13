// A job of 4 units of 32 keys to the serial board over a pseudo-terminal, with the
// configured pause between bytes of 0 and 2 ms. The far end acknowledges every step at
// once, so the time is Kestavo's own: the byte-at-a-time writes, the pauses and the
// reply cycles.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "links/serial_board_link.h"
#include "platform/temp_folder_for_tests.h"

namespace {

using namespace kestavo;

constexpr int kUnits = 4;
constexpr int kKeys = 32;

// Acknowledges the header, each block and the end of transmission as they complete.
void acknowledgeEverything(int master, std::atomic<bool>& stop) {
  std::vector<std::size_t> steps{5};
  for (int unit = 0; unit < kUnits; ++unit) steps.push_back(kKeys + 6);
  steps.push_back(1);
  std::size_t step = 0;
  std::size_t received = 0;
  while (!stop) {
    pollfd waiting{master, POLLIN, 0};
    if (poll(&waiting, 1, 20) <= 0) continue;
    unsigned char bytes[256];
    const ssize_t n = read(master, bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i) {
      if (++received < steps[step]) continue;
      const unsigned char ack = 0x05;
      if (write(master, &ack, 1) != 1) return;
      received = 0;
      step = (step + 1) % steps.size();
    }
  }
}

void BM_SerialBoardJob(benchmark::State& state) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  const int farEnd = open(ptsname(master), O_RDWR | O_NOCTTY);  // keeps the line up
  platform::TempFolderForTests temp;
  log::ActivityLog activityLog(platform::RealClock::instance());
  config::Configuration configuration;
  configuration.SERIAL_PORT = ptsname(master);
  configuration.SERIAL_DELLAY_BETWEEN_BYTES = static_cast<int>(state.range(0));
  links::SerialBoardLink board(links::SerialBoardContext{activityLog,
                                                         platform::RealClock::instance(),
                                                         configuration, temp.path(),
                                                         links::serialPortOpener(), nullptr});
  jobs::InkKeyJob job;
  std::string keys;
  for (int key = 0; key < kKeys; ++key) keys += "0.5 ";
  for (int unit = 0; unit < kUnits; ++unit) job.appendUnit("front", "Cyan", keys, 30, "", "", 0, false);

  std::atomic<bool> stop{false};
  std::thread far(acknowledgeEverything, master, std::ref(stop));
  for (auto _ : state) {
    if (!board.sendJob(job, kUnits, kKeys)) state.SkipWithError("not acknowledged");
  }
  stop = true;
  far.join();
  board.close();
  close(farEnd);
  close(master);
}
BENCHMARK(BM_SerialBoardJob)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5)
    ->UseRealTime();

}  // namespace
