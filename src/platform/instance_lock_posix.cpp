/*
 * Holds the installation lock as an flock on the installation folder's own directory descriptor.
 * The path is resolved, opened read-only as a directory, and locked exclusively without waiting;
 * the descriptor kept in handle_ holds the lock until it is closed.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace kestavo::platform {

InstanceLock::~InstanceLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

InstanceLock::Result InstanceLock::acquire(std::string_view installFolder, InstanceLock* lock) {
  const std::string folder = resolvePath(installFolder);
  if (folder.empty()) return Result::kUnavailable;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result::kUnavailable;
  // EWOULDBLOCK means another descriptor holds the lock; any other error, like an unresolvable or
  // unopenable path, is kUnavailable.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Result::kHeldByAnother : Result::kUnavailable;
  }
  if (lock != nullptr) {
    if (lock->handle_ >= 0) ::close(static_cast<int>(lock->handle_));
    lock->handle_ = fd;
  } else {
    ::close(fd);
  }
  return Result::kAcquired;
}

}  // namespace kestavo::platform
