/*
 * Asks for this executable's path, doubling the buffer while the answer fills it completely, since
 * a full buffer means the path was cut short. It then keeps the text before the last "/" of the
 * path as seamPath gives it.
 */
#include <windows.h>

#include <string>

#include "platform/program_location.h"
#include "platform/wide_text_win32.h"

namespace kestavo::platform {

std::string runningProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::string text = detail::seamPath(path);
  const std::size_t slash = text.find_last_of('/');
  return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

}  // namespace kestavo::platform
