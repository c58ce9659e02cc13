// Whether a process runs, against our test child program once it has ended.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/process.h"

namespace kestavo::platform {
namespace {

TEST(ProcessIsRunningWin32, AnEndedChildDoesNotRun) {
  std::wstring command =
      L"\"" + std::wstring(L"" KESTAVO_BINARY_DIR L"/tools/platform-test-child.exe") + L"\" exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION created{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &created));
  WaitForSingleObject(created.hProcess, INFINITE);
  // Still open here: the ended process is known but has ended.
  EXPECT_FALSE(processIsRunning(created.dwProcessId));
  CloseHandle(created.hThread);
  CloseHandle(created.hProcess);
  EXPECT_FALSE(processIsRunning(created.dwProcessId));
  EXPECT_TRUE(processIsRunning(GetCurrentProcessId()));
}

}  // namespace
}  // namespace kestavo::platform
