// Shared by the Windows sources of the file seam.
#ifndef KESTAVO_PLATFORM_FILES_WIN32_H_
#define KESTAVO_PLATFORM_FILES_WIN32_H_

#include <windows.h>

#include <vector>

#include "platform/files.h"

namespace kestavo::platform::detail {

// Stores GetLastError() as this thread's lastError() and returns false.
bool failWithLastError();

// Another program holds the file open in a way that keeps us out, for now.
bool isSharingViolation(DWORD error);

FileTime toFileTime(const FILETIME& time);

// The reparse points that lead elsewhere and are refused where a file is expected:
// symbolic links and junctions (mount points).
bool isLinkReparseTag(DWORD tag);

// A security descriptor whose access list grants the current user alone, inherited
// from nothing: for files that hold a secret.
class OwnerOnlySecurity {
 public:
  OwnerOnlySecurity();
  ~OwnerOnlySecurity();
  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

  bool ready() const { return ready_; }
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }
  PACL acl() const { return acl_; }

 private:
  std::vector<unsigned char> user_;
  PACL acl_ = nullptr;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ready_ = false;
};

}  // namespace kestavo::platform::detail

#endif  // KESTAVO_PLATFORM_FILES_WIN32_H_
