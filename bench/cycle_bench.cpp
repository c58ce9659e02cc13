// One idle pass of the command cycle: no command waiting and nothing new from the press,
// with the press folder holding many old console files. This is what every tick of the
// cycle timer costs while the press is printing.
#include <benchmark/benchmark.h>

#include <string>

#include "config/configuration.h"
#include "cycle/command_cycle.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace {

using namespace kestavo;

void BM_IdlePass(benchmark::State& benchState) {
  const int pressFiles = static_cast<int>(benchState.range(0));
  platform::TempFolderForTests root;
  for (const char* folder : {"preset", "commands", "scan", "readback", "press", "data"}) {
    platform::makeDirectory(root / folder);
  }
  for (int i = 0; i < pressFiles; ++i) {
    platform::writeFile(root / ("press/job" + std::to_string(i) + ".csv"), "1;2;3\r\n");
  }

  config::Configuration configuration;
  configuration.PRESS_FORMAT = "Hamada";
  cycle::CycleFolders folders;
  folders.presetFolder = root / "preset";
  folders.commandFolder = root / "commands";
  folders.scanFolder = root / "scan";
  folders.readbackFolder = root / "readback";
  folders.pressTransferFolder = root / "press";
  folders.appDataPath = root / "data";
  platform::RealClock& clock = platform::RealClock::instance();
  log::ActivityLog log(clock);
  jobs::JobState jobState;
  cycle::CycleState state;
  jobs::InkKeyJob sendJob, readbackJob;
  cycle::CommandCycle commandCycle(
      {configuration, folders, {}, jobState, state, sendJob, readbackJob, log, clock, nullptr, {}},
      {});
  commandCycle.runPass(302);  // remembers the press files that were there at start

  for (auto _ : benchState) commandCycle.runPass(302);
  benchState.counters["press files"] = pressFiles;
}
BENCHMARK(BM_IdlePass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
