// The watch on the press file that a Perretta console rewrites in place: the file the
// writer last wrote, "<press transfer folder>\<job>.<extension>", which is the newest
// file of that extension there (also after a restart, the folder being what remembers
// it). When its write time changes, the console has new values and they are saved from
// the press - unless the change is Kestavo's own write of the file (a send, or a scan
// request naming the file), which the writer's caller marks with ignoreNextChange.
//
// Runs for the formats whose readback place is that fixed file; for any other format a
// check does nothing.
#ifndef KESTAVO_CYCLE_PERRETTA_FILE_WATCH_H_
#define KESTAVO_CYCLE_PERRETTA_FILE_WATCH_H_

#include <string>

#include "config/configuration.h"
#include "cycle/cycle_collaborators.h"
#include "cycle/cycle_folders.h"
#include "cycle/cycle_state.h"
#include "cycle/newest_file_watch.h"
#include "cycle/press_file_places.h"
#include "cycle/press_file_settle.h"
#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace kestavo::cycle {

struct PerrettaFileWatchContext {
  const config::Configuration& configuration;
  CycleFolders folders;
  PressFilePlaces places;
  CycleState& state;
  log::ActivityLog& log;
  // May be null: then a change is logged and nothing is saved.
  PressSaving* saver = nullptr;
  // Times the wait for a changed file to be whole; the real clock when null.
  platform::Clock* clock = nullptr;
};

class PerrettaFileWatch {
 public:
  explicit PerrettaFileWatch(PerrettaFileWatchContext context,
                             platform::FileSystem& files = platform::realFileSystem());

  // One look at the file: once a change of its write time from the last press file time
  // taken over has settled (the console has finished the file), logs "perretta file
  // changed", remembers the new time, and then either clears ignoreNextChange or logs
  // "save from press" and saves the file.
  void check();

  // The pattern of the watched files of the configured format, or empty text when it
  // watches none.
  std::string watchedFiles() const;

 private:
  PerrettaFileWatchContext context_;
  NewestFileWatch newest_;
  PressFileSettle settle_;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_PERRETTA_FILE_WATCH_H_
