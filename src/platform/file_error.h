// Shared by the file seam's sources: where the error of the last failed call is kept.
#ifndef KESTAVO_PLATFORM_FILE_ERROR_H_
#define KESTAVO_PLATFORM_FILE_ERROR_H_

namespace kestavo::platform::detail {

// Stores `error` as this thread's lastError() and returns false, for `return fail(errno);`.
bool fail(int error);

}  // namespace kestavo::platform::detail

#endif  // KESTAVO_PLATFORM_FILE_ERROR_H_
