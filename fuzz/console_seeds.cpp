// Writes the seed corpus of console_file_fuzz: for every registry row that reads a console
// file and also writes one, the file its writer makes for a small two-sided job, behind the
// option bytes the fuzz target reads (row, press units, press keys, flags).
//   console_seeds <source folder> <corpus folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "formats/conversion_context.h"
#include "formats/format_registry.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"

using namespace kestavo;
namespace fs = std::filesystem;

// Writes one seed per file that a row's writer leaves in out, for each row that both reads and
// writes; argv[1] is the folder holding Templates, and argv[2] is the corpus folder, created if
// absent.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_seeds <source folder> <corpus folder>\n");
    return 2;
  }
  const fs::path corpus = argv[2];
  fs::create_directories(corpus);
  const fs::path work = fs::temp_directory_path() / "kestavo-console-seeds";
  // Counts only the rows that read, and rises before the writer check, so it equals the row's
  // position in the fuzz target's list of reading rows and the seed's first byte picks this same
  // row.
  int rowIndex = -1;
  for (const formats::FormatDescriptor& row : formats::formatRegistry()) {
    if (!row.hasReader()) continue;
    ++rowIndex;
    if (!row.hasWriter()) continue;
    // The work folder is rebuilt for each row, so out holds only the files of this row's writer.
    fs::remove_all(work);
    fs::create_directories(work / "out");
    fs::create_directories(work / "in");
    fs::create_directories(work / "data");
    fs::create_directories(work / "app");
    // Wherever a writer looks for its template, it finds the installed ones.
    for (const char* place : {"app/Templates", "data/Templates", "Templates"}) {
      fs::copy(fs::path(argv[1]) / "Templates", work / place, fs::copy_options::recursive);
    }

    config::Configuration configuration;
    configuration.PRESS_FORMAT = std::string(row.name);
    config::PressPaths pressPaths;
    jobs::JobState jobState;
    // These facts match the option bytes written below: 4 units, 8 keys, two-sided, 2 front units.
    jobState.pressUnits = 4;
    jobState.pressKeys = 8;
    jobState.twoSided = true;
    jobState.frontUnitCount = 2;
    jobState.jobName = "seed";
    platform::ManualClock clock;
    log::ActivityLog log(clock);
    const std::string subFormat(row.readsDiskoraSubFormat);
    formats::ConversionContext context{configuration, pressPaths,  jobState,
                                       log,           clock,       work / "app",
                                       work / "data", work / "out", work / "in",
                                       subFormat};
    jobs::InkKeyJob job;
    job.name = "seed";
    const char* const colours[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int unit = 0; unit < 4; ++unit) {
      job.appendUnit(unit < 2 ? "Front" : "Back", colours[unit],
                     "0.1,0.25,0.5,0.75,1,0,0.3,0.4", 0.5, "1.4", "1.38", 1.45, true);
    }
    // A writer that fails leaves no seed; the row is reported and skipped.
    if (!row.writer(context, job)) {
      std::fprintf(stderr, "no seed for %.*s\n", static_cast<int>(row.name.size()),
                   row.name.data());
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(work / "out")) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // In the flags 0x2c, bits 0 and 1 are clear, 0x04 sets two-sided, 0x08 turns on the log and
      // the preview job, and 0x2c >> 4 = 2 gives the target a front unit count of 2, as set above.
      std::string seed = {static_cast<char>(rowIndex), 4, 8, static_cast<char>(0x2c)};
      seed += bytes;
      std::ofstream out(corpus / ("row" + std::to_string(rowIndex) + "_" +
                                  entry.path().filename().string()),
                        std::ios::binary);
      out << seed;
    }
  }
  fs::remove_all(work);
  return 0;
}
