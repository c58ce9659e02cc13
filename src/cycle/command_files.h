// The command files Solvane drops, the log copies made of them, and the listings a pass
// of the cycle takes of their folders.
#ifndef KESTAVO_CYCLE_COMMAND_FILES_H_
#define KESTAVO_CYCLE_COMMAND_FILES_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/files.h"

namespace kestavo::cycle {

enum class Command {
  kJob,
  kJobFront,
  kJobBack,
  kSynchronize,
  kSynchronizeFront,
  kSynchronizeBack,
  kFormatDiskora,
  kScan,
  kNewInkKeys,
};

// The file's own name, as Solvane writes it.
std::string_view commandFileName(Command command);

// The log line that starts when the command cannot be deleted ("synchronize not
// deleted:"); the error code follows it.
std::string_view notDeletedText(Command command);

// "<appData>//Log//<time>_job.xml", "<appData>\Log\<time>_synchronize.xml", ... with the
// local time formatted "%Y%m%d_%H%M%S". Empty for "scan.xml", which is moved, not copied.
std::string logCopyPath(Command command, std::string_view appDataPath,
                        const platform::CalendarTime& localTime);

// A command file that is no command to read: a pipe, device or socket where Solvane
// puts its files, or more bytes than any job document holds. Such a file is never opened
// to be copied or read; it is moved unread to its log copy's name, so that it is told
// once and the commands after it go through.
struct CommandRefusal {
  bool refused = false;  // the file is one of the above
  bool moved = false;    // and is now at the log copy's name
  std::string line;      // the log line that tells it
};

// Judges the command file at `path` before its log copy is made and, when it is refused,
// moves it to `copy`. `copyError` is the error that copying it met (0 before a copy was
// tried): a copy refused as not a regular file refuses the command.
CommandRefusal refuseUnreadableCommand(platform::FileSystem& files, const std::string& path,
                                       const std::string& copy, int copyError);

// The folders a pass looks into, each question answered from at most one listing per
// pass. A listing asks for the names of one question only, so that an entry that is no
// command is never looked at closer: Solvane's preset folder may hold tens of thousands
// of files, and describing each of them on every pass kept a core busy.
class PassListings {
 public:
  explicit PassListings(platform::FileSystem& files) : files_(files) {}

  // The plain file named `name` (ignoring case) in `folder`.
  std::optional<platform::FileInfo> find(const std::string& folder, std::string_view name);
  bool has(const std::string& folder, std::string_view name) {
    return find(folder, name).has_value();
  }
  // The plain file in `folder` matching `namePattern` with the latest write time.
  std::optional<platform::FileInfo> newest(const std::string& folder,
                                           std::string_view namePattern);

  // After a change to the folder, the next question lists it again.
  void forget(const std::string& folder);
  // Starts a new pass.
  void clear() { listings_.clear(); }

 private:
  // The plain files of `folder` whose names match `namePattern`, ignoring case.
  const std::vector<platform::FileInfo>& matches(const std::string& folder,
                                                 std::string_view namePattern);

  platform::FileSystem& files_;
  // Folder, then name pattern (lower-cased), then what matched.
  std::map<std::string, std::map<std::string, std::vector<platform::FileInfo>>> listings_;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_COMMAND_FILES_H_
