// Reading this program's environment variables as the system names them: on Linux by
// their exact spelling, on Windows without regard to letter case (as Windows itself and
// the filter of what started programs get compare them) and with the value in UTF-8.
#ifndef KESTAVO_PLATFORM_ENVIRONMENT_H_
#define KESTAVO_PLATFORM_ENVIRONMENT_H_

#include <optional>
#include <string>

namespace kestavo::platform {

// The value of the variable `name`; none when it is not set.
std::optional<std::string> environmentVariable(const char* name);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_ENVIRONMENT_H_
