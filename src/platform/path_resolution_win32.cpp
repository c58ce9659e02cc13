// Path resolution on Windows: the system ignores letter case itself, so a normalized
// path is already the path of the entry in whatever case it is stored.
#include "platform/file_error.h"

namespace kestavo::platform {

std::string detail::resolveLinuxPath(const std::string& normalized) { return normalized; }

}  // namespace kestavo::platform
