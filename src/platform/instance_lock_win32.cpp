#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/instance_lock.h"
#include "platform/wide_text_win32.h"

namespace kestavo::platform {
namespace {

// The folder's final path as the system spells it (links resolved), lower-cased: every
// spelling of the one folder gives the same text. Empty when the folder cannot be opened.
std::wstring finalPathOf(const std::string& folder) {
  HANDLE handle = ::CreateFileW(detail::systemPath(folder).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                         FILE_NAME_NORMALIZED);
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool isFolder = ::GetFileInformationByHandle(handle, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  ::CloseHandle(handle);
  if (length == 0 || length >= path.size() || !isFolder) return {};
  path.resize(length);
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  ::CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
  return path;
}

// Mutex names are short and take no '\': the path goes in as a 64-bit FNV-1a hash.
std::wstring mutexNameFor(const std::wstring& path) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const wchar_t c : path) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ULL;
  }
  wchar_t hex[17];
  std::swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return L"Local\\Kestavo-installation-" + std::wstring(hex);
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

// The mutex lives while a handle to it is open: it goes away with the process however
// that ends, so a crash never blocks the next start.
InstanceLock::Result InstanceLock::acquire(std::string_view installFolder, InstanceLock* lock) {
  const std::string folder = resolvePath(installFolder);
  if (folder.empty()) return Result::kUnavailable;
  const std::wstring path = finalPathOf(folder);
  if (path.empty()) return Result::kUnavailable;
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexNameFor(path).c_str());
  if (mutex == nullptr) {
    return ::GetLastError() == ERROR_ACCESS_DENIED ? Result::kHeldByAnother : Result::kUnavailable;
  }
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    return Result::kHeldByAnother;
  }
  if (lock != nullptr) {
    if (lock->handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(lock->handle_));
    lock->handle_ = reinterpret_cast<std::intptr_t>(mutex);
  } else {
    ::CloseHandle(mutex);
  }
  return Result::kAcquired;
}

}  // namespace kestavo::platform
