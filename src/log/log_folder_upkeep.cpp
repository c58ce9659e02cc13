/*
 * Deletes old xml and log files from the log folder, either at once through clean or through
 * cleanOnNewDay when the local date differs from that of the last clean.
 */
#include "log/log_folder_upkeep.h"

#include <utility>

namespace kestavo::log {
namespace {

std::tuple<int, int, int> today(const platform::Clock& clock) {
  const platform::CalendarTime now = clock.localTime();
  return {now.year, now.month, now.day};
}

}  // namespace

LogFolderUpkeep::LogFolderUpkeep(const ActivityLog& log, const platform::Clock& clock,
                                 std::string logFolder)
    : log_(log), clock_(clock), logFolder_(std::move(logFolder)) {}

void LogFolderUpkeep::clean() {
  lastCleanDay_ = today(clock_);
  log_.cleanLogFolder(logFolder_, "xml", kAgeLimitSeconds);
  log_.cleanLogFolder(logFolder_, "log", kAgeLimitSeconds);
}

void LogFolderUpkeep::cleanOnNewDay() {
  // lastCleanDay_ starts empty, so the first call always cleans.
  if (lastCleanDay_ == today(clock_)) return;
  clean();
}

}  // namespace kestavo::log
