// Starting a program on Windows without waiting: CreateProcessW without a shell, its
// standard input and output the NUL device.
#include "platform/program_start.h"

#include <windows.h>

#include "platform/program_run.h"
#include "platform/program_start_win32.h"

namespace kestavo::platform {

bool startProgram(std::string_view path) {
  for (const std::string& program : programCandidates(path)) {
    if (!win32::isProgramFile(program)) continue;
    const win32::StartedProcess started =
        win32::createProcess(program, {program}, {}, 0, true);
    if (started.process == nullptr) continue;
    // Nothing to reap on Windows: closing the handles lets the system forget it when it ends.
    CloseHandle(started.thread);
    CloseHandle(started.process);
    return true;
  }
  return false;
}

}  // namespace kestavo::platform
