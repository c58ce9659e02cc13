// The newest readback file the press console left, in the format's own place. The
// command cycle and the send share one, so that the write time a send remembers as
// already seen and the write time the cycle compares it with are taken from the same
// place, by the same rule, and are both what a fresh listing would give at that moment.
#ifndef KESTAVO_CYCLE_NEWEST_PRESS_FILE_H_
#define KESTAVO_CYCLE_NEWEST_PRESS_FILE_H_

#include <functional>
#include <optional>
#include <string>

#include "config/configuration.h"
#include "cycle/command_files.h"
#include "cycle/cycle_folders.h"
#include "cycle/newest_file_watch.h"
#include "cycle/press_file_places.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "platform/files.h"

namespace kestavo::cycle {

// Where to look, owned by the main window.
struct NewestPressFileContext {
  const config::Configuration& configuration;
  CycleFolders folders;
  PressFilePlaces places;
  // The Müller Martini place is named after the job; an empty job name is filled in.
  jobs::JobState& jobState;
  const jobs::InkKeyJob& sendJob;
  // The job name the sibling system's job database knows; may be empty.
  std::function<std::string()> jobNameQuery;
  // The console format of a "Diskora v2" image ("COL", "GRO", ...).
  std::string diskoraSubFormat;
};

class NewestPressFile {
 public:
  explicit NewestPressFile(
      NewestPressFileContext context, platform::FileSystem& files = platform::realFileSystem(),
      NewestFileWatch::WatchStarter startWatch = &platform::FolderWatch::start);

  // The plain file with the latest write time among those the format's console leaves,
  // or none.
  std::optional<platform::FileInfo> find();

 private:
  std::string muellerMartiniJobName();

  NewestPressFileContext context_;
  NewestFileWatch watch_;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_NEWEST_PRESS_FILE_H_
