// What a console writer or reader may touch: the settings, the job facts of the main
// window, the log, the clock, the file system and the folders of this conversion. Handed over as one
// bundle of references so that no conversion reaches back into the main window.
#ifndef KESTAVO_FORMATS_CONVERSION_CONTEXT_H_
#define KESTAVO_FORMATS_CONVERSION_CONTEXT_H_

#include <string>

#include "config/configuration.h"
#include "config/press_paths.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/folder_clearing.h"

namespace kestavo::formats {

struct ConversionContext {
  const config::Configuration& configuration;
  const config::PressPaths& pressPaths;
  const jobs::JobState& jobState;
  log::ActivityLog& log;
  const platform::Clock& clock;
  // The program's working folder and its per-user data folder.
  std::string appPath;
  std::string appDataPath;
  // Where a writer puts its console file: as a rule PATH_INPUTPRESSDIR.
  std::string outputFolder;
  // Where the console's own files arrive for reading back.
  std::string inputFolder;
  // For "Diskora v2": which console format the floppy image carries ("COL", "GRO",
  // "PRE", "KRP", "REP"); empty for none.
  std::string diskoraSubFormat;
  // For readers that map the console's units onto the job: the job that was sent and the
  // preview of Solvane's current job. Null when there are none.
  const jobs::InkKeyJob* sendJob = nullptr;
  const jobs::InkKeyJob* previewJob = nullptr;
  // Every file a writer or reader reads, writes, lists or deletes goes through here, so
  // that tests can make the disk fail under it.
  platform::FileSystem* files = &platform::realFileSystem();
  // The folders this conversion may empty besides the data folder
  // (config::clearableFolders); none unless the run hands them over.
  platform::ClearingRoots clearable{};

  // The preview when it holds units: readers take colours and sides from it, and fall
  // back to what the console file itself says when Solvane has no current job.
  const jobs::InkKeyJob* colourSource() const {
    return previewJob != nullptr && previewJob->unitCount() > 0 ? previewJob : nullptr;
  }
};

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_CONVERSION_CONTEXT_H_
