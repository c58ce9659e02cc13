// The file seam on Windows: handles from CreateFileW, UTF-16 paths, Win32 error codes.
#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/files_win32.h"
#include "platform/utf16_win32.h"
#include "platform/wide_text_win32.h"

namespace kestavo::platform {

// 336 and 681 are ERROR_DIRECTORY_NOT_SUPPORTED and ERROR_STOPPED_ON_SYMLINK, which the
// headers at hand do not name.
const int kErrorNotFound = ERROR_FILE_NOT_FOUND;
const int kErrorNoSuchFolder = ERROR_PATH_NOT_FOUND;
const int kErrorNotAFolder = ERROR_PATH_NOT_FOUND;
const int kErrorExists = ERROR_FILE_EXISTS;
const int kErrorIsFolder = 336;
const int kErrorRefusedLink = 681;
const int kErrorDiskFull = ERROR_DISK_FULL;
const int kErrorDevice = ERROR_IO_DEVICE;
const int kErrorReadOnly = ERROR_WRITE_PROTECT;
const int kErrorAccessDenied = ERROR_ACCESS_DENIED;
const int kErrorBusy = ERROR_SHARING_VIOLATION;
const int kErrorNotEmpty = ERROR_DIR_NOT_EMPTY;
const int kErrorNotSupported = ERROR_NOT_SUPPORTED;
const int kErrorInvalid = ERROR_INVALID_PARAMETER;

bool isNotFound(int error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool isExisting(int error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

bool isRefusedLink(int error) { return error == kErrorRefusedLink; }

bool isOutOfSpace(int error) {
  constexpr int kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ||
         error == kDiskQuotaExceeded || error == ERROR_FILE_TOO_LARGE ||
         error == ERROR_IO_DEVICE || error == ERROR_CRC;
}

std::string errorText(int error) {
  if (const std::string_view own = refusalText(error); !own.empty()) return std::string(own);
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? win32::fromUtf16(std::wstring_view(buffer, length))
                                : "error " + std::to_string(error);
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

bool filePermissionsAreEnforced() { return false; }

bool namesMayHoldBackslashes() { return false; }

namespace detail {

unsigned long processId() { return ::GetCurrentProcessId(); }

bool networkPathsExist() { return true; }

bool failWithLastError() { return fail(static_cast<int>(::GetLastError())); }

bool isSharingViolation(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

FileTime toFileTime(const FILETIME& time) {
  // 100 ns ticks since 1601-01-01.
  const std::int64_t ticks = (static_cast<std::int64_t>(time.dwHighDateTime) << 32) |
                             time.dwLowDateTime;
  constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;
  return FileTime(std::chrono::duration_cast<FileTime::duration>(
      std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(ticks - kTicksTo1970)));
}

bool isLinkReparseTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

OwnerOnlySecurity::OwnerOnlySecurity() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  user_.resize(size);
  const bool haveUser =
      size > 0 && ::GetTokenInformation(token, TokenUser, user_.data(), size, &size);
  ::CloseHandle(token);
  if (!haveUser) return;
  PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
  EXPLICIT_ACCESSW access{};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_USER;
  access.Trustee.ptstrName = static_cast<LPWSTR>(sid);
  PACL acl = nullptr;
  if (::SetEntriesInAclW(1, &access, nullptr, &acl) != ERROR_SUCCESS) return;
  acl_ = acl;
  if (::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
      ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
      ::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    attributes_.nLength = sizeof(attributes_);
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    ready_ = true;
  }
}

OwnerOnlySecurity::~OwnerOnlySecurity() {
  if (acl_ != nullptr) ::LocalFree(acl_);
}

}  // namespace detail

namespace {

using detail::failWithLastError;

constexpr std::size_t kChunk = 64 * 1024;
// A file another program holds open (a console reading its job, a virus scanner) is
// asked again this many times, this far apart, before a write gives up.
constexpr int kSharingRetries = 10;
constexpr DWORD kSharingRetryPauseMs = 50;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Runs `call` again while it fails because another program holds the file. A rename
// over a file that another program reads fails as access denied; `deniedToo` retries
// that as well.
template <typename Call>
bool retryWhileShared(Call call, bool deniedToo = false) {
  for (int attempt = 0;; ++attempt) {
    if (call()) return true;
    const DWORD error = ::GetLastError();
    const bool held =
        detail::isSharingViolation(error) || (deniedToo && error == ERROR_ACCESS_DENIED);
    if (!held || attempt + 1 >= kSharingRetries) {
      return detail::fail(static_cast<int>(error));
    }
    ::Sleep(kSharingRetryPauseMs);
  }
}

std::intptr_t asInt(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }
HANDLE asHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool isDirectoryPath(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The reparse tag of an open handle, 0 for none.
DWORD reparseTagOf(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof(info))) {
    return 0;
  }
  return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? info.ReparseTag : 0;
}

// Whether the entry at `path` itself is a link (symbolic link or junction).
bool isLinkEntry(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         detail::isLinkReparseTag(data.dwReserved0);
}

struct OpenRequest {
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  bool ownerOnly = false;
};

// Opens a regular file, never through a link: the entry itself is opened
// (FILE_FLAG_OPEN_REPARSE_POINT) and refused when it is a symbolic link or a junction.
// Other reparse points (deduplicated or cloud files) are files and are opened as such.
// Folders fail with kErrorIsFolder, pipes and devices with kNotRegularFile. A file held
// by another program is asked again briefly.
HANDLE openRegular(const std::string& resolved, const OpenRequest& request) {
  if (resolved.empty()) {
    detail::fail(kErrorNotFound);
    return INVALID_HANDLE_VALUE;
  }
  const std::wstring path = detail::systemPath(resolved);
  // Creating over a link would replace or write the link itself; refuse it first.
  if (request.disposition != OPEN_EXISTING && request.disposition != CREATE_NEW &&
      isLinkEntry(path)) {
    detail::fail(kErrorRefusedLink);
    return INVALID_HANDLE_VALUE;
  }
  static detail::OwnerOnlySecurity* const ownerOnly = new detail::OwnerOnlySecurity();
  SECURITY_ATTRIBUTES* security =
      request.ownerOnly && ownerOnly->ready() ? ownerOnly->attributes() : nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (pass == 0 ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE handle = INVALID_HANDLE_VALUE;
    const bool opened = retryWhileShared([&] {
      handle = ::CreateFileW(path.c_str(), request.access, kShareAll, security,
                             request.disposition, flags, nullptr);
      return handle != INVALID_HANDLE_VALUE;
    });
    if (!opened) {
      if (lastError() == ERROR_ACCESS_DENIED && isDirectoryPath(path)) {
        detail::fail(kErrorIsFolder);
      }
      return INVALID_HANDLE_VALUE;
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      detail::fail(kNotRegularFile);
      return INVALID_HANDLE_VALUE;
    }
    const DWORD tag = reparseTagOf(handle);
    if (tag == 0) return handle;
    ::CloseHandle(handle);
    if (detail::isLinkReparseTag(tag)) {
      detail::fail(kErrorRefusedLink);
      return INVALID_HANDLE_VALUE;
    }
    // Not a link: opened again so that the system reads the file behind the point.
  }
  detail::fail(kErrorRefusedLink);
  return INVALID_HANDLE_VALUE;
}

bool writeAllTo(HANDLE handle, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, data.data(), chunk, &written, nullptr)) return failWithLastError();
    data.remove_prefix(written);
  }
  return true;
}

std::optional<std::string> readUpTo(HANDLE handle, std::size_t maxBytes) {
  std::string result;
  std::vector<char> buffer(kChunk);
  while (result.size() < maxBytes) {
    const DWORD want = static_cast<DWORD>(std::min(buffer.size(), maxBytes - result.size()));
    DWORD got = 0;
    if (!::ReadFile(handle, buffer.data(), want, &got, nullptr)) {
      failWithLastError();
      return std::nullopt;
    }
    if (got == 0) break;
    result.append(buffer.data(), got);
  }
  return result;
}

std::optional<BY_HANDLE_FILE_INFORMATION> describeHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) {
    failWithLastError();
    return std::nullopt;
  }
  return info;
}

bool sameEntry(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// `path` with its last name spelled as the entry that exists under it in any letter
// case, so that replacing a file keeps its name as it was.
std::string withStoredName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                           : std::string_view(path).substr(slash + 1);
  if (name.empty() || name.find_first_of("*?") != std::string_view::npos) return path;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileExW(detail::systemPath(path).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return path;
  ::FindClose(find);
  const std::string stored = win32::fromUtf16(data.cFileName);
  return slash == std::string::npos ? stored : path.substr(0, slash + 1) + stored;
}

}  // namespace

std::optional<File> File::open(std::string_view path, OpenMode mode) {
  OpenRequest request;
  request.access = GENERIC_READ | GENERIC_WRITE;
  switch (mode) {
    case OpenMode::kCreateAlways: request.disposition = CREATE_ALWAYS; break;
    case OpenMode::kCreateNew: request.disposition = CREATE_NEW; break;
    case OpenMode::kCreateNewOwnerOnly:
      // In the open itself: a file made with the folder's access list and narrowed
      // afterwards can be opened by another user in between.
      request.disposition = CREATE_NEW;
      request.ownerOnly = true;
      break;
    case OpenMode::kOpenExisting: request.disposition = OPEN_EXISTING; break;
    case OpenMode::kOpenAlways: request.disposition = OPEN_ALWAYS; break;
    case OpenMode::kAppend:
      // Without FILE_WRITE_DATA every write goes to the end of the file.
      request.access = FILE_GENERIC_READ | FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES;
      request.disposition = OPEN_ALWAYS;
      break;
  }
  const std::string resolved = resolvePath(path);
  HANDLE handle = openRegular(resolved, request);
  // A file we may only read can still be opened to read it.
  if (handle == INVALID_HANDLE_VALUE && mode == OpenMode::kOpenExisting &&
      (lastError() == ERROR_ACCESS_DENIED || lastError() == ERROR_WRITE_PROTECT)) {
    handle = openRegular(resolved, OpenRequest{});
  }
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  return File(asInt(handle));
}

bool File::writeAll(std::string_view data) {
  if (!isOpen()) return detail::fail(ERROR_INVALID_HANDLE);
  return writeAllTo(asHandle(handle_), data);
}

std::optional<std::string> File::read(std::size_t maxBytes) {
  if (!isOpen()) {
    detail::fail(ERROR_INVALID_HANDLE);
    return std::nullopt;
  }
  return readUpTo(asHandle(handle_), maxBytes);
}

bool File::setLength(std::uint64_t length) {
  if (!isOpen()) return detail::fail(ERROR_INVALID_HANDLE);
  if (length > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())) {
    return detail::fail(ERROR_FILE_TOO_LARGE);
  }
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  return ::SetFileInformationByHandle(asHandle(handle_), FileEndOfFileInfo, &end, sizeof(end)) ||
         failWithLastError();
}

std::optional<std::uint64_t> File::size() const {
  LARGE_INTEGER size;
  if (!isOpen() || !::GetFileSizeEx(asHandle(handle_), &size)) {
    if (isOpen()) {
      failWithLastError();
    } else {
      detail::fail(ERROR_INVALID_HANDLE);
    }
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool File::sync() {
  if (!isOpen()) return detail::fail(ERROR_INVALID_HANDLE);
  return ::FlushFileBuffers(asHandle(handle_)) || failWithLastError();
}

// Windows has no permission bits: the owner's write bit becomes the read-only attribute.
bool File::setPermissions(unsigned mode) {
  if (!isOpen()) return detail::fail(ERROR_INVALID_HANDLE);
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(asHandle(handle_), FileBasicInfo, &basic, sizeof(basic))) {
    return failWithLastError();
  }
  const DWORD before = basic.FileAttributes;
  DWORD after = (mode & 0200) ? (before & ~FILE_ATTRIBUTE_READONLY)
                              : (before | FILE_ATTRIBUTE_READONLY);
  if (after == before) return true;
  if (after == 0) after = FILE_ATTRIBUTE_NORMAL;
  FILE_BASIC_INFO change{};  // times left 0: unchanged
  change.FileAttributes = after;
  return ::SetFileInformationByHandle(asHandle(handle_), FileBasicInfo, &change, sizeof(change)) ||
         failWithLastError();
}

void File::close() {
  if (isOpen()) ::CloseHandle(asHandle(handle_));
  handle_ = -1;
}

std::optional<std::string> readFile(std::string_view path, std::size_t maxBytes,
                                    std::uint64_t sizeLimit) {
  HANDLE handle = openRegular(resolvePath(path), OpenRequest{});
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handle, &size)) {
    failWithLastError();
    ::CloseHandle(handle);
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(size.QuadPart) > sizeLimit) {
    ::CloseHandle(handle);
    detail::fail(kFileTooLarge);
    return std::nullopt;
  }
  auto content = readUpTo(handle, maxBytes);
  ::CloseHandle(handle);
  return content;
}

bool copyFile(std::string_view from, std::string_view to, bool overwrite) {
  HANDLE source = openRegular(resolvePath(from), OpenRequest{});
  if (source == INVALID_HANDLE_VALUE) return false;
  const auto sourceInfo = describeHandle(source);
  if (!sourceInfo) {
    ::CloseHandle(source);
    return false;
  }
  const std::string target = resolvePath(to);
  const std::wstring targetPath = detail::systemPath(target);
  const DWORD targetAttributes = ::GetFileAttributesW(targetPath.c_str());
  if (targetAttributes != INVALID_FILE_ATTRIBUTES) {
    bool same = false;
    HANDLE existing = ::CreateFileW(targetPath.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info;
      same = ::GetFileInformationByHandle(existing, &info) && sameEntry(*sourceInfo, info);
      ::CloseHandle(existing);
    }
    const bool isLink = isLinkEntry(targetPath);
    // Truncating the target would wipe the source when both are one file.
    if (!overwrite || same || isLink || (targetAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      ::CloseHandle(source);
      return detail::fail((targetAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kErrorIsFolder
                          : isLink                                       ? kErrorRefusedLink
                                                                         : kErrorExists);
    }
  }
  OpenRequest request;
  request.access = GENERIC_WRITE;
  request.disposition = overwrite ? CREATE_ALWAYS : CREATE_NEW;
  HANDLE destination = openRegular(target, request);
  if (destination == INVALID_HANDLE_VALUE) {
    ::CloseHandle(source);
    return false;
  }
  bool ok = true;
  std::vector<char> buffer(kChunk);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      ok = failWithLastError();
      break;
    }
    if (got == 0) break;
    if (!writeAllTo(destination, std::string_view(buffer.data(), got))) {
      ok = false;
      break;
    }
  }
  if (ok) {
    // A copy keeps the write time of its source, so "newest file" answers do not change.
    ::SetFileTime(destination, nullptr, &sourceInfo->ftLastAccessTime,
                  &sourceInfo->ftLastWriteTime);
  }
  if (!::CloseHandle(destination) && ok) ok = failWithLastError();
  ::CloseHandle(source);
  if (!ok) {
    const int error = lastError();
    ::DeleteFileW(targetPath.c_str());  // never leave half a file behind under the real name
    detail::fail(error);
  }
  return ok;
}

bool moveFile(std::string_view from, std::string_view to) {
  const std::string source = resolvePath(from);
  const std::string target = resolvePath(to);
  if (source.empty() || target.empty()) return detail::fail(kErrorNotFound);
  if (source == target) return detail::fail(kErrorExists);
  const std::wstring sourcePath = detail::systemPath(source);
  const std::wstring targetPath = detail::systemPath(target);
  if (::lstrcmpiW(sourcePath.c_str(), targetPath.c_str()) == 0) {
    // Only the letter case changes. Not every file system takes that in one rename
    // (some keep the old spelling), so the entry goes by a name of its own in between.
    const std::wstring between = sourcePath + L"." + std::to_wstring(detail::processId()) +
                                 L"-case.tmp";
    const bool away = retryWhileShared(
        [&] { return ::MoveFileExW(sourcePath.c_str(), between.c_str(), 0) != 0; });
    if (!away) return false;
    if (::MoveFileExW(between.c_str(), targetPath.c_str(), 0)) return true;
    const int error = static_cast<int>(::GetLastError());
    ::MoveFileExW(between.c_str(), sourcePath.c_str(), 0);
    return detail::fail(error);
  }
  if (::GetFileAttributesW(targetPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return detail::fail(kErrorExists);
  }
  // Across volumes the system copies, then removes the original.
  return retryWhileShared([&] {
    return ::MoveFileExW(sourcePath.c_str(), targetPath.c_str(), MOVEFILE_COPY_ALLOWED) != 0;
  });
}

bool replaceFile(std::string_view from, std::string_view to) {
  const std::string source = resolvePath(from);
  const std::string target = resolvePath(to);
  if (source.empty() || target.empty()) return detail::fail(kErrorNotFound);
  const std::wstring sourcePath = detail::systemPath(source);
  const std::wstring targetPath = detail::systemPath(withStoredName(target));
  if (isDirectoryPath(targetPath) && !isLinkEntry(targetPath)) return detail::fail(kErrorIsFolder);
  // The rename reaches the disk before the call returns, as the file's data did before.
  return retryWhileShared(
      [&] {
        return ::MoveFileExW(sourcePath.c_str(), targetPath.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      },
      /*deniedToo=*/true);
}

bool noWriterHolds(std::string_view path) {
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) return true;
  // Read sharing only: the open fails while any other handle may still write.
  HANDLE handle = ::CreateFileW(detail::systemPath(resolved).c_str(), GENERIC_READ,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return !detail::isSharingViolation(::GetLastError());
  ::CloseHandle(handle);
  return true;
}

bool deleteFile(std::string_view path) {
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) return detail::fail(kErrorNotFound);
  const std::wstring wide = detail::systemPath(resolved);
  // A link to a folder is removed as the folder entry it is.
  if (isLinkEntry(wide) && isDirectoryPath(wide)) {
    return ::RemoveDirectoryW(wide.c_str()) || failWithLastError();
  }
  return retryWhileShared([&] { return ::DeleteFileW(wide.c_str()) != 0; });
}

bool makeDirectory(std::string_view path) {
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) return detail::fail(kErrorNotFound);
  return ::CreateDirectoryW(detail::systemPath(resolved).c_str(), nullptr) || failWithLastError();
}

bool removeDirectory(std::string_view path) {
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) return detail::fail(kErrorNotFound);
  return ::RemoveDirectoryW(detail::systemPath(resolved).c_str()) || failWithLastError();
}

// An access list that grants the current user alone, inherited from nothing.
bool restrictToOwner(std::string_view path) {
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) return detail::fail(kErrorNotFound);
  std::wstring wide = detail::systemPath(resolved);
  if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return failWithLastError();
  static detail::OwnerOnlySecurity* const ownerOnly = new detail::OwnerOnlySecurity();
  if (!ownerOnly->ready()) return detail::fail(kErrorNotSupported);
  const DWORD result = ::SetNamedSecurityInfoW(
      wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      nullptr, nullptr, ownerOnly->acl(), nullptr);
  return result == ERROR_SUCCESS || detail::fail(static_cast<int>(result));
}

std::string currentDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) {
      failWithLastError();
      return {};
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(length);
  }
  // Each name as it is stored, whichever spelling made it the current folder.
  std::wstring stored(buffer.size() + MAX_PATH, L'\0');
  const DWORD length = ::GetLongPathNameW(buffer.c_str(), stored.data(),
                                          static_cast<DWORD>(stored.size()));
  if (length > 0 && length < stored.size()) {
    stored.resize(length);
    buffer = stored;
  }
  std::string result = detail::seamPath(buffer);
  // "C:/" stays as it is; any other folder has no trailing separator.
  if (result.size() > 3 && result.back() == '/') result.pop_back();
  return result;
}

bool setCurrentDirectory(std::string_view path) {
  const std::string resolved = resolvePath(path);
  if (resolved.empty()) return detail::fail(kErrorNotFound);
  return ::SetCurrentDirectoryW(detail::systemPath(resolved).c_str()) || failWithLastError();
}

}  // namespace kestavo::platform
