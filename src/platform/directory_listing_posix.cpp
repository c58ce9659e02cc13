/*
 * Lists and describes folder entries on Linux with statx. findFiles splits a normalized pattern
 * into a folder and a name pattern. It reads the folder with readdir, keeps the names that match,
 * and describes each one. fileInfo describes a single resolved path. Both go through describe,
 * which stats a link a second time to describe its target. Failures are handed to detail::fail
 * with errno.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_error.h"
#include "platform/files.h"

namespace kestavo::platform {
namespace {

// The seconds and nanoseconds are added, then truncated to FileTime's tick. For example,
// 1700000000 s and 0 ns give FileTime(1700000000 s).
FileTime toFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  return FileTime(std::chrono::duration_cast<FileTime::duration>(
      std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds)));
}

// AT_SYMLINK_NOFOLLOW describes a link itself, while flags 0 follow it. On failure, errno is
// passed to detail::fail and its result is returned, which callers treat as failure.
bool describeAt(const std::string& path, int flags, struct statx* info) {
  if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, info) == 0) {
    return true;
  }
  return detail::fail(errno);
}

// `linuxPath` is the entry's Linux path; the description gives the seam's path for it.
// A link is described by its target (a link to a folder counts as a folder) and marked.
// `isLink` says whether the entry is a link when the caller knows already.
std::optional<FileInfo> describe(const std::string& linuxPath, std::string name,
                                 std::optional<bool> isLink) {
  // Zero-initialised, so stx_mask stays 0 when no statx call has been made yet.
  struct statx info {};
  if (!isLink) {
    if (!describeAt(linuxPath, AT_SYMLINK_NOFOLLOW, &info)) return std::nullopt;
    isLink = S_ISLNK(info.stx_mode);
  }
  // A second statx, this time following links, runs for a link. It also runs when the caller
  // already gave isLink, so that nothing has been stat'ed yet. A link whose target is gone fails
  // here and yields nullopt.
  if ((*isLink || info.stx_mask == 0) && !describeAt(linuxPath, 0, &info)) return std::nullopt;
  FileInfo result;
  result.path = linuxPath.find('\\') == std::string::npos ? linuxPath
                                                            : detail::asVerbatim(linuxPath);
  result.name = std::move(name);
  result.isDirectory = S_ISDIR(info.stx_mode);
  result.isLink = *isLink;
  // Keeps the permission bits with setuid, setgid and sticky, and drops the file-type bits.
  result.permissions = info.stx_mode & 07777;
  result.size = info.stx_size;
  result.writeTime = toFileTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  // The birth time is used only when the filesystem reported it in stx_mask. Otherwise the
  // status-change time is used.
  const auto& created = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
  result.creationTime = toFileTime(created.tv_sec, created.tv_nsec);
  return result;
}

// Trailing slashes are trimmed, but a lone "/" is kept. So "/a/b/" gives "b", "x" gives "x", and
// "/" gives an empty name.
std::string lastComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

std::vector<FileInfo> findFiles(std::string_view pattern) {
  const std::string normalized = normalizePath(pattern);
  const std::size_t slash = normalized.rfind('/');
  std::string folder, namePattern;
  if (slash == std::string::npos) {
    namePattern = normalized;
  } else {
    // The folder part is resolved with its trailing slash. That slash is then dropped unless the
    // folder is the root "/".
    folder = detail::resolveLinuxPath(normalized.substr(0, slash + 1));
    namePattern = normalized.substr(slash + 1);
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  }
  std::vector<FileInfo> found;
  // A pattern ending in a separator has no name part and lists nothing.
  if (namePattern.empty()) return found;

  // A pattern without a folder lists the current directory, and its paths are bare names.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) {
    detail::fail(errno);
    return found;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (!wildcardMatch(namePattern, name)) continue;
    const std::string path = folder.empty() ? std::string(name)
                             : folder == "/" ? "/" + std::string(name)
                                             : folder + "/" + std::string(name);
    std::optional<bool> isLink;
    // Some filesystems report DT_UNKNOWN. The link test is then left to describe, which stats
    // without following.
    if (entry->d_type != DT_UNKNOWN) isLink = entry->d_type == DT_LNK;
    // An entry removed while listing is simply not listed.
    if (auto info = describe(path, std::string(name), isLink)) found.push_back(std::move(*info));
  }
  ::closedir(dir);
  // Sorting comes after closing the folder, because readdir order is unspecified.
  detail::sortByNameIgnoringCase(found);
  return found;
}

std::optional<FileInfo> fileInfo(std::string_view path) {
  // An empty resolution counts as not found and is recorded as ENOENT.
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) {
    detail::fail(ENOENT);
    return std::nullopt;
  }
  return describe(resolved, lastComponent(resolved), std::nullopt);
}

}  // namespace kestavo::platform
