// Solvane's JDF documents as the job reader takes them: a job to send, the current job
// for the preview, and the current keys. The first byte picks which of them the rest of
// the input is and a few settings that change how it is read; the second picks the
// press format. Any crash, leak or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>

#include "config/configuration.h"
#include "formats/format_registry.h"
#include "fuzz_files.h"
#include "jobs/current_job_reader.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"

using namespace kestavo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzFiles& folder = fuzz::FuzzFiles::fresh();
  fuzz::InputBytes input(data, size);
  const std::uint8_t choice = input.take();
  const std::uint8_t formatPick = input.take();

  config::Configuration configuration;
  configuration.RIDEZA_INSTALLATION = choice & 4;
  const auto formats = formats::formatRegistry();
  configuration.PRESS_FORMAT = std::string(formats[formatPick % formats.size()].name);
  configuration.PATH_PRESETDIR = folder / "preset";

  platform::ManualClock clock;
  log::ActivityLog log(clock, folder.system());
  log.setEnabled(choice & 8);
  log.setLogFile(folder / "run.log");
  jobs::JobState state;
  jobs::InkKeyJob sendJob, readbackJob, previewJob, currentKeysJob;
  jobs::SolvaneJobFiles solvaneFiles{folder / "currentjob.xml", folder / "currentkeys.xml"};
  jobs::CurrentJobReader reader(log, clock, configuration, formats::pressFormatFacts(), state,
                                {sendJob, readbackJob, previewJob, currentKeysJob},
                                solvaneFiles, [] { return std::string("job from query"); }, {},
                                folder.system());

  switch (choice & 3) {
    case 0:
      (void)reader.readJob(folder.write("job.xml", input.rest()));
      break;
    case 1:
      (void)reader.readJobPreview(folder.write("currentjob.xml", input.rest()));
      break;
    case 2:
      folder.write("currentkeys.xml", input.rest());
      reader.readCurrentKeys();
      break;
    default:
      // A job read after the preview, as a job command does it.
      folder.write("currentjob.xml", input.rest());
      (void)reader.readJobPreview(solvaneFiles.currentJob);
      (void)reader.readJob(folder.write("job.xml", input.rest()));
      break;
  }
  for (std::size_t unit = 0; unit < sendJob.unitCount(); ++unit) (void)sendJob.unit(unit);
  for (std::size_t unit = 0; unit < previewJob.unitCount(); ++unit) (void)previewJob.unit(unit);
  return 0;
}
