// The log folder of a run of months stays bounded: the copies of the command files and
// the log files there that are three days old or older are deleted at start and again on
// every later local day, not only at the next start.
#ifndef KESTAVO_LOG_LOG_FOLDER_UPKEEP_H_
#define KESTAVO_LOG_LOG_FOLDER_UPKEEP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "log/activity_log.h"
#include "platform/clock.h"

namespace kestavo::log {

class LogFolderUpkeep {
 public:
  static constexpr std::int64_t kAgeLimitSeconds = 259200;  // three days

  // `logFolder` is "<appData>/Log"; `log` does the deleting with its clock and files.
  LogFolderUpkeep(const ActivityLog& log, const platform::Clock& clock, std::string logFolder);

  // Deletes the old "xml" and "log" files now.
  void clean();
  // clean() when the local day is not the one of the last clean: for a timer that asks
  // far more often than once a day, so that the clean-up follows the calendar.
  void cleanOnNewDay();

 private:
  const ActivityLog& log_;
  const platform::Clock& clock_;
  std::string logFolder_;
  std::optional<std::tuple<int, int, int>> lastCleanDay_;
};

}  // namespace kestavo::log

#endif  // KESTAVO_LOG_LOG_FOLDER_UPKEEP_H_
