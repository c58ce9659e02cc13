// Folder listings on Windows: FindFirstFileExW over the whole folder, names matched by
// the seam's own wildcard rules (not the system's, which also match short 8.3 names).
#include <windows.h>

#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/files_win32.h"
#include "platform/utf16_win32.h"
#include "platform/wide_text_win32.h"

namespace kestavo::platform {
namespace {

// Joins the two 32-bit halves. For example, high 1 and low 5 give 4294967301.
std::uint64_t sizeOf(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

// A link is described by its target (a link to a folder counts as a folder) and marked;
// a link whose target is gone describes nothing.
bool describeTarget(const std::string& path, FileInfo* info) {
  // Opening without FILE_FLAG_OPEN_REPARSE_POINT gives a handle to the target.
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened at all. Sharing every mode lets entries
  // that others hold open still be described.
  HANDLE handle = ::CreateFileW(detail::systemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return detail::failWithLastError();
  BY_HANDLE_FILE_INFORMATION target;
  const bool ok = ::GetFileInformationByHandle(handle, &target);
  // The failure is recorded before CloseHandle runs, so the error reported is that of
  // GetFileInformationByHandle.
  if (!ok) detail::failWithLastError();
  ::CloseHandle(handle);
  if (!ok) return false;
  info->isDirectory = (target.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Folders always report size 0.
  info->size = info->isDirectory ? 0 : sizeOf(target.nFileSizeHigh, target.nFileSizeLow);
  info->writeTime = detail::toFileTime(target.ftLastWriteTime);
  info->creationTime = detail::toFileTime(target.ftCreationTime);
  return true;
}

// Unix-style bits built from the attributes: 0777 for folders, 0444 for read-only files and 0666
// for other files. Files never get execute bits.
unsigned permissionsOf(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 0777;
  return (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
}

std::optional<FileInfo> describe(const std::string& path, const WIN32_FIND_DATAW& data) {
  FileInfo info;
  info.name = win32::fromUtf16(data.cFileName);
  info.path = path;
  // With FILE_ATTRIBUTE_REPARSE_POINT set, dwReserved0 holds the reparse tag. Only the tags
  // accepted by isLinkReparseTag make a link; other reparse points are described as ordinary
  // entries.
  info.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                detail::isLinkReparseTag(data.dwReserved0);
  info.permissions = permissionsOf(data.dwFileAttributes);
  if (info.isLink) {
    // For a link, the name, path, isLink and permissions come from the link's own entry, and
    // everything else comes from its target.
    if (!describeTarget(path, &info)) return std::nullopt;
    return info;
  }
  info.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.size = info.isDirectory ? 0 : sizeOf(data.nFileSizeHigh, data.nFileSizeLow);
  info.writeTime = detail::toFileTime(data.ftLastWriteTime);
  info.creationTime = detail::toFileTime(data.ftCreationTime);
  return info;
}

// "C:/" with "x" gives "C:/x", and "C:/d" with "x" gives "C:/d/x".
std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// "C:", "C:/", "/", "//server/share": folders that have no entry in a parent folder.
bool isRoot(const std::string& path) {
  if (path == "/" || (path.size() == 2 && path[1] == ':') ||
      (path.size() == 3 && path[1] == ':' && path[2] == '/')) {
    return true;
  }
  if (path.starts_with("//")) {
    std::string_view rest = std::string_view(path).substr(2);
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    const std::size_t slash = rest.find('/');
    // After trailing slashes are trimmed, "//server/share" has exactly one slash left past the
    // prefix and is a root. "//server" and "//server/share/dir" are not.
    return slash != std::string_view::npos && rest.find('/', slash + 1) == std::string_view::npos;
  }
  return false;
}

// The folder's path with each name as it is stored, so that listed paths read the same
// whichever spelling asked.
std::string storedSpelling(const std::string& folder) {
  if (folder.empty()) return folder;
  const std::wstring given = detail::systemPath(folder);
  // The buffer has MAX_PATH to spare for longer spellings, such as expanded 8.3 names. A result of
  // 0 (failure), or one not smaller than the buffer (too small), keeps the given spelling.
  std::wstring stored(given.size() + MAX_PATH, L'\0');
  const DWORD length =
      ::GetLongPathNameW(given.c_str(), stored.data(), static_cast<DWORD>(stored.size()));
  if (length == 0 || length >= stored.size()) return folder;
  stored.resize(length);
  return detail::seamPath(stored);
}

}  // namespace

std::vector<FileInfo> findFiles(std::string_view pattern) {
  const std::string normalized = normalizePath(pattern);
  const std::size_t slash = normalized.rfind('/');
  std::string folder, namePattern;
  if (slash == std::string::npos) {
    namePattern = normalized;
  } else {
    // The folder keeps its trailing slash, so folder + "*" lists its contents; an empty folder
    // gives "*", which lists the current folder. Every entry is listed and then filtered by
    // wildcardMatch.
    folder = normalized.substr(0, slash + 1);
    namePattern = normalized.substr(slash + 1);
  }
  std::vector<FileInfo> found;
  if (namePattern.empty()) return found;

  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileExW(detail::systemPath(folder + "*").c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    detail::failWithLastError();
    return found;
  }
  // The slash is dropped only after the search is opened. It stays on a root, so that join yields
  // "C:/x" and not "C:x".
  if (folder.size() > 1 && folder.back() == '/' && !isRoot(folder)) folder.pop_back();
  folder = storedSpelling(folder);
  // A do-while, because FindFirstFileExW already filled the first entry. Each continue still
  // reaches FindNextFileW in the condition.
  do {
    const std::string name = win32::fromUtf16(data.cFileName);
    if (name == "." || name == "..") continue;
    if (!wildcardMatch(namePattern, name)) continue;
    // An entry removed while listing is simply not listed.
    if (auto info = describe(join(folder, name), data)) found.push_back(std::move(*info));
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  detail::sortByNameIgnoringCase(found);
  return found;
}

std::optional<FileInfo> fileInfo(std::string_view path) {
  std::string resolved = resolvePath(path);
  while (resolved.size() > 1 && resolved.back() == '/' && !isRoot(resolved)) resolved.pop_back();
  // Wildcards are refused with ERROR_INVALID_NAME, since FindFirstFileExW would treat them as a
  // pattern and describe whichever entry matched first.
  if (resolved.empty() || resolved.find_first_of("*?") != std::string::npos) {
    detail::fail(resolved.empty() ? kErrorNotFound : ERROR_INVALID_NAME);
    return std::nullopt;
  }
  // A root has no entry in a parent, so FindFirstFileExW cannot describe it. Its attributes are
  // read with a trailing separator, because "C:" alone names the drive's current directory. The
  // whole path serves as its name, and its size stays at the default.
  if (isRoot(resolved)) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    std::string withSeparator = resolved.back() == '/' ? resolved : resolved + "/";
    if (!::GetFileAttributesExW(detail::systemPath(withSeparator).c_str(), GetFileExInfoStandard,
                                &data)) {
      detail::failWithLastError();
      return std::nullopt;
    }
    FileInfo info;
    info.name = resolved;
    info.path = resolved;
    info.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.permissions = permissionsOf(data.dwFileAttributes);
    info.writeTime = detail::toFileTime(data.ftLastWriteTime);
    info.creationTime = detail::toFileTime(data.ftCreationTime);
    return info;
  }
  WIN32_FIND_DATAW data;
  // Without wildcards the search returns only the entry itself, under its stored name, so the
  // handle is closed at once.
  HANDLE find = ::FindFirstFileExW(detail::systemPath(resolved).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    detail::failWithLastError();
    return std::nullopt;
  }
  ::FindClose(find);
  return describe(resolved, data);
}

}  // namespace kestavo::platform
