// The system's own block, not the C runtime's copy of it: that is the block started
// programs are given a filtered copy of, so what is read and what is withheld agree.
#include <windows.h>

#include "platform/environment.h"
#include "platform/utf16_win32.h"

namespace kestavo::platform {

std::optional<std::string> environmentVariable(const char* name) {
  const std::wstring wideName = win32::toUtf16(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                 static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // Too small a buffer answers the size needed, its terminating null included.
    if (length < value.size()) {
      value.resize(length);
      return win32::fromUtf16(value);
    }
    value.assign(length, L'\0');
  }
}

}  // namespace kestavo::platform
