#include "platform/folder_clearing.h"

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::platform {
namespace {

// Paths are UTF-8 text; std::filesystem takes them as such only when told (on Windows a
// narrow string means the ANSI code page).
std::filesystem::path fromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string toUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// Where `path` really is: absolute, every link on the way followed as far as the path
// exists and "." and ".." worked out as the system does, lower-cased, without a trailing
// separator ("/" for the root of any file system); empty for empty text. A folder in an allowed tree that
// is a link to somewhere else is judged by where it leads.
std::string comparable(std::string_view path) {
  const std::string normalized = normalizePath(path);
  if (normalized.empty()) return {};
  std::filesystem::path full = fromUtf8(normalized);
  if (full.is_relative()) full = fromUtf8(currentDirectory()) / full;
  std::error_code error;
  const std::filesystem::path real =
      std::filesystem::weakly_canonical(fromUtf8(resolvePath(toUtf8(full))), error);
  full = error ? full.lexically_normal() : real.lexically_normal();
  // "/", "C:/", "//server/share/": the top of a file system, whatever its spelling.
  if (!full.has_relative_path() || full == full.root_path()) return "/";
  std::string text = toUtf8(full);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return toLower(text);
}

bool isAtOrBelow(const std::string& folder, const std::string& root) {
  if (folder.compare(0, root.size(), root) != 0) return false;
  return folder.size() == root.size() || folder[root.size()] == '/';
}

void deleteFilesInAllowed(std::string_view folder) {
  for (const FileInfo& entry : findFiles(std::string(folder) + "/*")) {
    if (!entry.isDirectory || entry.isLink) deleteFile(entry.path);
  }
}

}  // namespace

ClearingRoots::ClearingRoots(std::initializer_list<std::string_view> roots) {
  for (const std::string_view root : roots) add(root);
}

void ClearingRoots::add(std::string_view root) {
  std::string form = comparable(root);
  if (form.empty() || form == "/") return;
  roots_.push_back(std::move(form));
}

void ClearingRoots::protect(std::string_view folder) {
  std::string form = comparable(folder);
  if (form.empty()) return;
  protected_.push_back(std::move(form));
}

void ClearingRoots::protectFoldersHolding(std::vector<std::string> names) {
  for (std::string& name : names) protectedNames_.push_back(std::move(name));
}

ClearingRoots::Verdict ClearingRoots::judge(std::string_view folder) const {
  const std::string form = comparable(folder);
  if (form.empty() || form == "/") return Verdict::kOutside;
  bool inside = false;
  for (const std::string& root : roots_) inside = inside || isAtOrBelow(form, root);
  if (!inside) return Verdict::kOutside;
  for (const std::string& kept : protected_) {
    if (isAtOrBelow(kept, form)) return Verdict::kProtected;
  }
  for (const std::string& name : protectedNames_) {
    const std::string entry = pathInFolder(folder, name);
    if (!entry.empty() && fileInfo(entry)) return Verdict::kProtected;
  }
  return Verdict::kAllowed;
}

bool deleteFilesIn(std::string_view folder, const ClearingRoots& roots) {
  if (!roots.allow(folder)) return false;
  deleteFilesInAllowed(folder);
  return true;
}

bool clearFolder(std::string_view folder, const ClearingRoots& roots, bool removeSubfolders,
                 std::string_view subfolderPattern) {
  if (!roots.allow(folder)) return false;
  const std::string pattern = toLower(subfolderPattern);
  for (const FileInfo& entry : findFiles(std::string(folder) + "/*.*")) {
    // A link goes itself; what it points to is outside the folder.
    if (!entry.isDirectory || entry.isLink) {
      deleteFile(entry.path);
      continue;
    }
    if (!removeSubfolders) continue;
    if (!pattern.empty() && toLower(entry.path).find(pattern) == std::string::npos) continue;
    deleteFilesInAllowed(entry.path);
    removeDirectory(entry.path);
  }
  return true;
}

}  // namespace kestavo::platform
