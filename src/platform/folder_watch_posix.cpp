#include "platform/folder_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/files.h"

namespace kestavo::platform {
namespace {

// Every change to an entry, and the folder's own end. IN_Q_OVERFLOW, IN_IGNORED and
// IN_UNMOUNT come without asking.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                         IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kFolderGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

// File systems whose every change goes through this machine's kernel (the values of
// <linux/magic.h>). Network file systems (NFS, SMB, CIFS, AFS, Ceph, 9P, ...) and FUSE
// are left out on purpose: other machines or a user-space server change them unseen.
constexpr long kLocalFileSystems[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0xF2F52010,  // f2fs
    0x3153464A,  // jfs
    0x52654973,  // reiserfs
    0x2FC12FC1,  // zfs
    0xCA451A4E,  // bcachefs
    0x3434,      // nilfs2
    0x4D44,      // vfat, msdos
    0x2011BAB0,  // exfat
    0x5346544E,  // ntfs (kernel driver)
    0x7366746E,  // ntfs3
    0x482B,      // hfsplus
    0x4244,      // hfs
    0x15013346,  // udf
    0x9660,      // iso9660
    0x73717368,  // squashfs
    0xE0F5E1E2,  // erofs
    0x794C7630,  // overlay: its layers are not written behind its back
};

// Entries whose content can change through another path, so that this folder's watch
// hears nothing: symbolic links, and files that have a name in another folder too.
bool holdsIndirectEntries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return true;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_type == DT_LNK) {
      found = true;
      break;
    }
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    struct stat info;
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink > 1)) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

bool reportsEveryChange(long fileSystemType) {
  for (long local : kLocalFileSystems) {
    if (static_cast<std::uint32_t>(fileSystemType) == static_cast<std::uint32_t>(local)) {
      return true;
    }
  }
  return false;
}

std::unique_ptr<FolderWatch> FolderWatch::start(std::string_view folder) {
  const std::string resolved = resolvePath(folder);
  if (resolved.empty()) return nullptr;
  struct statfs fileSystem;
  if (::statfs(resolved.c_str(), &fileSystem) != 0 ||
      !reportsEveryChange(static_cast<long>(fileSystem.f_type))) {
    return nullptr;
  }
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  if (::inotify_add_watch(fd, resolved.c_str(), kWatchedEvents) < 0) {
    ::close(fd);
    return nullptr;
  }
  // Taken after the watch is in place: a folder replaced in between shows as the
  // watched one going away.
  struct stat info;
  if (::stat(resolved.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<FolderWatch> watch(
      new FolderWatch(std::string(folder), fd, info.st_dev, info.st_ino));
  watch->holdsIndirectEntries_ = holdsIndirectEntries(resolved);
  return watch;
}

FolderWatch::FolderWatch(std::string folder, std::intptr_t handle, std::uint64_t device,
                         std::uint64_t entry)
    : folder_(std::move(folder)), handle_(handle), device_(device), entry_(entry) {}

FolderWatch::~FolderWatch() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool FolderWatch::changed() {
  if (!following_) return true;
  const bool events = drainEvents();
  if (following_ && !stillSameFolder()) following_ = false;
  if (!following_) return true;
  if (events) holdsIndirectEntries_ = holdsIndirectEntries(resolvePath(folder_));
  return events || holdsIndirectEntries_;
}

bool FolderWatch::drainEvents() {
  alignas(inotify_event) char buffer[4096];
  bool any = false;
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return any;
      // A watch that cannot be read can no longer vouch for anything.
      following_ = false;
      return true;
    }
    if (got == 0) return any;
    any = true;
    for (const char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->mask & kFolderGone) following_ = false;
      at += sizeof(inotify_event) + event->len;
    }
  }
}

// The path may come to name another folder without any event here: a parent renamed
// and replaced, a file system mounted over it, another spelling of its name appearing.
bool FolderWatch::stillSameFolder() const {
  const std::string resolved = resolvePath(folder_);
  struct stat info;
  return !resolved.empty() && ::stat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_dev == device_ && info.st_ino == entry_;
}

}  // namespace kestavo::platform
