// UTF-8 text of the program and the UTF-16 text of the Win32 *W calls, for the Win32
// sources of the platform services only.
#ifndef KESTAVO_PLATFORM_UTF16_WIN32_H_
#define KESTAVO_PLATFORM_UTF16_WIN32_H_

#include <windows.h>

#include <string>
#include <string_view>

namespace kestavo::platform::win32 {

// Bytes that are not UTF-8 become U+FFFD, as the system does, so a broken name is still
// a name and never a truncated one.
inline std::wstring toUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        size);
  }
  return wide;
}

inline std::string fromUtf16(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        size, nullptr, nullptr);
  }
  return narrow;
}

// Texts for WinINet's common codes, for systems whose message tables lack them (wine).
inline std::string internetErrorFallback(DWORD error) {
  struct Known {
    DWORD code;
    const char* text;
  };
  static constexpr Known kKnown[] = {
      {12002, "The operation timed out"},
      {12007, "The server name or address could not be resolved"},
      {12013, "The user name was refused"},
      {12014, "The password was refused"},
      {12015, "The login was refused"},
      {12029, "A connection with the server could not be established"},
      {12030, "The connection with the server was terminated abnormally"},
      {12031, "The connection with the server was reset"},
      {12111, "The FTP session was terminated"},
      {12152, "The server returned an invalid or unrecognized response"},
  };
  for (const Known& known : kKnown) {
    if (known.code == error) return std::string(known.text) + " (" + std::to_string(error) + ")";
  }
  return "error " + std::to_string(error);
}

// The system's message for a Win32 error code, without the trailing line break. Codes of
// a module's own range (WinINet's 12000s) are looked up in that module.
inline std::string errorMessage(DWORD error, const wchar_t* module = nullptr) {
  wchar_t* buffer = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                FORMAT_MESSAGE_IGNORE_INSERTS;
  HMODULE source = module != nullptr ? GetModuleHandleW(module) : nullptr;
  if (source != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  const DWORD length = FormatMessageW(flags, source, error, 0,
                                      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? fromUtf16(std::wstring_view(buffer, length)) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text.empty() ? internetErrorFallback(error) : text;
}

}  // namespace kestavo::platform::win32

#endif  // KESTAVO_PLATFORM_UTF16_WIN32_H_
