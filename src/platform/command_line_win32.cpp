/*
 * Reads the arguments again from the system's UTF-16 command line, converting each to UTF-8, and
 * switches both console code pages to UTF-8.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/command_line.h"
#include "platform/utf16_win32.h"

namespace kestavo::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // If the wide command line cannot be parsed, the local-code-page argv is used instead.
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  // Entry 0 is the program's name, so it is skipped.
  for (int i = 1; i < count; ++i) arguments.push_back(win32::fromUtf16(wide[i]));
  LocalFree(wide);
  return arguments;
}

void useUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
}

}  // namespace kestavo::platform
