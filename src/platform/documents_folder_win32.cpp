#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

#include "platform/documents_folder.h"
#include "platform/wide_text_win32.h"

namespace kestavo::platform {

// KESTAVO_DOCUMENTS_DIR when set, else the shell's Documents folder of this user.
std::string documentsFolder() {
  if (const char* own = std::getenv("KESTAVO_DOCUMENTS_DIR"); own != nullptr && *own) return own;
  wchar_t* path = nullptr;
  std::string result;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path))) {
    result = detail::seamPath(path);
  }
  ::CoTaskMemFree(path);
  return result;
}

}  // namespace kestavo::platform
