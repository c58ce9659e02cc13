// Loading our outside components on Windows: LoadLibraryExW on the file named, never a
// search of the system's library path, and GetProcAddress.
#include "platform/dynamic_library.h"

#include <windows.h>

#include "platform/utf16_win32.h"

namespace kestavo::platform {

namespace {

// The absolute form of `path`, so that a bare name is never looked for along the
// system's search path.
std::wstring absolutePath(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  return full;
}

}  // namespace

DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(other.handle_) {
  other.handle_ = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

std::vector<std::string> DynamicLibrary::candidates(std::string_view path) {
  std::string native(path);
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  return {native};
}

std::optional<DynamicLibrary> DynamicLibrary::open(std::string_view path, std::string* error) {
  std::string lastError;
  for (const std::string& candidate : candidates(path)) {
    const std::wstring file = absolutePath(win32::toUtf16(candidate));
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      lastError = candidate + ": no such file";
      continue;
    }
    // No message box for a library the system cannot load: the caller reports it.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // Its own folder first for what it depends on, as a library beside the program expects.
    const HMODULE handle = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD loadError = GetLastError();
    SetErrorMode(previousMode);
    if (handle != nullptr) return DynamicLibrary(handle);
    lastError = candidate + ": " + win32::errorMessage(loadError);
  }
  if (error != nullptr) *error = lastError;
  return std::nullopt;
}

void* DynamicLibrary::symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace kestavo::platform
