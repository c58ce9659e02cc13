#include "cycle/perretta_file_watch.h"

#include <utility>

#include "formats/format_registry.h"

namespace kestavo::cycle {

PerrettaFileWatch::PerrettaFileWatch(PerrettaFileWatchContext context,
                                     platform::FileSystem& files)
    : context_(std::move(context)), files_(files) {}

std::string PerrettaFileWatch::watchedFile() const {
  const std::string& format = context_.configuration.PRESS_FORMAT;
  if (formats::formatOrNone(format).readbackPlace !=
      formats::ReadbackPlace::kTransferFolderFixedStem) {
    return {};
  }
  const std::string& folder = context_.folders.pressTransferFolder;
  // Without a configured folder the file would be looked for at the root.
  if (folder.empty() || context_.places.perrettaFileStem.empty()) return {};
  return folder + "\\" + context_.places.perrettaFileStem + "." +
         formats::formatExtension(format, {});
}

void PerrettaFileWatch::check() {
  const std::string path = watchedFile();
  if (path.empty()) return;
  const std::optional<platform::FileInfo> file = files_.fileInfo(path);
  if (!file || file->isDirectory) return;
  CycleState& state = context_.state;
  // What the folder held at start was there before this run.
  if (!state.readbackFileTimeKnown) {
    state.readbackFileTimeKnown = true;
    state.lastReadbackFileTime = file->writeTime;
    return;
  }
  if (file->writeTime == state.lastReadbackFileTime) return;
  context_.log.writeLine("perretta file changed");
  state.lastReadbackFileTime = file->writeTime;
  if (state.ignoreNextChange) {
    state.ignoreNextChange = false;
    return;
  }
  context_.log.writeLine("save from press");
  if (context_.saver != nullptr) context_.saver->saveFromPress(file->path);
}

}  // namespace kestavo::cycle
