/*
 * Reads the /proc/self/exe link, which names the executable with links resolved, and keeps what
 * comes before its last "/". An executable directly under "/" gives an empty folder.
 */
#include "platform/program_location.h"

#include <unistd.h>

namespace kestavo::platform {

std::string runningProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  path.resize(static_cast<std::size_t>(length));
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace kestavo::platform
