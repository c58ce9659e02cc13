/*
 * Writes time-stamped lines to the run's log file and keeps the status file listing the transfer's
 * and the link's entries. Every public method takes the recursive mutex_, and the Locked helpers
 * expect it to be held; because it is recursive, writeStatusFileLocked can call statusEntries and
 * appendLocked while holding it. All line writes go through appendLocked. It holds lines back for
 * the thread set by holdLines, switches to a new day's file, mirrors the line, appends it, and
 * only then adds it to recentLines_. The status entries are updated in memory first, and the whole
 * document is rewritten after each change.
 */
#include "log/activity_log.h"

#include <chrono>

#include "log/log_lines.h"
#include "log/status_document.h"
#include "platform/text.h"

namespace kestavo::log {
namespace {

// A tuple compares year, then month, then day, so two times on the same local day compare equal.
std::tuple<int, int, int> dayOf(const platform::CalendarTime& time) {
  return {time.year, time.month, time.day};
}

}  // namespace

ActivityLog::ActivityLog(platform::Clock& clock, platform::FileSystem& files)
    : clock_(clock), files_(files) {}

void ActivityLog::setEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

bool ActivityLog::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void ActivityLog::setLogFile(std::string logFile) {
  std::lock_guard lock(mutex_);
  logFile_ = std::move(logFile);
  // Records today, so startNewDayLocked switches only once the day differs from this file's.
  logFileDay_ = dayOf(clock_.localTime());
  recentLines_.clear();
}

void ActivityLog::setNewFileEachDay(std::function<std::string()> newFileName) {
  std::lock_guard lock(mutex_);
  newDayFileName_ = std::move(newFileName);
}

void ActivityLog::startNewDayLocked() {
  // Without a naming callback or a current file, the run keeps one file.
  if (!newDayFileName_ || logFile_.empty()) return;
  const std::tuple<int, int, int> today = dayOf(clock_.localTime());
  // Any day other than the file's starts a new file, including one reached by setting the clock
  // back.
  if (today == logFileDay_) return;
  std::string next = newDayFileName_();
  // An empty name keeps the current file and day, so the next line asks for a name again.
  if (next.empty()) return;
  logFile_ = std::move(next);
  logFileDay_ = today;
}

std::vector<std::string> ActivityLog::recentLines() const {
  std::lock_guard lock(mutex_);
  return {recentLines_.begin(), recentLines_.end()};
}

std::string ActivityLog::logFile() const {
  std::lock_guard lock(mutex_);
  return logFile_;
}

void ActivityLog::setStatusFile(std::string statusFile) {
  std::lock_guard lock(mutex_);
  statusFile_ = std::move(statusFile);
}

void ActivityLog::writeLine(std::string_view text) {
  std::lock_guard lock(mutex_);
  // A line written while disabled or without a file is dropped, neither held nor remembered.
  if (!enabled_ || logFile_.empty()) return;
  appendLocked(textLine(clock_.localTime(), text));
}

void ActivityLog::writeTraffic(const std::uint8_t* bytes, std::size_t count, int direction,
                               bool backCard) {
  std::lock_guard lock(mutex_);
  if (!enabled_ || logFile_.empty()) return;
  // Any direction other than 0 counts as sent.
  const TrafficDirection way =
      direction == 0 ? TrafficDirection::kReceived : TrafficDirection::kSent;
  appendLocked(trafficLine(clock_.localTime(), bytes, count, way, backCard));
}

void ActivityLog::writeTrafficText(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!enabled_ || logFile_.empty()) return;
  appendLocked(trafficTextLine(clock_.localTime(), text));
}

void ActivityLog::alert(std::string_view text) {
  std::lock_guard lock(mutex_);
  const bool logged = enabled_ && !logFile_.empty();
  if (logged) appendLocked(textLine(clock_.localTime(), text));
  if (alertStream_ == nullptr) return;
  // Skips the echo only when the line reached the log and the mirror is the alert stream. A thread
  // holding lines still prints it, because its held line has not reached the mirror yet.
  if (logged && alertStream_ == mirrorStream_ && holder_ != std::this_thread::get_id()) return;
  std::fprintf(alertStream_, "kestavo: %.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(alertStream_);
}

void ActivityLog::setAlertStream(std::FILE* stream) {
  std::lock_guard lock(mutex_);
  alertStream_ = stream;
}

void ActivityLog::setMirrorStream(std::FILE* stream) {
  std::lock_guard lock(mutex_);
  mirrorStream_ = stream;
}

void ActivityLog::appendLocked(const std::string& line) {
  // Only the holding thread's lines are held; other threads' lines go straight on.
  if (holder_ == std::this_thread::get_id()) {
    heldLines_.push_back(line);
    return;
  }
  // Runs before the append, so the first line of a new day is the first line of the new file.
  startNewDayLocked();
  if (mirrorStream_ != nullptr) {
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::fprintf(mirrorStream_, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(mirrorStream_);
  }
  // Opened and closed per line; a file that cannot be opened loses the line.
  if (files_.appendFile(logFile_, line)) {
    rememberLocked(line);
    return;
  }
  // Any error other than not-found drops the line.
  if (!platform::isNotFound(files_.lastError())) return;
  // The log folder was removed while running (the data folder itself is not made).
  const std::string path = platform::normalizePath(logFile_);
  const std::size_t slash = path.find_last_of('/');
  // With no slash, or a slash only at the start, there is no folder to make. "/var/log/run.log"
  // makes "/var/log", one level only.
  if (slash == std::string::npos || slash == 0) return;
  if (files_.makeDirectory(path.substr(0, slash)) && files_.appendFile(logFile_, line)) {
    rememberLocked(line);
  }
}

// Only lines the file took are remembered, so the tail shown is the file's own.
void ActivityLog::rememberLocked(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Beyond 200 lines the oldest is dropped first.
  if (recentLines_.size() == kRecentLines) recentLines_.pop_front();
  recentLines_.emplace_back(line);
}

void ActivityLog::holdLines() {
  std::lock_guard lock(mutex_);
  holder_ = std::this_thread::get_id();
  heldLines_.clear();
}

void ActivityLog::releaseHeldLines() {
  std::lock_guard lock(mutex_);
  // holder_ is reset before the replay so appendLocked writes the lines instead of holding them
  // again. The lines were formatted when written, so they keep their original time stamps.
  holder_.reset();
  for (const std::string& line : heldLines_) appendLocked(line);
  heldLines_.clear();
}

void ActivityLog::dropHeldLines() {
  std::lock_guard lock(mutex_);
  holder_.reset();
  heldLines_.clear();
}

void ActivityLog::setStatus(std::string_view transfer) {
  std::lock_guard lock(mutex_);
  // Replacing the entries also removes an Error left from an earlier setStatus.
  transferEntries_.clear();
  transferEntries_.emplace_back("Transfer", std::string(transfer));
  writeStatusFileLocked();
}

void ActivityLog::setStatus(std::string_view transfer, std::string_view error) {
  std::lock_guard lock(mutex_);
  transferEntries_.clear();
  transferEntries_.emplace_back("Transfer", std::string(transfer));
  transferEntries_.emplace_back("Error", std::string(error));
  writeStatusFileLocked();
}

void ActivityLog::setLinkStatus(std::string_view state, bool asTransfer) {
  std::lock_guard lock(mutex_);
  // The link's state is kept even without asTransfer, and statusEntries adds it as the Connection
  // entry.
  linkState_ = std::string(state);
  if (asTransfer) {
    transferEntries_.clear();
    transferEntries_.emplace_back("Transfer", linkState_);
  }
  writeStatusFileLocked();
}

std::vector<std::pair<std::string, std::string>> ActivityLog::statusEntries() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, std::string>> entries = transferEntries_;
  // Connection comes after the transfer's entries, and only once a link has reported.
  if (!linkState_.empty()) entries.emplace_back("Connection", linkState_);
  return entries;
}

void ActivityLog::writeStatusFileLocked() {
  // Without a status file, only the in-memory entries change.
  if (statusFile_.empty()) return;
  const std::string text = statusDocument(statusEntries(), clock_.utcTime());
  if (files_.writeFile(statusFile_, text)) return;
  // Taken right after the failed write, before appendLocked calls the file system again.
  const int error = files_.lastError();
  // The failure is reported only where a line could be written at all.
  if (!enabled_ || logFile_.empty()) return;
  appendLocked(textLine(clock_.localTime(),
                        platform::isRefusedLink(error) ? "refused link " + statusFile_
                                       : platform::cformat("status file not saved: %s error %d",
                                                           statusFile_.c_str(), error)));
}

void ActivityLog::cleanLogFolder(std::string_view folder, std::string_view extension,
                                 std::int64_t ageSeconds) const {
  // The folder "C:\Log" with extension "log" gives the pattern "C:\Log\*.log".
  const std::string pattern = std::string(folder) + "\\*." + std::string(extension);
  const auto now = clock_.now();
  for (const platform::FileInfo& entry : files_.findFiles(pattern)) {
    if (entry.isDirectory) continue;
    // Age in whole seconds since creation; a file exactly ageSeconds old is deleted.
    const std::int64_t age =
        std::chrono::duration_cast<std::chrono::seconds>(now - entry.creationTime).count();
    // A file still in use stays; the next start tries again.
    if (age >= ageSeconds) files_.deleteFile(entry.path);
  }
}

}  // namespace kestavo::log
