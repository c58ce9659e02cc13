// Every console file reader of the format registry. The first byte picks the row (among
// the rows that read a console file), the next ones the press size and the job facts the
// readers look at; the rest is the console file, written under the row's extension into
// this process's folder. Any crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "formats/conversion_context.h"
#include "formats/format_registry.h"
#include "fuzz_files.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"

using namespace kestavo;

namespace {

const std::vector<const formats::FormatDescriptor*>& readingRows() {
  static const std::vector<const formats::FormatDescriptor*> rows = [] {
    std::vector<const formats::FormatDescriptor*> found;
    for (const formats::FormatDescriptor& row : formats::formatRegistry()) {
      if (row.hasReader()) found.push_back(&row);
    }
    return found;
  }();
  return rows;
}

// A small sent job and preview, so that readers that map units onto them have some.
jobs::InkKeyJob jobOfUnits(int units, bool twoSided) {
  static const char* const kColours[] = {"Cyan", "Magenta", "Yellow", "Black", "PANTONE 877"};
  jobs::InkKeyJob job;
  job.name = "fuzz job";
  for (int unit = 0; unit < units; ++unit) {
    job.appendUnit(twoSided && unit >= units / 2 ? "Back" : "Front", kColours[unit % 5],
                   "0.1 0.2 0.3", 0.0, "1.4", "", 0.0, true);
  }
  return job;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzFiles& folder = fuzz::FuzzFiles::fresh();
  fuzz::InputBytes input(data, size);
  const auto& rows = readingRows();
  if (rows.empty()) return 0;
  const formats::FormatDescriptor& row = *rows[input.take() % rows.size()];
  const int pressUnits = input.take() % 33;
  const int pressKeys = input.take();
  const std::uint8_t flags = input.take();

  config::Configuration configuration;
  configuration.PRESS_FORMAT = std::string(row.name);
  configuration.USE_WATER_FROM_CONSOLE = flags & 1;
  configuration.RYOBIO_VALUE_BY2 = flags & 2;
  config::PressPaths pressPaths;
  jobs::JobState jobState;
  jobState.pressUnits = pressUnits;
  jobState.pressKeys = pressKeys;
  jobState.twoSided = flags & 4;
  jobState.frontUnitCount = (flags >> 4) % 9;
  jobState.jobName = "fuzz job";
  platform::ManualClock clock;
  log::ActivityLog log(clock, folder.system());
  log.setEnabled(flags & 8);
  log.setLogFile(folder / "run.log");
  folder.folder("in");
  folder.folder("out");

  const std::string subFormat(row.readsDiskoraSubFormat);
  formats::ConversionContext context{configuration, pressPaths,   jobState,
                                     log,           clock,        folder / "app",
                                     folder / "data", folder / "out", folder / "in",
                                     subFormat};
  const jobs::InkKeyJob sendJob = jobOfUnits(pressUnits % 9, jobState.twoSided);
  const jobs::InkKeyJob previewJob = jobOfUnits((flags >> 4) % 9, jobState.twoSided);
  context.files = &folder.system();
  context.sendJob = &sendJob;
  if (flags & 8) context.previewJob = &previewJob;

  std::string extension = formats::formatExtension(row.name, subFormat);
  if (extension.empty()) extension = "dat";
  const std::string pressFile = folder.write("in/press." + extension, input.rest());
  jobs::InkKeyJob readbackJob;
  (void)row.reader(context, pressFile, readbackJob);
  for (std::size_t unit = 0; unit < readbackJob.unitCount(); ++unit) (void)readbackJob.unit(unit);
  return 0;
}
