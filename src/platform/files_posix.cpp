#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/file_error.h"
#include "platform/file_system.h"

namespace kestavo::platform {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

void closeQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// Never through a link: a link where a file is expected fails with ELOOP.
int openLinux(const std::string& resolved, int flags, mode_t mode = 0666) {
  if (resolved.empty()) {
    detail::fail(ENOENT);
    return -1;
  }
  int fd;
  do {
    fd = ::open(resolved.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) detail::fail(errno);
  return fd;
}

// Opens an existing or new file without waiting on it: a named pipe would block the
// open until a writer came, a device until it answered. What is opened is judged on its
// descriptor (no stat before the open, which another program could race): folders
// fail with EISDIR, anything else that is not a regular file with kNotRegularFile. The
// descriptor blocks again once it is known to be a file.
int openRegular(const std::string& resolved, int flags, mode_t mode = 0666,
                struct stat* info = nullptr) {
  const int fd = openLinux(resolved, flags | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  struct stat own;
  struct stat& status = info != nullptr ? *info : own;
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    closeQuietly(fd);
    detail::fail(error);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    closeQuietly(fd);
    detail::fail(S_ISDIR(status.st_mode) ? EISDIR : kNotRegularFile);
    return -1;
  }
  const int fdFlags = ::fcntl(fd, F_GETFL);
  if (fdFlags >= 0) ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK);
  return fd;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return detail::fail(errno);
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::optional<std::string> readUpTo(int fd, std::size_t maxBytes) {
  std::string result;
  std::vector<char> buffer(kChunk);
  while (result.size() < maxBytes) {
    const std::size_t want = std::min(buffer.size(), maxBytes - result.size());
    const ssize_t got = ::read(fd, buffer.data(), want);
    if (got < 0) {
      if (errno == EINTR) continue;
      detail::fail(errno);
      return std::nullopt;
    }
    if (got == 0) break;
    result.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return result;
}

bool sameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder resolved and the last name exactly as spelled: the target of a rename
// that only changes the letter case of a name.
std::string resolveFolderOnly(std::string_view path) {
  const std::string normalized = normalizePath(path);
  const std::size_t slash = normalized.rfind('/');
  if (slash == std::string::npos) return normalized;
  std::string folder = detail::resolveLinuxPath(normalized.substr(0, slash + 1));
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder + normalized.substr(slash + 1);
}

}  // namespace



const int kErrorNotFound = ENOENT;
const int kErrorNoSuchFolder = ENOENT;
const int kErrorNotAFolder = ENOTDIR;
const int kErrorExists = EEXIST;
const int kErrorIsFolder = EISDIR;
const int kErrorRefusedLink = ELOOP;
const int kErrorDiskFull = ENOSPC;
const int kErrorDevice = EIO;
const int kErrorReadOnly = EROFS;
const int kErrorAccessDenied = EACCES;
const int kErrorBusy = EBUSY;
const int kErrorNotEmpty = ENOTEMPTY;
const int kErrorNotSupported = ENOTSUP;
const int kErrorInvalid = EINVAL;

bool isNotFound(int error) { return error == ENOENT; }
bool isExisting(int error) { return error == EEXIST; }
bool isRefusedLink(int error) { return error == ELOOP; }
bool isOutOfSpace(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
}

std::string errorText(int error) {
  if (const std::string_view own = refusalText(error); !own.empty()) return std::string(own);
  return std::strerror(error);
}

bool filePermissionsAreEnforced() { return true; }

bool namesMayHoldBackslashes() { return true; }

namespace detail {

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

bool networkPathsExist() { return false; }

}  // namespace detail

std::optional<File> File::open(std::string_view path, OpenMode mode) {
  int flags = O_RDWR;
  mode_t permissions = 0666;
  switch (mode) {
    case OpenMode::kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case OpenMode::kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case OpenMode::kCreateNewOwnerOnly:
      // In the open itself: a file made with the usual mode and narrowed afterwards can
      // be opened by another user in between, and stays open to them after the narrowing.
      flags |= O_CREAT | O_EXCL;
      permissions = S_IRUSR | S_IWUSR;
      break;
    case OpenMode::kOpenExisting: break;
    case OpenMode::kOpenAlways: flags |= O_CREAT; break;
    case OpenMode::kAppend: flags |= O_CREAT | O_APPEND; break;
  }
  const std::string resolved = resolvePath(path);
  int fd = openRegular(resolved, flags, permissions);
  // A file we may only read can still be opened to read it.
  if (fd < 0 && mode == OpenMode::kOpenExisting && (lastError() == EACCES || lastError() == EROFS)) {
    fd = openRegular(resolved, O_RDONLY);
  }
  if (fd < 0) return std::nullopt;
  return File(fd);
}


bool File::writeAll(std::string_view data) {
  if (handle_ < 0) return detail::fail(EBADF);
  return platform::writeAll(static_cast<int>(handle_), data);
}

std::optional<std::string> File::read(std::size_t maxBytes) {
  if (handle_ < 0) {
    detail::fail(EBADF);
    return std::nullopt;
  }
  return readUpTo(static_cast<int>(handle_), maxBytes);
}

bool File::setLength(std::uint64_t length) {
  if (handle_ < 0) return detail::fail(EBADF);
  if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return detail::fail(EFBIG);
  }
  int result;
  do {
    result = ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(length));
  } while (result < 0 && errno == EINTR);
  return result == 0 || detail::fail(errno);
}

std::optional<std::uint64_t> File::size() const {
  struct stat info;
  if (handle_ < 0 || ::fstat(static_cast<int>(handle_), &info) != 0) {
    detail::fail(handle_ < 0 ? EBADF : errno);
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

bool File::sync() {
  if (handle_ < 0) return detail::fail(EBADF);
  int result;
  do {
    result = ::fsync(static_cast<int>(handle_));
  } while (result < 0 && errno == EINTR);
  return result == 0 || detail::fail(errno);
}

bool File::setPermissions(unsigned mode) {
  if (handle_ < 0) return detail::fail(EBADF);
  return ::fchmod(static_cast<int>(handle_), static_cast<mode_t>(mode)) == 0 || detail::fail(errno);
}

void File::close() {
  closeQuietly(static_cast<int>(handle_));
  handle_ = -1;
}

std::optional<std::string> readFile(std::string_view path, std::size_t maxBytes,
                                    std::uint64_t sizeLimit) {
  struct stat info;
  const int fd = openRegular(resolvePath(path), O_RDONLY, 0, &info);
  if (fd < 0) return std::nullopt;
  if (static_cast<std::uint64_t>(info.st_size) > sizeLimit) {
    closeQuietly(fd);
    detail::fail(kFileTooLarge);
    return std::nullopt;
  }
  auto content = readUpTo(fd, maxBytes);
  closeQuietly(fd);
  return content;
}


bool copyFile(std::string_view from, std::string_view to, bool overwrite) {
  struct stat sourceInfo;
  const int source = openRegular(resolvePath(from), O_RDONLY, 0, &sourceInfo);
  if (source < 0) return false;
  const std::string target = resolvePath(to);
  struct stat targetInfo;
  if (::lstat(target.c_str(), &targetInfo) == 0) {
    // Truncating the target would wipe the source when both are one file.
    if (!overwrite || sameEntry(sourceInfo, targetInfo) || !S_ISREG(targetInfo.st_mode)) {
      closeQuietly(source);
      return detail::fail(S_ISDIR(targetInfo.st_mode)   ? EISDIR
                          : S_ISLNK(targetInfo.st_mode) ? ELOOP
                          : !S_ISREG(targetInfo.st_mode) ? kNotRegularFile
                                                        : EEXIST);
    }
  }
  const int flags = O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_EXCL);
  const int destination = openRegular(target, flags, sourceInfo.st_mode & 0777);
  if (destination < 0) {
    closeQuietly(source);
    return false;
  }
  bool ok = true;
  std::vector<char> buffer(kChunk);
  for (;;) {
    const ssize_t got = ::read(source, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = detail::fail(errno);
      break;
    }
    if (got == 0) break;
    if (!writeAll(destination, std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      ok = false;
      break;
    }
  }
  if (ok) {
    // A copy keeps the write time of its source, so "newest file" answers do not change.
    const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
    ::futimens(destination, times);
  }
  if (::close(destination) != 0 && ok) ok = detail::fail(errno);
  closeQuietly(source);
  if (!ok) {
    const int error = lastError();
    ::unlink(target.c_str());  // never leave half a file behind under the real name
    detail::fail(error);
  }
  return ok;
}

bool moveFile(std::string_view from, std::string_view to) {
  const std::string source = resolvePath(from);
  std::string target = resolvePath(to);
  struct stat sourceInfo;
  if (source.empty() || ::lstat(source.c_str(), &sourceInfo) != 0) {
    return detail::fail(source.empty() ? ENOENT : errno);
  }
  if (target.empty()) return detail::fail(ENOENT);
  if (target == source) {
    // The target resolved to the source itself: only the letter case changes.
    target = resolveFolderOnly(to);
    if (target == source) return detail::fail(EEXIST);
    return ::rename(source.c_str(), target.c_str()) == 0 || detail::fail(errno);
  }
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  const int renameError = errno;
  if (renameError == EXDEV) {
    // Another file system: copy, then remove the original.
    if (S_ISDIR(sourceInfo.st_mode)) return detail::fail(EXDEV);
    if (!copyFile(detail::asVerbatim(source), detail::asVerbatim(target), false)) return false;
    if (::unlink(source.c_str()) != 0) return detail::fail(errno);
    return true;
  }
  if (renameError != EINVAL && renameError != ENOSYS) return detail::fail(renameError);
  // No RENAME_NOREPLACE on this file system: a hard link also refuses an existing name.
  if (::link(source.c_str(), target.c_str()) == 0) {
    ::unlink(source.c_str());
    return true;
  }
  if (errno == EEXIST) return detail::fail(EEXIST);
  struct stat targetInfo;
  if (::lstat(target.c_str(), &targetInfo) == 0) return detail::fail(EEXIST);
  return ::rename(source.c_str(), target.c_str()) == 0 || detail::fail(errno);
}

bool replaceFile(std::string_view from, std::string_view to) {
  const std::string source = resolvePath(from);
  const std::string target = resolvePath(to);
  if (source.empty() || target.empty()) return detail::fail(ENOENT);
  if (::rename(source.c_str(), target.c_str()) != 0) return detail::fail(errno);
  // The new name is only as durable as the folder entry that holds it.
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0                ? std::string("/")
                                                         : target.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    closeQuietly(fd);
  }
  return true;
}

// Opening never conflicts here: a writer's progress shows in the size and write time.
bool noWriterHolds(std::string_view /*path*/) { return true; }

bool deleteFile(std::string_view path) {
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) return detail::fail(ENOENT);
  return ::unlink(resolved.c_str()) == 0 || detail::fail(errno);
}

bool makeDirectory(std::string_view path) {
  std::string resolved = resolvePath(path);
  if (resolved.empty()) return detail::fail(ENOENT);
  return ::mkdir(resolved.c_str(), 0777) == 0 || detail::fail(errno);
}

bool removeDirectory(std::string_view path) {
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) return detail::fail(ENOENT);
  return ::rmdir(resolved.c_str()) == 0 || detail::fail(errno);
}

bool restrictToOwner(std::string_view path) {
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) return detail::fail(ENOENT);
  return ::chmod(resolved.c_str(), S_IRUSR | S_IWUSR) == 0 || detail::fail(errno);
}

std::string currentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
    if (errno != ERANGE) {
      detail::fail(errno);
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool setCurrentDirectory(std::string_view path) {
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) return detail::fail(ENOENT);
  return ::chdir(resolved.c_str()) == 0 || detail::fail(errno);
}

}  // namespace kestavo::platform
