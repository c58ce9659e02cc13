// What a send, a save from press and a preset write hand their conversion: the one
// place that knows how the run's folders become a conversion's folders.
#ifndef KESTAVO_CYCLE_CONVERSION_PARTS_H_
#define KESTAVO_CYCLE_CONVERSION_PARTS_H_

#include <string>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "cycle/cycle_folders.h"
#include "formats/conversion_context.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folder_clearing.h"

namespace kestavo::cycle {

struct ConversionParts {
  const config::Configuration& configuration;
  const config::PressPaths& pressPaths;
  const jobs::JobState& jobState;
  log::ActivityLog& log;
  const platform::Clock& clock;
  const CycleFolders& folders;
  // The console format of a floppy-emulator image ("COL", "GRO", ...); empty for none.
  std::string diskoraSubFormat{};
  const jobs::InkKeyJob* sendJob = nullptr;
  const jobs::InkKeyJob* previewJob = nullptr;
  platform::FileSystem* files = &platform::realFileSystem();
  // The folders the conversion may empty besides the data folder.
  platform::ClearingRoots clearable{};
};

// The context of a conversion that writes into `outputFolder` and reads the console's
// files from the press readback folder.
formats::ConversionContext conversionContext(const ConversionParts& parts,
                                             std::string outputFolder);

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_CONVERSION_PARTS_H_
