/*
 * Decides whether a listed console file is whole. settled() records its path, size and write time,
 * sleeps out what is left of the settle time since that state was first seen, and looks again. It
 * answers the file only when it is unchanged and free of writers; any change restarts the wait,
 * and forget() ends it.
 */
#include "cycle/press_file_settle.h"

#include <utility>

#include "platform/event_loop.h"
#include "platform/text.h"

namespace kestavo::cycle {

bool PressFileSettle::sameState(const platform::FileInfo& file) const {
  return known_ && platform::equalsIgnoreCase(file.path, path_) && file.size == size_ &&
         file.writeTime == writeTime_;
}

void PressFileSettle::remember(const platform::FileInfo& file) {
  // A new path, or none known, counts as a new change and lets the wait be logged again; a new
  // size or time of the same path only restarts since_.
  if (!known_ || !platform::equalsIgnoreCase(file.path, path_)) {
    told_ = false;
    changeSeenAt_ = clock_.monotonic();
  }
  known_ = true;
  path_ = file.path;
  size_ = file.size;
  writeTime_ = file.writeTime;
  since_ = clock_.monotonic();
}

void PressFileSettle::forget() {
  known_ = false;
  told_ = false;
}

std::optional<platform::FileInfo> PressFileSettle::settled(const platform::FileInfo& listed,
                                                           std::chrono::seconds settleTime) {
  auto tellWait = [&] {
    if (std::exchange(told_, true)) return;
    log_.writeLine("waiting for press file " + platform::fileNameOf(listed.path) +
                   " to settle (" + std::to_string(settleTime.count()) + " s)");
  };
  if (!sameState(listed)) remember(listed);
  const auto unchangedFor = clock_.monotonic() - since_;
  // With a 2 s settle time and the state first seen 0.5 s ago, this sleeps 1.5 s; with 0 s it
  // never sleeps.
  if (unchangedFor < settleTime) {
    tellWait();
    const platform::LoopWork work("waiting for the console to finish its file");
    clock_.sleep(
        std::chrono::duration_cast<std::chrono::milliseconds>(settleTime - unchangedFor));
  }
  std::optional<platform::FileInfo> again = files_.fileInfo(listed.path);
  if (!again || again->isDirectory) {
    forget();
    return std::nullopt;
  }
  if (again->size != size_ || again->writeTime != writeTime_) {
    again->path = listed.path;
    remember(*again);
    return std::nullopt;
  }
  if (!files_.noWriterHolds(listed.path)) {
    tellWait();
    return std::nullopt;
  }
  again->path = listed.path;
  return again;
}

}  // namespace kestavo::cycle
