// UTF-8 inside the program, UTF-16 at the Win32 calls. Included by *_win32.cpp only.
#ifndef KESTAVO_PLATFORM_UTF16_WIN32_H_
#define KESTAVO_PLATFORM_UTF16_WIN32_H_

#include <windows.h>

#include <string>
#include <string_view>

namespace kestavo::platform::win32 {

// Bytes that are not UTF-8 become U+FFFD, as the system does, so a broken name is still
// a name and never a truncated one.
inline std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      length);
  return wide;
}

inline std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                      length, nullptr, nullptr);
  return text;
}

// For systems whose message tables lack WinINet's texts (wine among them).
inline std::string fallbackText(DWORD code) {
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
    if (known.code == code) return std::string(known.text) + " (" + std::to_string(code) + ")";
  }
  return "error " + std::to_string(code);
}

// The system's own text for a Win32 error code, without its trailing line break. Codes
// of a module's own range (WinINet's 12000s) are looked up in that module.
inline std::string errorText(DWORD code, const wchar_t* module = nullptr) {
  wchar_t* buffer = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                FORMAT_MESSAGE_FROM_SYSTEM;
  HMODULE source = module != nullptr ? GetModuleHandleW(module) : nullptr;
  if (source != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  const DWORD length = FormatMessageW(flags, source, code, 0,
                                      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length > 0 ? narrow(std::wstring_view(buffer, length)) : std::string();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = fallbackText(code);
  return text;
}

}  // namespace kestavo::platform::win32

#endif  // KESTAVO_PLATFORM_UTF16_WIN32_H_
