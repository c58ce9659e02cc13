/*
 * Loads a shared library with dlopen. open tries the file names from candidates in order; the
 * first that exists and loads wins. The resulting object owns the handle and closes it when
 * destroyed or assigned over. Moving transfers the handle, and leak drops it without closing.
 * symbol looks names up in the held handle.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include "platform/files.h"

namespace kestavo::platform {

namespace {

// Case is folded only for ASCII letters, so ".DLL" and ".Dll" both match.
bool endsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char a = tail[i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

DynamicLibrary::~DynamicLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(other.handle_) {
  other.handle_ = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  // A guard against self-move, so the handle is not closed while it is still being kept.
  if (this != &other) {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

// For example, "C:\app\OSInfo.dll" gives the stem "C:/app/OSInfo", the folder "C:/app/" and the
// base "OSInfo". A name not ending in ".dll" is tried alone.
std::vector<std::string> DynamicLibrary::candidates(std::string_view path) {
  std::string normal = normalizePath(path);
  if (!endsWithIgnoreCase(normal, ".dll")) return {normal};
  std::string stem = normal.substr(0, normal.size() - 4);
  std::size_t slash = stem.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : stem.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
  return {stem + ".so", folder + "lib" + base + ".so", normal};
}

std::optional<DynamicLibrary> DynamicLibrary::open(std::string_view path, std::string* error) {
  std::string lastError;
  for (const std::string& candidate : candidates(path)) {
    std::string resolved = resolvePath(candidate);
    // dlopen searches the library path for names without a slash; ours always name a file.
    if (resolved.find('/') == std::string::npos) resolved = "./" + resolved;
    // Checking existence first gives a plain message for a missing candidate, instead of relying
    // on dlerror.
    if (!fileExists(resolved)) {
      lastError = resolved + ": no such file";
      continue;
    }
    // RTLD_NOW resolves every symbol at load, so missing symbols fail here. RTLD_LOCAL keeps the
    // library's symbols from resolving those of later loads.
    void* handle = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) return DynamicLibrary(handle);
    const char* message = dlerror();
    lastError = message != nullptr ? message : resolved;
  }
  // Only the last candidate's failure is reported.
  if (error != nullptr) *error = lastError;
  return std::nullopt;
}

void* DynamicLibrary::symbol(const char* name) const {
  // After a move or leak the handle is null, and no lookup is made.
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}

}  // namespace kestavo::platform
