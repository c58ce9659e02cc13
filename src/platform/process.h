// Other programs: finding and ending them by their executable file.
#ifndef KESTAVO_PLATFORM_PROCESS_H_
#define KESTAVO_PLATFORM_PROCESS_H_

#include <string_view>

namespace kestavo::platform {

// Sends SIGTERM to every process (other than this one) whose executable is the file at
// `executablePath`. A name "X.exe" also matches an executable "X". Answers how many
// processes were signalled.
int terminateProcessesRunning(std::string_view executablePath);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_PROCESS_H_
