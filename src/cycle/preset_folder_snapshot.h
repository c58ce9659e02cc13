// The files of a folder as they were at one moment, for deleting later only what was
// there then.
#ifndef KESTAVO_CYCLE_PRESET_FOLDER_SNAPSHOT_H_
#define KESTAVO_CYCLE_PRESET_FOLDER_SNAPSHOT_H_

#include <string>
#include <vector>

#include "platform/files.h"

namespace kestavo::cycle {

// After a job has been read, the preset folder is emptied; but Solvane may drop the
// next job while this one is read, and that one must survive for the next tick. So only
// the plain files listed before the read that are still unchanged are deleted.
class PresetFolderSnapshot {
 public:
  explicit PresetFolderSnapshot(const std::string& folder);
  void deleteUnchanged() const;

 private:
  std::vector<platform::FileInfo> files_;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_PRESET_FOLDER_SNAPSHOT_H_
