// The run's activity log and the status file that Solvane shows.
//
// One log file per run (set by setLogFile), and with setNewFileEachDay one more for
// every later local day; every line is appended by opening and closing the file, so
// others may read, move or delete it between lines. Lines are
// written only while the log is enabled. The status file is rewritten whole at every
// setStatus. Each write takes the log lock itself, so callers on any thread cannot
// forget it; `logLock()` is exposed only for callers that must keep a status change
// and something else together.
#ifndef KESTAVO_LOG_ACTIVITY_LOG_H_
#define KESTAVO_LOG_ACTIVITY_LOG_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace kestavo::log {

class ActivityLog {
 public:
  explicit ActivityLog(platform::Clock& clock,
                       platform::FileSystem& files = platform::realFileSystem());

  // On when the LOG_ENABLED setting is "ON" in any letter case.
  void setEnabled(bool enabled);
  bool enabled() const;

  // The run's log file, "<appData>//Log//<start time>.log"; empty writes nothing.
  void setLogFile(std::string logFile);
  std::string logFile() const;

  // From now on the first line of a later local day than the current file was started
  // on goes to a new file, named by `newFileName` at that moment, so that in a run of
  // months no file grows for months and the log folder's clean-up can remove old days.
  // Unset (the default): one file for the whole run.
  void setNewFileEachDay(std::function<std::string()> newFileName);

  // The last lines (at most kRecentLines) that went into the log, oldest first, without
  // their line ends: the tail of the file without reading it back. setLogFile starts
  // with none; a new day's file goes on from the day before.
  static constexpr std::size_t kRecentLines = 200;
  std::vector<std::string> recentLines() const;

  // The status file, "<PATH_COMMANDSDIR>\statusKestavo.xml".
  void setStatusFile(std::string statusFile);

  // "(%Y-%m-%d %H:%M:%S.<ms>) <text>" CR LF. A log folder removed while running is made
  // again (one level) for the line.
  void writeLine(std::string_view text);
  // A problem the operator must see even where the log cannot be written: the log line,
  // and "kestavo: <text>" on the alert stream (standard error unless set).
  void alert(std::string_view text);
  void setAlertStream(std::FILE* stream);
  // Every line that reaches the log file is also written to `stream` (null: none), as it
  // stands but ending in "\n", so that a service manager's journal shows what happened.
  // An alert is then not repeated on the alert stream when it is the same stream.
  void setMirrorStream(std::FILE* stream);
  // One traffic line of a press link: direction 0 received, 1 sent; `backCard` adds "2".
  void writeTraffic(const std::uint8_t* bytes, std::size_t count, int direction, bool backCard);
  // A text line among a press link's traffic: "(%Y-%m-%d %H:%M:%S.<ms>) <text> " CR LF,
  // which keeps a blank before the line end like the traffic lines around it.
  void writeTrafficText(std::string_view text);

  // Replace the transfer's status entries with ("Transfer", transfer) and optionally
  // ("Error", error), then rewrite the status file. The link's entry stays. Solvane reads
  // it at any time: it is replaced whole, and when that fails the old one stays and the
  // log says so.
  void setStatus(std::string_view transfer);
  void setStatus(std::string_view transfer, std::string_view error);
  // The press link's state ("connected", "not connected") in an entry of its own,
  // ("Connection", state), after the transfer's; a later setStatus keeps it. With
  // `asTransfer` the state also replaces the transfer's entries, as Solvane has always
  // been shown it; without, a transfer's result and its Error stay as they are.
  void setLinkStatus(std::string_view state, bool asTransfer);
  std::vector<std::pair<std::string, std::string>> statusEntries() const;

  // Deletes the non-folder files "<folder>\*.<extension>" whose creation time is at
  // least `ageSeconds` before now.
  void cleanLogFolder(std::string_view folder, std::string_view extension,
                      std::int64_t ageSeconds) const;

  std::recursive_mutex& logLock() { return mutex_; }

  // Lines that the calling thread writes from now on are held back, until
  // releaseHeldLines writes them (with the time stamps they were written at) or
  // dropHeldLines forgets them. Lets a retry that fails again the same way stay quiet.
  // Other threads' lines and status files are not held.
  void holdLines();
  void releaseHeldLines();
  void dropHeldLines();

 private:
  void writeStatusFileLocked();
  // Appends one finished line to the log file when the log is enabled.
  void appendLocked(const std::string& line);
  // Moves to a new file when the local day is not the current file's.
  void startNewDayLocked();
  void rememberLocked(std::string_view line);

  platform::Clock& clock_;
  platform::FileSystem& files_;
  mutable std::recursive_mutex mutex_;
  bool enabled_ = false;
  std::string logFile_;
  std::function<std::string()> newDayFileName_;
  // The local day (year, month, day) the current log file was started on.
  std::tuple<int, int, int> logFileDay_{};
  std::string statusFile_;
  std::FILE* alertStream_ = stderr;
  std::FILE* mirrorStream_ = nullptr;
  // The transfer's entries ("Transfer", optionally "Error"); the link's state, empty
  // before any link reported.
  std::vector<std::pair<std::string, std::string>> transferEntries_;
  std::string linkState_;
  std::optional<std::thread::id> holder_;
  std::vector<std::string> heldLines_;
  std::deque<std::string> recentLines_;
};

}  // namespace kestavo::log

#endif  // KESTAVO_LOG_ACTIVITY_LOG_H_
