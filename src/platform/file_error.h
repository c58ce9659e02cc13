// Shared by the file seam's sources: where the error of the last failed call is kept,
// and the steps of path resolution that work on Linux paths.
#ifndef KESTAVO_PLATFORM_FILE_ERROR_H_
#define KESTAVO_PLATFORM_FILE_ERROR_H_

#include <string>
#include <vector>

#include "platform/files.h"

namespace kestavo::platform::detail {

// Stores `error` as this thread's lastError() and returns false, for `return fail(errno);`.
bool fail(int error);

// Sorts listed entries by name ignoring case, so callers that keep "the last match" get
// the same answer every run.
void sortByNameIgnoringCase(std::vector<FileInfo>& entries);

// This process's id, for names nobody else uses.
unsigned long processId();

// Whether a path that begins with two separators names a network share ("\\server\share"):
// its two separators then stay.
bool networkPathsExist();

// resolvePath for a path that is already a system path (normalizePath's result): on
// Linux its '\' stay part of names; on Windows, which ignores letter case itself, it is
// the path as given.
std::string resolveLinuxPath(const std::string& linuxPath);

// A Linux path handed back to the seam's public functions without its '\' turning into
// separators.
inline std::string asVerbatim(const std::string& linuxPath) {
  return std::string(kVerbatimPrefix) + linuxPath;
}

}  // namespace kestavo::platform::detail

#endif  // KESTAVO_PLATFORM_FILE_ERROR_H_
