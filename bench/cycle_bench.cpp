// One idle pass of the command cycle: no command waiting and nothing new from the press,
// with the press folder holding many old console files. This is what every tick of the
// cycle timer costs while the press is printing: on a local folder, whose watch vouches
// for the last listing, and on a folder that must be listed on every pass (a network
// share, shown here by refusing the watch).
#include <benchmark/benchmark.h>

#include <string>

#include "config/configuration.h"
#include "cycle/command_cycle.h"
#include "cycle/newest_press_file.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/folder_watch.h"
#include "platform/temp_folder_for_tests.h"

namespace {

using namespace kestavo;

// `fullFolder` of the bench's installation holds the benchmark's number of old files.
void idlePass(benchmark::State& benchState, bool watched, const char* fullFolder = "press") {
  const int pressFiles = static_cast<int>(benchState.range(0));
  platform::TempFolderForTests root;
  for (const char* folder : {"preset", "commands", "scan", "readback", "press", "data"}) {
    platform::makeDirectory(root / folder);
  }
  for (int i = 0; i < pressFiles; ++i) {
    platform::writeFile(root / (std::string(fullFolder) + "/job" + std::to_string(i) + ".csv"),
                        "1;2;3\r\n");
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
  cycle::NewestFileWatch::WatchStarter startWatch = &platform::FolderWatch::start;
  if (!watched) startWatch = [](std::string_view) { return nullptr; };
  cycle::NewestPressFile newestPressFile(
      {configuration, folders, {}, jobState, sendJob, {}, ""},
      platform::realFileSystem(), startWatch);
  cycle::CommandCycle commandCycle({configuration, folders, {}, jobState, state, sendJob,
                                    readbackJob, log, clock, nullptr, {}, &newestPressFile},
                                   {});
  commandCycle.runPass(302);  // remembers the press files that were there at start

  for (auto _ : benchState) commandCycle.runPass(302);
  benchState.counters["press files"] = pressFiles;
}
void BM_IdlePass(benchmark::State& benchState) { idlePass(benchState, true); }
void BM_IdlePassListingEveryTime(benchmark::State& benchState) { idlePass(benchState, false); }
// Solvane's preset folder full of files that are no command: what Solvane left there.
void BM_IdlePassFullPresetFolder(benchmark::State& benchState) {
  idlePass(benchState, true, "preset");
}
BENCHMARK(BM_IdlePass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdlePassListingEveryTime)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdlePassFullPresetFolder)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
