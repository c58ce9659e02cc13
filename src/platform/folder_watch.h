// Tells whether a folder may have changed, without listing it: a press folder may hold
// thousands of console files, and a listing costs a status call per file.
//
// The watch is only offered where every change to the folder's entries passes through
// this machine's kernel and is reported to it: local file systems. A network share
// (NFS, SMB/CIFS, ...) is written by other machines without telling this one, and a
// user-space file system need not report anything; there, and where no watch can be
// had at all (limits reached, folder missing), `start` answers null and the caller
// lists the folder every time.
#ifndef KESTAVO_PLATFORM_FOLDER_WATCH_H_
#define KESTAVO_PLATFORM_FOLDER_WATCH_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kestavo::platform {

// Whether a file system of this type reports every change of its entries to this
// machine: known local file systems only; anything unknown is not trusted. The type is
// the f_type of statfs on Linux and the drive type (GetDriveTypeW) on Windows.
bool reportsEveryChange(long fileSystemType);

class FolderWatch {
 public:
  // Starts watching `folder` (a path as the file seam takes it). Null when the folder is
  // missing or not a folder, lies on a file system that may change without telling this
  // machine, or no watch can be had.
  static std::unique_ptr<FolderWatch> start(std::string_view folder);

  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Whether the folder's entries may differ from what they were when the watch started
  // or when this was last answered false. True after any reported change (a file
  // created, written, truncated, touched, renamed in or out, or removed; a lost event
  // queue), while the folder holds entries that can change by another path (symbolic
  // links, files with more than one name), and for good once the path no longer names
  // the watched folder (removed, renamed, replaced, mounted over).
  bool changed();

  // False once the path no longer names the watched folder; a new watch is needed.
  bool following() const { return following_; }

 private:
  // `handle`: the inotify descriptor on Linux, the change notification on Windows.
  // `device` and `entry` tell the watched folder from any other one.
  FolderWatch(std::string folder, std::intptr_t handle, std::uint64_t device, std::uint64_t entry);
  // Reads every queued event; answers whether there was any.
  bool drainEvents();
  bool stillSameFolder() const;

  std::string folder_;
  std::intptr_t handle_ = -1;
  std::uint64_t device_ = 0;
  std::uint64_t entry_ = 0;
  bool following_ = true;
  bool holdsIndirectEntries_ = false;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_FOLDER_WATCH_H_
