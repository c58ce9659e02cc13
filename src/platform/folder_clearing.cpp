#include "platform/folder_clearing.h"

#include <string>

#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::platform {

void deleteFilesIn(std::string_view folder) {
  for (const FileInfo& entry : findFiles(std::string(folder) + "/*")) {
    if (!entry.isDirectory) deleteFile(entry.path);
  }
}

void clearFolder(std::string_view folder, bool removeSubfolders,
                 std::string_view subfolderPattern) {
  const std::string pattern = toLower(subfolderPattern);
  for (const FileInfo& entry : findFiles(std::string(folder) + "/*.*")) {
    if (!entry.isDirectory) {
      deleteFile(entry.path);
      continue;
    }
    if (!removeSubfolders) continue;
    if (!pattern.empty() && toLower(entry.path).find(pattern) == std::string::npos) continue;
    deleteFilesIn(entry.path);
    removeDirectory(entry.path);
  }
}

}  // namespace kestavo::platform
