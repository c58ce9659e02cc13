// Converting a full press job (12 units, 64 keys) into the Hamada CSV console file:
// the text alone, and the text written to disk as a send does it.
#include <benchmark/benchmark.h>

#include <string>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "formats/conversion_context.h"
#include "formats/hamada_csv.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/temp_folder_for_tests.h"
#include "platform/text.h"

namespace {

using namespace kestavo;

constexpr int kUnits = 12;
constexpr int kKeys = 64;

// Builds the same job for both benchmarks: 12 units of 64 key values, colours cycling through six
// names so each appears twice.
jobs::InkKeyJob pressJob() {
  const char* colours[] = {"Black", "Cyan", "Magenta", "Yellow", "Pantone 123", "yel"};
  jobs::InkKeyJob job;
  job.name = "sendtarnconnect";
  for (int unit = 0; unit < kUnits; ++unit) {
    std::string keys;
    for (int key = 0; key < kKeys; ++key) {
      if (key > 0) keys += ' ';
      // Values stay in 0.000 to 0.999 and vary by unit and key; unit 1, key 2 gives (37 + 22) %
      // 1000 = 59, printed as 0.059.
      keys += platform::cformat("%.3f", ((unit * 37 + key * 11) % 1000) / 1000.0);
    }
    job.appendUnit("front", colours[unit % 6], keys, 0.0, "", "", 0.0, true);
  }
  return job;
}

void BM_HamadaCsvText(benchmark::State& state) {
  const jobs::InkKeyJob job = pressJob();
  for (auto _ : state) {
    // A fresh copy per iteration gives every call the same starting job, whatever the conversion
    // does to its argument; the copy's cost is inside the timing.
    jobs::InkKeyJob copy = job;
    benchmark::DoNotOptimize(formats::hamadaCsvText(copy, kUnits, kKeys));
  }
}
BENCHMARK(BM_HamadaCsvText)->Unit(benchmark::kMicrosecond);

void BM_WriteHamadaCsv(benchmark::State& state) {
  platform::TempFolderForTests folder;
  config::Configuration configuration;
  config::PressPaths pressPaths;
  jobs::JobState jobState;
  jobState.pressUnits = kUnits;
  jobState.pressKeys = kKeys;
  platform::RealClock clock;
  log::ActivityLog activityLog(clock);
  // Every folder the context asks for points into the one temporary folder.
  const formats::ConversionContext context{configuration, pressPaths, jobState, activityLog,
                                           clock, folder.path(), folder.path(), folder.path(),
                                           folder.path(), ""};
  const jobs::InkKeyJob job = pressJob();
  for (auto _ : state) {
    jobs::InkKeyJob copy = job;
    // A failed write marks the benchmark as errored instead of reporting a time.
    if (!formats::writeHamadaCsv(context, copy)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_WriteHamadaCsv)->Unit(benchmark::kMicrosecond);

}  // namespace
