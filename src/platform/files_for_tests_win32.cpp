/*
 * Windows versions of the test helpers, built on Win32 calls with paths normalized by the seam and
 * turned into wide system paths. Links are made with the unprivileged flag first. Whether a link
 * can be made at all is learned once, by making a real one and asking fileInfo about it. Named
 * pipes are never offered, and permission bits map onto the read-only attribute only.
 */
#include <windows.h>

#include "platform/files_for_tests.h"
#include "platform/files_win32.h"
#include "platform/temp_folder_for_tests.h"
#include "platform/wide_text_win32.h"

namespace kestavo::platform {
namespace {

// SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE: developer mode needs no privilege.
constexpr DWORD kUnprivileged = 0x2;

bool makeLink(const std::wstring& target, const std::wstring& link) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  // A folder target needs the directory flag; a missing target is linked as a file.
  const DWORD folder = attributes != INVALID_FILE_ATTRIBUTES &&
                               (attributes & FILE_ATTRIBUTE_DIRECTORY)
                           ? SYMBOLIC_LINK_FLAG_DIRECTORY
                           : 0;
  if (::CreateSymbolicLinkW(link.c_str(), target.c_str(), folder | kUnprivileged)) return true;
  return ::CreateSymbolicLinkW(link.c_str(), target.c_str(), folder) != 0;
}

}  // namespace

// Tried once: a link is made and must then read as a link to the file seam.
bool linksCanBeMadeForTests() {
  // Worked out on the first call only; later calls return the kept answer.
  static const bool canMake = [] {
    TempFolderForTests folder;
    if (folder.path().empty() || !writeFile(folder / "target", "x")) return false;
    if (!makeLink(detail::systemPath(folder / "target"), detail::systemPath(folder / "link"))) {
      return false;
    }
    const auto info = fileInfo(folder / "link");
    // A link that the system made but the seam does not read as a link counts as not makeable.
    const bool isLink = info && info->isLink;
    ::DeleteFileW(detail::systemPath(folder / "link").c_str());
    return isLink;
  }();
  return canMake;
}

bool makeLinkForTests(const std::string& target, const std::string& link) {
  return makeLink(detail::systemPath(normalizePath(target)), detail::systemPath(normalizePath(link)));
}

bool namedPipesCanBeMadeForTests() { return false; }

bool makeNamedPipeForTests(const std::string&) { return false; }

bool setWriteTimeForTests(const std::string& path, FileTime time) {
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too; sharing read, write and delete keeps
  // this open from clashing with others that hold the file.
  HANDLE handle = ::CreateFileW(detail::systemPath(normalizePath(path)).c_str(),
                                FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // Counts 100-ns ticks, as FILETIME does; the constant moves the count from the system clock's
  // epoch to FILETIME's.
  const auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
                         time.time_since_epoch())
                         .count() +
                     116444736000000000LL;
  FILETIME when;
  when.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
  when.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
  // Creation time is left untouched; last access and last write both get `when`.
  const bool ok = ::SetFileTime(handle, nullptr, &when, &when) != 0;
  ::CloseHandle(handle);
  return ok;
}

bool setFileLengthForTests(const std::string& path, std::uint64_t length) {
  // Goes through File::open, so a link is refused as the seam refuses any.
  auto file = File::open(path, OpenMode::kOpenExisting);
  return file && file->setLength(length);
}

std::optional<unsigned> permissionBitsForTests(const std::string& path) {
  const auto info = fileInfo(path);
  if (!info) return std::nullopt;
  return info->permissions;
}

bool setPermissionBitsForTests(const std::string& path, unsigned mode) {
  const std::wstring wide = detail::systemPath(normalizePath(path));
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // Only the owner's write bit counts: with 0200 the read-only attribute is cleared, without it
  // the attribute is set. So 0644 gives a writable file and 0444 a read-only one.
  DWORD changed = (mode & 0200) ? (attributes & ~FILE_ATTRIBUTE_READONLY)
                                : (attributes | FILE_ATTRIBUTE_READONLY);
  // An attribute set of zero is replaced by FILE_ATTRIBUTE_NORMAL, the value that stands for no
  // attributes.
  if (changed == 0) changed = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileAttributesW(wide.c_str(), changed) != 0;
}

}  // namespace kestavo::platform
