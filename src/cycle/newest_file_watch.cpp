#include "cycle/newest_file_watch.h"

namespace kestavo::cycle {

std::optional<platform::FileInfo> NewestFileWatch::newest(const std::string& folder,
                                                          const std::string& namePattern) {
  if (!stillValid(folder, namePattern)) look(folder, namePattern);
  return newest_;
}

bool NewestFileWatch::stillValid(const std::string& folder, const std::string& namePattern) {
  if (!known_ || folder != folder_ || namePattern != namePattern_) return false;
  if (++passesSinceLook_ >= kPassesPerFullLook) return false;
  const auto folderInfo = files_.info(folder);
  const std::optional<platform::FileTime> folderTime =
      folderInfo ? std::optional(folderInfo->writeTime) : std::nullopt;
  if (folderTime != folderTime_) return false;
  if (!newest_) return true;
  const auto current = files_.info(newest_->path);
  return current && !current->isDirectory && current->writeTime == newest_->writeTime &&
         current->size == newest_->size;
}

void NewestFileWatch::look(const std::string& folder, const std::string& namePattern) {
  known_ = true;
  folder_ = folder;
  namePattern_ = namePattern;
  passesSinceLook_ = 0;
  // Taken before the listing, so that a change while listing shows on the next pass.
  const auto folderInfo = files_.info(folder);
  folderTime_ = folderInfo ? std::optional(folderInfo->writeTime) : std::nullopt;
  newest_.reset();
  if (folder.empty()) return;
  for (platform::FileInfo& entry : files_.list(folder + "\\" + namePattern)) {
    if (entry.isDirectory) continue;
    if (!newest_ || entry.writeTime > newest_->writeTime) newest_ = std::move(entry);
  }
}

}  // namespace kestavo::cycle
