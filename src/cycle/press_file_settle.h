// Whether a console file is whole before it is read back.
//
// Consoles write their files in pieces, some creating an empty file first; a file read
// half-written gives Solvane a readback that is partly zeros, and the whole file, coming
// later, would then be taken for the console's echo. So a console file is taken only once
// its size and write time have stayed the same for the settle time (measured with the
// cycle's clock from the moment that state was first seen) and no other program still
// holds it open for writing (the platform's sharing check). A file that is not whole yet
// is not marked as seen: it is looked at again on the next pass.
#ifndef KESTAVO_CYCLE_PRESS_FILE_SETTLE_H_
#define KESTAVO_CYCLE_PRESS_FILE_SETTLE_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "log/activity_log.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/files.h"

namespace kestavo::cycle {

class PressFileSettle {
 public:
  PressFileSettle(platform::FileSystem& files, platform::Clock& clock, log::ActivityLog& log)
      : files_(files), clock_(clock), log_(log) {}

  // `listed` is the file as this pass's listing shows it. Waits within this call for what
  // is left of `settleTime` since this state of the file was first seen, and looks again:
  // answers the file as it is then when it stayed unchanged and no writer holds it; none
  // when it changed, went away or is still held. The first wait for a file is logged
  // ("waiting for press file <name> to settle (2 s)").
  std::optional<platform::FileInfo> settled(const platform::FileInfo& listed,
                                            std::chrono::seconds settleTime);

  // When a change of the file last answered (or waited for) was first seen: the moment
  // the console began writing it, as near as the cycle can tell without comparing the
  // wall clock with a file time.
  std::chrono::steady_clock::time_point changeSeenAt() const { return changeSeenAt_; }

  // The file is done with (taken, or seen and passed over): a later change of it starts
  // a new wait.
  void forget();

 private:
  bool sameState(const platform::FileInfo& file) const;
  void remember(const platform::FileInfo& file);

  platform::FileSystem& files_;
  platform::Clock& clock_;
  log::ActivityLog& log_;
  bool known_ = false;
  std::string path_;
  std::uint64_t size_ = 0;
  platform::FileTime writeTime_{};
  // Since when the file has been seen in its present state.
  std::chrono::steady_clock::time_point since_{};
  std::chrono::steady_clock::time_point changeSeenAt_{};
  // The wait for this file was logged.
  bool told_ = false;
};

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_PRESS_FILE_SETTLE_H_
