// Where the running program's own file lies, for finding what is installed beside it.
#ifndef KESTAVO_PLATFORM_PROGRAM_LOCATION_H_
#define KESTAVO_PLATFORM_PROGRAM_LOCATION_H_

#include <string>

namespace kestavo::platform {

// The folder holding the running program's executable, links resolved; empty when the
// system does not say.
std::string runningProgramFolder();

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_PROGRAM_LOCATION_H_
