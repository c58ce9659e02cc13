// The files of a folder as they were at one moment, for deleting later only what was
// there then.
#ifndef KESTAVO_JOBS_PRESET_FOLDER_SNAPSHOT_H_
#define KESTAVO_JOBS_PRESET_FOLDER_SNAPSHOT_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/folder_clearing.h"

namespace kestavo::jobs {

// Whether `now` is still the file `before` was: same size and write time.
bool sameFileState(const std::optional<platform::FileInfo>& before,
                   const std::optional<platform::FileInfo>& now);

// After a job has been sent or taken over, the preset folder is emptied; but Solvane may
// drop the next job while this one is read, and that one must survive for the next
// tick. So only the plain files listed before the read that are still unchanged are
// deleted.
class PresetFolderSnapshot {
 public:
  // Lists nothing when `folder` is empty text.
  explicit PresetFolderSnapshot(const std::string& folder,
                                platform::FileSystem& files = platform::realFileSystem());
  // Lists nothing when `roots` do not allow emptying `folder`.
  PresetFolderSnapshot(const std::string& folder, const platform::ClearingRoots& roots,
                       platform::FileSystem& files = platform::realFileSystem());
  void deleteUnchanged() const;

 private:
  platform::FileSystem* fileSystem_;
  std::vector<platform::FileInfo> files_;
};

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_PRESET_FOLDER_SNAPSHOT_H_
