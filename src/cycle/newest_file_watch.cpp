#include "cycle/newest_file_watch.h"

namespace kestavo::cycle {

std::optional<platform::FileInfo> NewestFileWatch::newest(const std::string& folder,
                                                          const std::string& namePattern) {
  if (!listingStillTrue(folder, namePattern)) look(folder, namePattern);
  return newest_;
}

bool NewestFileWatch::listingStillTrue(const std::string& folder,
                                       const std::string& namePattern) {
  if (folder != folder_) watch_.reset();
  if (!known_ || folder != folder_ || namePattern != namePattern_) return false;
  // Asked on every pass, so that the events of a pass are not left for a later one.
  return watch_ != nullptr && !watch_->changed();
}

void NewestFileWatch::look(const std::string& folder, const std::string& namePattern) {
  known_ = true;
  folder_ = folder;
  namePattern_ = namePattern;
  newest_.reset();
  if (folder.empty()) return;
  // Started before the listing, so that whatever happens while listing shows as a
  // change on the next question.
  if (watch_ == nullptr || !watch_->following()) watch_ = startWatch_(folder);
  for (platform::FileInfo& entry : files_.findFiles(folder + "\\" + namePattern)) {
    if (entry.isDirectory) continue;
    if (!newest_ || entry.writeTime > newest_->writeTime) newest_ = std::move(entry);
  }
}

}  // namespace kestavo::cycle
