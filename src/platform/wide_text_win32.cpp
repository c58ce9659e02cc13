#include "platform/wide_text_win32.h"

#include <windows.h>

namespace kestavo::platform::detail {

// Invalid UTF-8 turns into U+FFFD rather than failing, so a broken name still names
// nothing instead of cutting a path short.
std::wstring toWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                           nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(),
                        length);
  return result;
}

std::string fromWide(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(),
                                           static_cast<int>(utf16.size()), nullptr, 0, nullptr,
                                           nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), result.data(),
                        length, nullptr, nullptr);
  return result;
}

std::wstring systemPath(std::string_view path) {
  std::wstring wide = toWide(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return wide;
}

std::string seamPath(std::wstring_view path) {
  std::string text = fromWide(path);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

}  // namespace kestavo::platform::detail
