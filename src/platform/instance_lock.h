// Keeps a second copy of the same installation from running: an advisory lock on a
// file in the user's runtime folder, named from the installation folder. The lock goes
// away with the process, however it ends, so a crash never blocks the next start.
#ifndef KESTAVO_PLATFORM_INSTANCE_LOCK_H_
#define KESTAVO_PLATFORM_INSTANCE_LOCK_H_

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

  // Tries to take the lock for `installFolder`. kUnavailable means the lock file could
  // not be made at all; callers then run without the check rather than refuse to run.
  static Result acquire(std::string_view installFolder, InstanceLock* lock);

  // The lock file used for an installation folder.
  static std::string lockFilePath(std::string_view installFolder);

 private:
  int fd_ = -1;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_INSTANCE_LOCK_H_
