// Which job commands the cycle takes, and when.
//
// A job is taken only once it is stable: its size and write time unchanged over the
// settle time, measured with the cycle's clock. Solvane may write a job in several
// pieces; a job taken half-written would be read half and lost.
//
// The intake also remembers, by path, size and write time, what became of each job it
// handed over, so that
//  - a job that could not be read is looked at again only once it has stayed unchanged
//    for the settle time since, and is then judged as it is;
//  - a job that was not delivered is tried again once its retry pause is over
//    (DeliveryRetry); until then it is passed over, so the commands behind it are
//    handled;
//  - a job whose work is done but that could not be removed is not sent again while it
//    stays unchanged.
// A job that changes is a new job, whatever became of the old one.
#ifndef KESTAVO_CYCLE_JOB_INTAKE_H_
#define KESTAVO_CYCLE_JOB_INTAKE_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "cycle/command_files.h"
#include "cycle/cycle_collaborators.h"
#include "cycle/delivery_retry.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace kestavo::cycle {

class JobIntake {
 public:
  JobIntake(platform::FileSystem& files, platform::Clock& clock) : files_(files), clock_(clock) {}

  struct Decision {
    bool take = false;
    // Nothing has been tried with this job yet (its log copy is still to be made).
    bool firstAttempt = true;
    JobAttempt attempt;
  };

  // `listed` is the job file as this pass's listing shows it. A job seen new or changed
  // is waited for, up to `settleTime`, within this call, and looked at again.
  Decision consider(const platform::FileInfo& listed, std::chrono::milliseconds settleTime);

  // What became of the job last taken at `path`.
  void finished(const std::string& path, JobOutcome outcome);
  // The job last taken at `path` is done with but could not be removed.
  void undeletable(const std::string& path);
  // The link to the press answers again: jobs that were not delivered are due at once.
  void retryNow();

 private:
  enum class Fate { kNone, kUnreadable, kNotDelivered, kUndeletable };
  struct Record {
    std::uint64_t size = 0;
    platform::FileTime writeTime;
    // Monotonic time since when the file has been seen in this state, or since it last
    // failed to be read.
    std::chrono::steady_clock::time_point since;
    Fate fate = Fate::kNone;
    // When a job that was not delivered may be tried again.
    DeliveryRetry retry;
  };

  static std::string key(const std::string& path);
  Record fresh(const platform::FileInfo& file) const;

  platform::FileSystem& files_;
  platform::Clock& clock_;
  std::unordered_map<std::string, Record> records_;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_JOB_INTAKE_H_
