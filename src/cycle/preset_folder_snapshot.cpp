/*
 * Lists a folder's plain files once, and later deletes only those whose size and write time are
 * still as listed; files added or rewritten in between stay.
 */
#include "cycle/preset_folder_snapshot.h"

#include <optional>
#include <utility>

namespace kestavo::cycle {

PresetFolderSnapshot::PresetFolderSnapshot(const std::string& folder) {
  // An empty folder name lists nothing, so nothing is deleted later.
  if (folder.empty()) return;
  for (platform::FileInfo& entry : platform::findFiles(folder + "/*")) {
    if (!entry.isDirectory) files_.push_back(std::move(entry));
  }
}

void PresetFolderSnapshot::deleteUnchanged() const {
  for (const platform::FileInfo& before : files_) {
    const std::optional<platform::FileInfo> now = platform::fileInfo(before.path);
    // Rewritten since the listing: a new file under an old name.
    if (!now || now->writeTime != before.writeTime || now->size != before.size) continue;
    platform::deleteFile(before.path);
  }
}

}  // namespace kestavo::cycle
