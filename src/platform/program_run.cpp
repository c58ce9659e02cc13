// What the POSIX and the Win32 program starts share: the environment they hand over, the
// exit statuses they read, and the Windows command line.
#include "platform/program_run.h"

#include <cstdint>

namespace kestavo::platform {

bool isSecretVariable(std::string_view name) {
  constexpr std::string_view kOwnPrefix = "KESTAVO_";
  if (name.substr(0, kOwnPrefix.size()) != kOwnPrefix) return false;
  for (const std::string_view word : {"PASSWORD", "SECRET", "TOKEN"}) {
    if (name.find(word) != std::string_view::npos) return true;
  }
  return false;
}

std::vector<std::string> environmentForChildren(char* const* environment) {
  std::vector<std::string> kept;
  for (char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (!isSecretVariable(text.substr(0, text.find('=')))) kept.emplace_back(text);
  }
  return kept;
}

int signedExitStatus(int status) {
  const int low = status & 0xFF;
  return low > 127 ? low - 256 : low;
}

int signedExitCode(unsigned long code) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(code));
}

std::string windowsCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += argument;
      continue;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes before a quote are doubled and the quote escaped; others stand.
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    // Before the closing quote they would escape it.
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

}  // namespace kestavo::platform
