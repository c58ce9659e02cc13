// Loading our own outside components (the OS-info library, the switch-box library).
// On Linux a library named "X.dll" is looked for as "X.so", then "libX.so", then "X.dll",
// in the folder given, so that configurations written for the original names keep
// working; on Windows the file is loaded as named.
#ifndef KESTAVO_PLATFORM_DYNAMIC_LIBRARY_H_
#define KESTAVO_PLATFORM_DYNAMIC_LIBRARY_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo::platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // `path` is a folder joined with the library's file name ("<appPath>\OSInfo.dll").
  // On failure `error` (when given) receives the loader's message.
  static std::optional<DynamicLibrary> open(std::string_view path, std::string* error = nullptr);

  // The address of an exported symbol, or null.
  void* symbol(const char* name) const;

  // Keep the library loaded for the rest of the process.
  void leak() { handle_ = nullptr; }

  // The file names tried for `path`, in order.
  static std::vector<std::string> candidates(std::string_view path);

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_DYNAMIC_LIBRARY_H_
