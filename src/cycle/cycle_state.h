// What the command cycle remembers between ticks, shared by the cycle itself, by sending
// a job and by saving data from the press.
#ifndef KESTAVO_CYCLE_CYCLE_STATE_H_
#define KESTAVO_CYCLE_CYCLE_STATE_H_

#include <chrono>
#include <optional>
#include <string>

#include "jobs/inkkey_job.h"

namespace kestavo::cycle {

struct CycleState {
  using TimePoint = std::chrono::system_clock::time_point;

  using Moment = std::chrono::steady_clock::time_point;

  // When the last job was sent, or when the console began writing the last file taken
  // over from the press; none before the first. A press file whose change is first seen
  // within SYNC_DELAY seconds of it is the console's echo of the job. Measured with the
  // monotonic clock, never against a file's write time: the wall clock may be set
  // between a send and the console's echo, and file times come from another machine's
  // clock.
  std::optional<Moment> lastSendTime;
  // Write time of the newest press readback file already taken over (or already seen as
  // the echo of a send).
  TimePoint lastReadbackFileTime{};
  // False until the first tick has remembered the newest press file's time.
  bool readbackFileTimeKnown = false;
  // Set after a send: the next change of the press file is the send's own rewrite.
  bool ignoreNextChange = false;
  // Set just before a job is sent.
  bool jobInProgress = false;
  // "scan.xml" was seen and the scan has not been handed over or requested yet.
  bool scanPending = false;
  // What an operator is shown of the last job that reached the console, or that the
  // press refused: its name and the local time of the send or the refusal ("%Y-%m-%d
  // %H:%M:%S"), both empty before the first; and why it was refused ("job has 2 units,
  // press has 4"), empty for a job that was sent.
  std::string lastJobSent;
  std::string lastJobSentAt;
  std::string lastJobRefusal;
  // The last job that reached the console as it was sent, named as lastJobSent names
  // it, and the local time it was sent; the time is empty before the first. The
  // operator page draws it beside the readback that answers it.
  jobs::InkKeyJob lastDeliveredJob;
  std::string lastDeliveredAt;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_CYCLE_STATE_H_
