// For the Win32 tests of program starts only: a small program that shows what it was
// started with. Without arguments it waits a minute, as a program that keeps running.
//   exit N              ends with N (a signed 32-bit number)
//   args FILE A...      writes each argument after FILE followed by "|" into FILE
//   cwd FILE            writes its working folder into FILE
//   env FILE            writes its environment, one "NAME=value" a line, into FILE
//   sleep MS FILE       waits MS milliseconds, then writes "late" into FILE
// Files are written under a temporary name and renamed, so a reader never sees a part.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string narrowed(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  narrow.resize(narrow.size() - 1);
  return narrow;
}

int writeWhole(const wchar_t* path, const std::string& text) {
  const std::wstring temporary = std::wstring(path) + L".part";
  const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 90;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING) ? 0 : 91;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    Sleep(60000);
    return 0;
  }
  const std::wstring command = argv[1];
  if (command == L"exit" && argc == 3) return std::wcstol(argv[2], nullptr, 10);
  if (command == L"args" && argc >= 3) {
    std::string text;
    for (int i = 3; i < argc; ++i) text += narrowed(argv[i]) + "|";
    return writeWhole(argv[2], text);
  }
  if (command == L"cwd" && argc == 3) {
    wchar_t folder[MAX_PATH * 4] = {};
    GetCurrentDirectoryW(MAX_PATH * 4, folder);
    return writeWhole(argv[2], narrowed(folder));
  }
  if (command == L"env" && argc == 3) {
    std::string text;
    wchar_t* strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
      text += narrowed(entry) + "\n";
    }
    FreeEnvironmentStringsW(strings);
    return writeWhole(argv[2], text);
  }
  if (command == L"sleep" && argc == 4) {
    Sleep(static_cast<DWORD>(std::wcstol(argv[2], nullptr, 10)));
    return writeWhole(argv[3], "late");
  }
  return 99;
}
