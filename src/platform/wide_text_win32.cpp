/*
 * Converts paths between the seam's form (UTF-8, '/' separators) and the form the Win32 wide calls
 * take (UTF-16, '\' separators); each direction converts the text first and then swaps the
 * separators.
 */
#include "platform/wide_text_win32.h"

#include <windows.h>

#include "platform/utf16_win32.h"

namespace kestavo::platform::detail {

std::wstring systemPath(std::string_view path) {
  std::wstring wide = win32::toUtf16(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

std::string seamPath(std::wstring_view path) {
  std::string text = win32::fromUtf16(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

}  // namespace kestavo::platform::detail
