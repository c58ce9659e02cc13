/*
 * Saves the console's values when the newest file of the configured format's extension in the
 * press transfer folder gets a new write time. check() takes the pattern from watchedFiles(), the
 * newest match from NewestFileWatch, and waits through PressFileSettle until the file is whole.
 * CycleState keeps the last taken write time and ignoreNextChange between checks, so a newly built
 * watch carries on where the previous one stopped.
 */
#include "cycle/perretta_file_watch.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "formats/format_registry.h"

namespace kestavo::cycle {

// settle_ reads context_.clock and context_.log, so it relies on context_ being declared, and so
// built, before it.
PerrettaFileWatch::PerrettaFileWatch(PerrettaFileWatchContext context,
                                     platform::FileSystem& files)
    : context_(std::move(context)),
      newest_(files),
      settle_(files,
              context_.clock != nullptr ? *context_.clock : platform::RealClock::instance(),
              context_.log) {}

std::string PerrettaFileWatch::watchedFiles() const {
  const std::string& format = context_.configuration.PRESS_FORMAT;
  if (formats::formatOrNone(format).readbackPlace !=
      formats::ReadbackPlace::kTransferFolderRewritten) {
    return {};
  }
  const std::string& folder = context_.folders.pressTransferFolder;
  // Without a configured folder the file would be looked for at the root.
  if (folder.empty()) return {};
  return "*." + formats::formatExtension(format, {});
}

void PerrettaFileWatch::check() {
  const std::string pattern = watchedFiles();
  if (pattern.empty()) return;
  const std::optional<platform::FileInfo> file =
      newest_.newest(context_.folders.pressTransferFolder, pattern);
  if (!file) return;
  CycleState& state = context_.state;
  // What the folder held at start was there before this run.
  if (!state.readbackFileTimeKnown) {
    state.readbackFileTimeKnown = true;
    state.lastReadbackFileTime = file->writeTime;
    return;
  }
  // Unchanged again: dropping the settle state makes the next change start a fresh, freshly logged
  // wait.
  if (file->writeTime == state.lastReadbackFileTime) {
    settle_.forget();
    return;
  }
  const std::optional<platform::FileInfo> whole = settle_.settled(
      *file, std::chrono::seconds(std::max(context_.configuration.READBACK_SETTLE_SECONDS, 0)));
  if (!whole) return;
  settle_.forget();
  context_.log.writeLine("perretta file changed");
  state.lastReadbackFileTime = whole->writeTime;
  // The new time is already stored, so the watch's own write is passed over once and is not seen
  // again.
  if (state.ignoreNextChange) {
    state.ignoreNextChange = false;
    return;
  }
  context_.log.writeLine("save from press");
  if (context_.saver != nullptr) context_.saver->saveFromPress(whole->path);
}

}  // namespace kestavo::cycle
