/*
 * Finds the user's temporary folder with GetTempPathW, then tries up to 100 names made of the
 * prefix and eight random letters or digits. Only a name that is already taken leads to another
 * try.
 */
#include <windows.h>

#include "platform/random_bytes.h"
#include "platform/temporary_folder.h"
#include "platform/utf16_win32.h"

#include <array>
#include <cstdint>

namespace kestavo::platform {

std::optional<std::string> makeTemporaryFolder(std::string_view prefix) {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  // A result above MAX_PATH is the buffer size the path would need, so a base that long is
  // refused. The base ends in a backslash, so the name is appended directly.
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::array<std::uint8_t, 8> random{};
    if (!fillWithRandomBytes(random)) return std::nullopt;
    std::string name(prefix);
    // Each byte picks one of 36 characters: 200 % 36 = 20, which is 'u'.
    for (std::uint8_t byte : random) name += kLetters[byte % 36];
    const std::wstring path = std::wstring(base) + win32::toUtf16(name);
    // A new folder of the user's profile is the user's own already.
    if (CreateDirectoryW(path.c_str(), nullptr)) return win32::fromUtf16(path);
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kestavo::platform
