// Emptying folders that the program owns or shares with a console.
//
// Every bulk deletion names the folders it may work in (ClearingRoots): a folder that is
// empty text, the root folder, or not at or below one of those roots is refused and
// nothing in it is touched. A setting left empty or a path built on a missing folder
// then cannot turn into "delete everything in /". Within the roots, the folders that
// hold the program's own settings are refused too, and every folder above them.
#ifndef KESTAVO_PLATFORM_FOLDER_CLEARING_H_
#define KESTAVO_PLATFORM_FOLDER_CLEARING_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kestavo::platform {

class ClearingRoots {
 public:
  ClearingRoots() = default;
  ClearingRoots(std::initializer_list<std::string_view> roots);

  // Adds a root; empty text and the root folder are ignored, so they never widen what
  // may be cleared.
  void add(std::string_view root);
  // Never cleared, whatever the roots say: `folder` itself and every folder above it,
  // since emptying either would delete what `folder` holds. Empty text is ignored.
  void protect(std::string_view folder);
  // Never cleared: a folder that holds an entry of one of these names (letter case
  // ignored as the file seam does), wherever it lies.
  void protectFoldersHolding(std::vector<std::string> names);

  enum class Verdict {
    kAllowed,
    kOutside,    // empty, the root folder, or not at or below a root
    kProtected,  // within a root, but protected
  };
  // Whether `folder` may be cleared, and if not, why. Paths are compared where they really
  // are: separators folded, symbolic links followed as far as the path exists, "." and
  // ".." worked out, ASCII letter case ignored as the file seam does. A link inside a
  // root that leads out of it is outside; a link to a protected folder is protected.
  Verdict judge(std::string_view folder) const;
  bool allow(std::string_view folder) const { return judge(folder) == Verdict::kAllowed; }

 private:
  std::vector<std::string> roots_;
  std::vector<std::string> protected_;
  std::vector<std::string> protectedNames_;
};

// Deletes every plain file directly in `folder`. Sub-folders are touched only when
// `removeSubfolders` is set: then, with an empty `subfolderPattern`, each sub-folder's
// own files are deleted and the sub-folder is removed; with a pattern, only sub-folders
// whose full path, lower-cased, contains the lower-cased pattern are emptied and removed.
// A sub-folder that still holds folders stays. Errors are ignored. False, with nothing
// deleted, when `roots` do not allow the folder.
bool clearFolder(std::string_view folder, const ClearingRoots& roots,
                 bool removeSubfolders = false, std::string_view subfolderPattern = {});

// Deletes every plain file directly in `folder`; sub-folders stay. Errors are ignored.
// False, with nothing deleted, when `roots` do not allow the folder.
bool deleteFilesIn(std::string_view folder, const ClearingRoots& roots);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_FOLDER_CLEARING_H_
