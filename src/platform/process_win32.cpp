// Finding other programs by their executable file on Windows: a Toolhelp snapshot of the
// processes, each one's image path asked for (QueryFullProcessImageNameW), and
// TerminateProcess for the ones that match.
#include "platform/process.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cwctype>
#include <string>

#include "platform/program_start_win32.h"
#include "platform/utf16_win32.h"

namespace kestavo::platform {

namespace {

// The full, long form of `path`, so that a relative name, "/" separators or a short
// (8.3) component compare equal to the path the system reports for the image.
std::wstring fullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length > full.size()) {
    full.resize(length);
    length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  }
  if (length == 0) return path;
  full.resize(length);
  std::wstring longForm(32768, L'\0');
  const DWORD longLength =
      GetLongPathNameW(full.c_str(), longForm.data(), static_cast<DWORD>(longForm.size()));
  if (longLength == 0 || longLength >= longForm.size()) return full;
  longForm.resize(longLength);
  return longForm;
}

// Windows paths ignore letter case.
bool samePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring imagePathOf(HANDLE process) {
  std::wstring image(32768, L'\0');
  DWORD length = static_cast<DWORD>(image.size());
  if (!QueryFullProcessImageNameW(process, 0, image.data(), &length)) return {};
  image.resize(length);
  return fullPath(image);
}

}  // namespace

int terminateProcessesRunning(std::string_view executablePath) {
  const std::wstring wanted = fullPath(win32::toUtf16(win32::nativePath(executablePath)));
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  int ended = 0;
  const DWORD self = GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                                       FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    const std::wstring image = imagePathOf(process);
    if (!image.empty() && samePath(image, wanted) && TerminateProcess(process, 1)) ++ended;
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return ended;
}

bool processIsRunning(unsigned long processId) {
  if (processId == 0) return false;
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
  if (process == nullptr) {
    // A process of another user or a protected one cannot be opened but runs; only an
    // id that names no process at all is refused as a parameter.
    return GetLastError() != ERROR_INVALID_PARAMETER;
  }
  DWORD exitCode = 0;
  const bool ended = GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE;
  CloseHandle(process);
  return !ended;
}

}  // namespace kestavo::platform
