/*
 * Lists a folder's plain files once and later deletes only those whose size and write time still
 * match, using a file system held by pointer that must outlive the snapshot.
 */
#include "jobs/preset_folder_snapshot.h"

#include <utility>

namespace kestavo::jobs {

bool sameFileState(const std::optional<platform::FileInfo>& before,
                   const std::optional<platform::FileInfo>& now) {
  // Both absent counts as the same state and one absent as a change, so a file deleted since the
  // listing is skipped.
  if (!before || !now) return before.has_value() == now.has_value();
  return before->size == now->size && before->writeTime == now->writeTime;
}

PresetFolderSnapshot::PresetFolderSnapshot(const std::string& folder,
                                           platform::FileSystem& files)
    : fileSystem_(&files) {
  if (folder.empty()) return;
  for (platform::FileInfo& entry : files.findFiles(folder + "/*")) {
    // Subfolders are never listed, so they are never deleted.
    if (!entry.isDirectory) files_.push_back(std::move(entry));
  }
}

PresetFolderSnapshot::PresetFolderSnapshot(const std::string& folder,
                                           const platform::ClearingRoots& roots,
                                           platform::FileSystem& files)
    : PresetFolderSnapshot(roots.allow(folder) ? folder : std::string(), files) {}

void PresetFolderSnapshot::deleteUnchanged() const {
  for (const platform::FileInfo& before : files_) {
    // Rewritten since the listing: a new file under an old name.
    if (!sameFileState(before, fileSystem_->fileInfo(before.path))) continue;
    fileSystem_->deleteFile(before.path);
  }
}

}  // namespace kestavo::jobs
