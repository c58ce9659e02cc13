// Starting another program as the Windows shell verb "open" would, without a shell and
// without waiting for it.
#ifndef KESTAVO_PLATFORM_PROGRAM_START_H_
#define KESTAVO_PLATFORM_PROGRAM_START_H_

#include <string_view>

namespace kestavo::platform {

// Starts the program at `path` with no arguments, its output discarded. A name "X.exe"
// is looked for as "X" first, then as itself. Answers whether it was started; the
// program is reaped when it ends, so it never lingers as a zombie.
bool startProgram(std::string_view path);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_PROGRAM_START_H_
