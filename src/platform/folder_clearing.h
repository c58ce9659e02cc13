// Emptying folders that the program owns or shares with a console.
#ifndef KESTAVO_PLATFORM_FOLDER_CLEARING_H_
#define KESTAVO_PLATFORM_FOLDER_CLEARING_H_

#include <string_view>

namespace kestavo::platform {

// Deletes every plain file directly in `folder`. Sub-folders are touched only when
// `removeSubfolders` is set: then, with an empty `subfolderPattern`, each sub-folder's
// own files are deleted and the sub-folder is removed; with a pattern, only sub-folders
// whose full path, lower-cased, contains the lower-cased pattern are emptied and removed.
// A sub-folder that still holds folders stays. Errors are ignored.
void clearFolder(std::string_view folder, bool removeSubfolders = false,
                 std::string_view subfolderPattern = {});

// Deletes every plain file directly in `folder`; sub-folders stay. Errors are ignored.
void deleteFilesIn(std::string_view folder);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_FOLDER_CLEARING_H_
