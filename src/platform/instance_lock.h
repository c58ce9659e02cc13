// Keeps a second copy of the same installation from running. On Linux: an advisory lock
// (flock) on the installation folder itself. On Windows: a named mutex whose name is
// made from the installation folder's path, as the system spells it, ignoring case. Every start from that folder finds it, whatever its
// environment and whichever spelling or link led to the folder, and nothing has to be
// created, so a read-only installation is covered too. The lock goes away with the
// process, however it ends, so a crash never blocks the next start.
#ifndef KESTAVO_PLATFORM_INSTANCE_LOCK_H_
#define KESTAVO_PLATFORM_INSTANCE_LOCK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestavo::platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  enum class Result { kAcquired, kHeldByAnother, kUnavailable };

  // Tries to take the lock for `installFolder`. kUnavailable means the folder could not
  // be locked at all; callers then run without the check rather than refuse to run.
  static Result acquire(std::string_view installFolder, InstanceLock* lock);

 private:
  // The locked folder's descriptor on Linux, the mutex handle on Windows; -1 for none.
  std::intptr_t handle_ = -1;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_INSTANCE_LOCK_H_
