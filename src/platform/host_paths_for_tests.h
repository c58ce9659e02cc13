// Tests that start this machine's own programs (Debian's python with its FTP server
// library) hand them paths. Under wine, the Windows build sees this machine's folders
// through drive letters, so a path has two spellings: the test's own, and the one the
// machine's programs understand. On Linux both are the same. A program of this machine
// started from under wine runs detached: the test cannot wait for it or read its output.
#ifndef KESTAVO_PLATFORM_HOST_PATHS_FOR_TESTS_H_
#define KESTAVO_PLATFORM_HOST_PATHS_FOR_TESTS_H_

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "platform/utf16_win32.h"
#endif

#include <string>

namespace kestavo::platform::testing {

// A file or program of this machine ("/usr/bin/python3") as the test names it.
inline std::string hostPath(const std::string& machinePath) {
#ifdef _WIN32
  // wine shows the machine's root folder as drive Z:, and finds programs there by a path
  // with the system's own separators.
  std::string path = "Z:" + machinePath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
#else
  return machinePath;
#endif
}

// A path of the test's (a temporary folder, say) as the machine's programs read it.
inline std::string machinePathOf(const std::string& path) {
#ifdef _WIN32
  using Convert = char* (*)(const wchar_t*);
  const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return path;
  char* converted = convert(win32::toUtf16(path).c_str());
  if (converted == nullptr) return path;
  std::string result(converted);
  HeapFree(GetProcessHeap(), 0, converted);
  return result;
#else
  return path;
#endif
}

}  // namespace kestavo::platform::testing

#endif  // KESTAVO_PLATFORM_HOST_PATHS_FOR_TESTS_H_
