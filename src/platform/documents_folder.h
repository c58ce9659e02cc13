// Where the user's personal documents live: KESTAVO_DOCUMENTS_DIR when set, else on
// Linux the XDG documents folder (XDG_DOCUMENTS_DIR, then ~/.config/user-dirs.dirs),
// else $HOME/Documents; on Windows the shell's Documents folder (FOLDERID_Documents).
// The folder is never created.
#ifndef KESTAVO_PLATFORM_DOCUMENTS_FOLDER_H_
#define KESTAVO_PLATFORM_DOCUMENTS_FOLDER_H_

#include <functional>
#include <string>

namespace kestavo::platform {

std::string documentsFolder();

// The Linux rule over a given environment and user-dirs file text (for tests).
std::string documentsFolderFrom(const std::function<const char*(const char*)>& getenv,
                                const std::string& userDirsText);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_DOCUMENTS_FOLDER_H_
