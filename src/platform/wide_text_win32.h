// Paths of the file seam at the Win32 calls (the *W functions); text without separators
// goes through utf16_win32.h. For the Windows sources of the platform seam only.
#ifndef KESTAVO_PLATFORM_WIDE_TEXT_WIN32_H_
#define KESTAVO_PLATFORM_WIDE_TEXT_WIN32_H_

#include <string>
#include <string_view>

namespace kestavo::platform::detail {

// A path as the seam holds it ('/' separators) in the form the Win32 calls take: '\'
// separators, UTF-16.
std::wstring systemPath(std::string_view path);

// The system's path back in the seam's form: '/' separators, UTF-8.
std::string seamPath(std::wstring_view path);

}  // namespace kestavo::platform::detail

#endif  // KESTAVO_PLATFORM_WIDE_TEXT_WIN32_H_
