// Other programs: finding and ending them by their executable file.
#ifndef KESTAVO_PLATFORM_PROCESS_H_
#define KESTAVO_PLATFORM_PROCESS_H_

#include <string_view>

namespace kestavo::platform {

// Ends every process (other than this one) whose executable is the file at
// `executablePath`: SIGTERM on Linux, where a name "X.exe" also matches an executable
// "X"; TerminateProcess on Windows, where the name is used as it stands and letter case
// is ignored. Answers how many processes were signalled or ended.
int terminateProcessesRunning(std::string_view executablePath);

// Whether a process with this id exists and has not ended: also one of another user,
// which this program may not signal or open. An id no process can have answers false.
bool processIsRunning(unsigned long processId);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_PROCESS_H_
