// The newest file of a folder, found again on every tick without listing the folder each
// time: a press folder may hold thousands of old console files, and a listing costs a
// status call per file.
//
// The folder is listed again when its own write time changes (a file was created,
// removed or renamed), when the newest file known changes or disappears, and in any case
// after a number of passes, which catches an older file rewritten in place.
#ifndef KESTAVO_CYCLE_NEWEST_FILE_WATCH_H_
#define KESTAVO_CYCLE_NEWEST_FILE_WATCH_H_

#include <optional>
#include <string>

#include "cycle/command_files.h"
#include "platform/files.h"

namespace kestavo::cycle {

class NewestFileWatch {
 public:
  static constexpr int kPassesPerFullLook = 30;

  explicit NewestFileWatch(CommandFileSystem& files) : files_(files) {}

  // The plain file in `folder` matching `namePattern` with the latest write time.
  std::optional<platform::FileInfo> newest(const std::string& folder,
                                           const std::string& namePattern);
  // The next question lists the folder.
  void forget() { known_ = false; }

 private:
  bool stillValid(const std::string& folder, const std::string& namePattern);
  void look(const std::string& folder, const std::string& namePattern);

  CommandFileSystem& files_;
  bool known_ = false;
  std::string folder_;
  std::string namePattern_;
  std::optional<platform::FileTime> folderTime_;
  std::optional<platform::FileInfo> newest_;
  int passesSinceLook_ = 0;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_NEWEST_FILE_WATCH_H_
