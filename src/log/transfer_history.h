// The recent transfers between Solvane and the press, kept across runs in a small file in
// the data folder so that the operator page can show whether the loop works: what went to
// the press, what came back, and what failed and why.
//
// The file holds at most kMaxTransferEvents events, one a line, and each field is cut to
// kMaxTransferFieldBytes, so it stays small whatever the job names hold. It is rewritten
// whole at every event (a temporary file beside it, then renamed), so a kill in the middle
// leaves the previous file as it was. A file that is cut, too large or holds garbage is
// said in the log; the lines that parse are kept, the rest dropped.
#ifndef KESTAVO_LOG_TRANSFER_HISTORY_H_
#define KESTAVO_LOG_TRANSFER_HISTORY_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace kestavo::log {

inline constexpr std::size_t kMaxTransferEvents = 50;
inline constexpr std::size_t kMaxTransferFieldBytes = 200;
inline constexpr char kTransferHistoryFileName[] = "recent-transfers.txt";

// The results an event carries. The first two are the words the status file gives Solvane.
inline constexpr char kTransferred[] = "successful transfered";
inline constexpr char kNotTransferred[] = "not transfered";
inline constexpr char kReadbackSaved[] = "readback saved";

enum class TransferDirection { kToPress, kFromPress };

// "to press" or "from press".
std::string_view directionText(TransferDirection direction);

struct TransferEvent {
  std::int64_t unixSeconds = 0;
  std::string at;  // local time, "%Y-%m-%d %H:%M:%S"
  std::string jobName;
  std::string side;  // "front", "back", "front and back"; empty when not known
  TransferDirection direction = TransferDirection::kToPress;
  std::string route;   // the press format, and the link where one carried the job
  std::string result;  // kTransferred, kNotTransferred or kReadbackSaved
  std::string reason;  // why not transfered; empty otherwise
  std::string file;    // the console file or the ink-key file, by name

  bool failed() const { return result == kNotTransferred; }
  bool operator==(const TransferEvent&) const = default;
};

// The file's text for `events`, and the events a text holds: lines that do not parse are
// counted in `dropped`.
std::string transferHistoryText(const std::deque<TransferEvent>& events);
std::deque<TransferEvent> parseTransferHistory(std::string_view text, std::size_t& dropped);

class TransferHistory {
 public:
  // Keeps its events in `path`; nothing is read before load().
  TransferHistory(std::string path, ActivityLog& log, platform::Clock& clock,
                  platform::FileSystem& files = platform::realFileSystem());

  // The events of the runs before this one. A missing file is an empty history.
  void load();

  // Stamps `event` with the time, adds it (the oldest beyond kMaxTransferEvents go) and
  // writes the file; a file that cannot be written is said in the log and the event is
  // kept in memory. Safe from any thread.
  void record(TransferEvent event);

  // Oldest first.
  std::vector<TransferEvent> events() const;

 private:
  void writeLocked();

  std::string path_;
  ActivityLog& log_;
  platform::Clock& clock_;
  platform::FileSystem& files_;
  mutable std::mutex mutex_;
  std::deque<TransferEvent> events_;
};

}  // namespace kestavo::log

#endif  // KESTAVO_LOG_TRANSFER_HISTORY_H_
