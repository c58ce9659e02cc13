/*
 * POSIX versions of the test helpers. Each helper that acts ends in one system call and reports
 * whether it succeeded, and links and named pipes are always available here.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files_for_tests.h"

namespace kestavo::platform {

bool linksCanBeMadeForTests() { return true; }

bool makeLinkForTests(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool namedPipesCanBeMadeForTests() { return true; }

bool makeNamedPipeForTests(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

bool setWriteTimeForTests(const std::string& path, FileTime time) {
  const auto since = time.time_since_epoch();
  // floor, not truncation, keeps tv_nsec in 0..999999999 for times before the epoch: -1.5 s
  // becomes -2 s plus 500000000 ns.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = seconds.count();
  times[0].tv_nsec = times[1].tv_nsec =
      std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count();
  // Access and write times get the same value; flag 0 follows a link to its target.
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool setFileLengthForTests(const std::string& path, std::uint64_t length) {
  return ::truncate(path.c_str(), static_cast<off_t>(length)) == 0;
}

std::optional<unsigned> permissionBitsForTests(const std::string& path) {
  struct stat info {};
  // lstat gives the bits of a link itself, not of its target.
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_mode & 07777;
}

bool setPermissionBitsForTests(const std::string& path, unsigned mode) {
  return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

}  // namespace kestavo::platform
