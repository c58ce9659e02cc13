// Folder watches on Windows: a change notification (FindFirstChangeNotificationW) on
// the folder's entries, offered for local drives only.
#include <windows.h>

#include <utility>

#include "platform/files.h"
#include "platform/folder_watch.h"
#include "platform/files_win32.h"
#include "platform/wide_text_win32.h"

namespace kestavo::platform {
namespace {

// Names created, removed or renamed; sizes, write times and attributes changed.
constexpr DWORD kWatchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                  FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                  FILE_NOTIFY_CHANGE_ATTRIBUTES;

struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t entry = 0;
};

std::optional<FolderIdentity> identify(const std::string& folder) {
  HANDLE handle = ::CreateFileW(detail::systemPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = ::GetFileInformationByHandle(handle, &info);
  ::CloseHandle(handle);
  if (!ok || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return FolderIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
                            info.nFileIndexLow};
}

// The drive type of the volume that holds `folder`.
UINT driveTypeOf(const std::string& folder) {
  std::wstring volume(MAX_PATH + 1, L'\0');
  if (!::GetVolumePathNameW(detail::systemPath(folder).c_str(), volume.data(),
                            static_cast<DWORD>(volume.size()))) {
    return DRIVE_UNKNOWN;
  }
  return ::GetDriveTypeW(volume.c_str());
}

// Entries whose content can change through another path, so that this folder's watch
// hears nothing: symbolic links and junctions.
bool holdsIndirectEntries(const std::string& folder) {
  for (const FileInfo& entry : findFiles(folder + "/*")) {
    if (entry.isLink) return true;
  }
  return false;
}

}  // namespace

// Fixed disks and RAM disks; removable media too, which only this machine writes.
// Network drives, CD-ROMs and anything unknown are listed every time.
bool reportsEveryChange(long fileSystemType) {
  return fileSystemType == DRIVE_FIXED || fileSystemType == DRIVE_RAMDISK ||
         fileSystemType == DRIVE_REMOVABLE;
}

std::unique_ptr<FolderWatch> FolderWatch::start(std::string_view folder) {
  const std::string resolved = resolvePath(folder);
  if (resolved.empty() || !reportsEveryChange(static_cast<long>(driveTypeOf(resolved)))) {
    return nullptr;
  }
  HANDLE notification = ::FindFirstChangeNotificationW(detail::systemPath(resolved).c_str(),
                                                       FALSE, kWatchedChanges);
  if (notification == INVALID_HANDLE_VALUE) return nullptr;
  // Taken after the watch is in place: a folder replaced in between shows as the
  // watched one going away.
  const auto identity = identify(resolved);
  if (!identity) {
    ::FindCloseChangeNotification(notification);
    return nullptr;
  }
  std::unique_ptr<FolderWatch> watch(new FolderWatch(
      std::string(folder), reinterpret_cast<std::intptr_t>(notification), identity->volume,
      identity->entry));
  watch->holdsIndirectEntries_ = holdsIndirectEntries(resolved);
  return watch;
}

FolderWatch::FolderWatch(std::string folder, std::intptr_t handle, std::uint64_t device,
                         std::uint64_t entry)
    : folder_(std::move(folder)), handle_(handle), device_(device), entry_(entry) {}

FolderWatch::~FolderWatch() {
  if (handle_ != -1) ::FindCloseChangeNotification(reinterpret_cast<HANDLE>(handle_));
}

bool FolderWatch::changed() {
  if (!following_) return true;
  const bool events = drainEvents();
  if (following_ && !stillSameFolder()) following_ = false;
  if (!following_) return true;
  if (events) holdsIndirectEntries_ = holdsIndirectEntries(resolvePath(folder_));
  return events || holdsIndirectEntries_;
}

// A signalled notification is one or more changes; it is re-armed for the next ones.
bool FolderWatch::drainEvents() {
  HANDLE notification = reinterpret_cast<HANDLE>(handle_);
  const DWORD state = ::WaitForSingleObject(notification, 0);
  if (state == WAIT_TIMEOUT) return false;
  if (state != WAIT_OBJECT_0 || !::FindNextChangeNotification(notification)) {
    // A watch that cannot be read can no longer vouch for anything.
    following_ = false;
  }
  return true;
}

bool FolderWatch::stillSameFolder() const {
  const std::string resolved = resolvePath(folder_);
  if (resolved.empty()) return false;
  const auto identity = identify(resolved);
  return identity && identity->volume == device_ && identity->entry == entry_;
}

}  // namespace kestavo::platform
