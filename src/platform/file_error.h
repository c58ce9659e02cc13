// Shared by the file seam's sources: where the error of the last failed call is kept,
// and the steps of path resolution that work on Linux paths.
#ifndef KESTAVO_PLATFORM_FILE_ERROR_H_
#define KESTAVO_PLATFORM_FILE_ERROR_H_

#include <string>

#include "platform/files.h"

namespace kestavo::platform::detail {

// Stores `error` as this thread's lastError() and returns false, for `return fail(errno);`.
bool fail(int error);

// resolvePath for a path that is already a Linux path (normalizePath's result): its '\'
// stay part of names.
std::string resolveLinuxPath(const std::string& linuxPath);

// A Linux path handed back to the seam's public functions without its '\' turning into
// separators.
inline std::string asVerbatim(const std::string& linuxPath) {
  return std::string(kVerbatimPrefix) + linuxPath;
}

}  // namespace kestavo::platform::detail

#endif  // KESTAVO_PLATFORM_FILE_ERROR_H_
