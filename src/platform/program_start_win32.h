// For the Win32 sources that start programs: what running and starting share.
#ifndef KESTAVO_PLATFORM_PROGRAM_START_WIN32_H_
#define KESTAVO_PLATFORM_PROGRAM_START_WIN32_H_

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestavo::platform::win32 {

// `path` with "/" turned into "\", as the Win32 calls expect.
std::string nativePath(std::string_view path);

// Whether `path` names a file (not a folder).
bool isProgramFile(const std::string& path);

// The errno that stands for a failed CreateProcessW's error.
int errnoOfStart(DWORD error);

// This program's environment, its secrets left out, as CreateProcessW takes it.
std::wstring environmentBlockForChildren();

struct StartedProcess {
  HANDLE process = nullptr;  // null when the start failed
  HANDLE thread = nullptr;
  int error = 0;             // errno of the failed start
};

// Starts `program` with `arguments` (its name first) quoted by the Windows rules, never
// through cmd.exe; an empty `workingFolder` is this program's own. With `outputDiscarded`
// its standard input and output are the NUL device. The caller closes both handles.
StartedProcess createProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& workingFolder, DWORD flags, bool outputDiscarded);

}  // namespace kestavo::platform::win32

#endif  // KESTAVO_PLATFORM_PROGRAM_START_WIN32_H_
