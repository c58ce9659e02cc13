#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <thread>

#include "platform/desktop.h"
#include "platform/utf16_win32.h"

namespace kestavo::platform {

bool showMessageBox(const std::string& caption, const std::string& text, MessageWait wait) {
  auto show = [caption = win32::toUtf16(caption), text = win32::toUtf16(text)] {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
  };
  if (wait == MessageWait::kUntilClosed) {
    show();
  } else {
    // A box on a thread of its own, so that start-up goes on while it is on screen.
    std::thread(show).detach();
  }
  return true;
}

bool openInBrowser(const std::string& address) {
  // Only a web address: the shell would open or run whatever else it was given.
  if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) return false;
  const HINSTANCE result = ShellExecuteW(nullptr, L"open", win32::toUtf16(address).c_str(),
                                         nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

namespace {

bool usable(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void useConsole(bool ownWindowIfNone) {
  const bool outputUsable = usable(STD_OUTPUT_HANDLE);
  const bool errorsUsable = usable(STD_ERROR_HANDLE);
  // Redirected by whoever started the program (a test, a service wrapper, a pipe).
  if (outputUsable && errorsUsable) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && !(ownWindowIfNone && AllocConsole())) return;
  if (!outputUsable) std::freopen("CONOUT$", "w", stdout);
  if (!errorsUsable) std::freopen("CONOUT$", "w", stderr);
  if (!usable(STD_INPUT_HANDLE)) std::freopen("CONIN$", "r", stdin);
}

}  // namespace kestavo::platform
