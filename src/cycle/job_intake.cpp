/*
 * Keeps one record per job file path and decides on each listing pass whether the cycle takes a
 * job. consider() replaces a record whenever its size or write time has changed. It then gates the
 * job by the fate recorded for it, or, for a job with no fate, waits out the rest of the settle
 * time and checks the file again. finished() and undeletable() set the fate that later consider()
 * calls read. retryNow() makes every undelivered job due at once.
 */
#include "cycle/job_intake.h"

#include <optional>

#include "platform/text.h"

namespace kestavo::cycle {
namespace {

bool sameState(std::uint64_t size, platform::FileTime writeTime,
               const platform::FileInfo& file) {
  return size == file.size && writeTime == file.writeTime;
}

}  // namespace

// Paths that differ only in letter case after normalizing share one record.
std::string JobIntake::key(const std::string& path) {
  return platform::toLower(platform::normalizePath(path));
}

JobIntake::Record JobIntake::fresh(const platform::FileInfo& file) const {
  return Record{file.size, file.writeTime, clock_.monotonic(), Fate::kNone, DeliveryRetry(clock_)};
}

JobIntake::Decision JobIntake::consider(const platform::FileInfo& listed,
                                        std::chrono::milliseconds settleTime) {
  const std::string path = key(listed.path);
  auto found = records_.find(path);
  // A changed size or write time replaces the record and drops its fate, so a changed file counts
  // as a new job.
  if (found == records_.end() || !sameState(found->second.size, found->second.writeTime, listed)) {
    found = records_.insert_or_assign(path, fresh(listed)).first;
  }
  Record& record = found->second;
  // since is when the record was made or, for an unreadable job, when it last failed, so this is
  // how long that state has held.
  const auto unchangedFor = clock_.monotonic() - record.since;

  switch (record.fate) {
    case Fate::kUndeletable:
      return {};
    case Fate::kUnreadable:
      if (unchangedFor < settleTime) return {};
      return {true, false, JobAttempt{true, false}};
    case Fate::kNotDelivered:
      // Passed over until the retry pause is over; then it is sent as a repeat, which moves no
      // send time.
      if (!record.retry.due()) return {};
      return {true, false, JobAttempt{false, true}};
    case Fate::kNone:
      break;
  }
  if (unchangedFor < settleTime) {
    // Only the remainder is slept: with a 2000 ms settle time and 500 ms already unchanged, this
    // sleeps 1500 ms.
    clock_.sleep(std::chrono::duration_cast<std::chrono::milliseconds>(settleTime - unchangedFor));
    const std::optional<platform::FileInfo> again = files_.fileInfo(listed.path);
    if (!again) {
      // The file vanished during the wait, so its record is dropped.
      records_.erase(found);
      return {};
    }
    // Changed during the wait: the settle clock restarts from now, and a later pass decides.
    if (!sameState(record.size, record.writeTime, *again)) {
      record = fresh(*again);
      return {};
    }
  }
  return {true, true, JobAttempt{}};
}

void JobIntake::finished(const std::string& path, JobOutcome outcome) {
  const auto found = records_.find(key(path));
  // An outcome for a path with no record, such as one already erased, is ignored.
  if (found == records_.end()) return;
  switch (outcome) {
    case JobOutcome::kDone:
      records_.erase(found);
      return;
    case JobOutcome::kNotDelivered:
      found->second.fate = Fate::kNotDelivered;
      found->second.retry.failed();
      return;
    case JobOutcome::kUnreadable:
      found->second.fate = Fate::kUnreadable;
      // The settle time for an unreadable job counts from this failure, not from when the file was
      // first seen.
      found->second.since = clock_.monotonic();
      return;
  }
}

void JobIntake::retryNow() {
  for (auto& [path, record] : records_) {
    if (record.fate == Fate::kNotDelivered) record.retry.dueNow();
  }
}

void JobIntake::undeletable(const std::string& path) {
  const auto found = records_.find(key(path));
  if (found != records_.end()) found->second.fate = Fate::kUndeletable;
}

}  // namespace kestavo::cycle
