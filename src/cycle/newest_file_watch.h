// The newest file of a folder, as a fresh listing would give it, on every tick: a press
// folder may hold thousands of old console files, and a listing costs a status call per
// file.
//
// The last listing is reused only while a watch on the folder, started before that
// listing was taken, has seen nothing happen in it since. Any change of an entry (a file
// created, written, touched, renamed or removed, an older file rewritten in place), the
// folder path naming another folder, or a folder the watch cannot vouch for (a network
// share, a folder with links to files elsewhere) lists the folder again. Where no watch
// can be had the folder is listed on every question.
#ifndef KESTAVO_CYCLE_NEWEST_FILE_WATCH_H_
#define KESTAVO_CYCLE_NEWEST_FILE_WATCH_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cycle/command_files.h"
#include "platform/files.h"
#include "platform/folder_watch.h"

namespace kestavo::cycle {

class NewestFileWatch {
 public:
  using WatchStarter = std::function<std::unique_ptr<platform::FolderWatch>(std::string_view)>;

  explicit NewestFileWatch(platform::FileSystem& files,
                           WatchStarter startWatch = &platform::FolderWatch::start)
      : files_(files), startWatch_(std::move(startWatch)) {}

  // The plain file in `folder` matching `namePattern` with the latest write time.
  std::optional<platform::FileInfo> newest(const std::string& folder,
                                           const std::string& namePattern);

 private:
  bool listingStillTrue(const std::string& folder, const std::string& namePattern);
  void look(const std::string& folder, const std::string& namePattern);

  platform::FileSystem& files_;
  WatchStarter startWatch_;
  std::unique_ptr<platform::FolderWatch> watch_;
  bool known_ = false;
  std::string folder_;
  std::string namePattern_;
  std::optional<platform::FileInfo> newest_;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_NEWEST_FILE_WATCH_H_
