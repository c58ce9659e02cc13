/*
 * Takes the per-installation lock with flock on a lock file rather than on the folder. The
 * installation folder's text is hashed into a file name under the runtime folder; that file is
 * created if needed and locked exclusively without waiting, and the descriptor kept in fd_ holds
 * the lock.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace kestavo::platform {

namespace {

// Prefers XDG_RUNTIME_DIR, then TMPDIR, skipping unset or empty values, and falls back to /tmp.
std::string runtimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return runtime;
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && *tmp != '\0') return tmp;
  return "/tmp";
}

// FNV-1a: stable across runs and builds, unlike std::hash.
std::uint64_t fnv1a(std::string_view text) {
  // The 64-bit FNV offset basis and prime; each byte is xor-ed in before the multiply.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::string InstanceLock::lockFilePath(std::string_view installFolder) {
  char name[64];
  // %016llx pads to 16 hex digits, so a hash of 0xab gives /kestavo-00000000000000ab.lock; the
  // leading '/' joins it to the folder.
  std::snprintf(name, sizeof name, "/kestavo-%016llx.lock",
                static_cast<unsigned long long>(fnv1a(installFolder)));
  return runtimeFolder() + name;
}

InstanceLock::Result InstanceLock::acquire(std::string_view installFolder, InstanceLock* lock) {
  std::string path = lockFilePath(installFolder);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Result::kUnavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? Result::kHeldByAnother : Result::kUnavailable;
  }
  // With a null lock the check still reports kAcquired, but closing the descriptor releases the
  // lock at once.
  if (lock != nullptr) {
    if (lock->fd_ >= 0) close(lock->fd_);
    lock->fd_ = fd;
  } else {
    close(fd);
  }
  return Result::kAcquired;
}

}  // namespace kestavo::platform
