// Path resolution on Linux: a case-sensitive file system made to answer as a
// case-ignoring one.
#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::platform {
namespace {

bool existsAsSpelled(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::string join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

// The entry of `folder` whose name equals `name` ignoring case; of several, the first
// in byte order, so that the answer does not depend on directory order.
std::optional<std::string> findEntryIgnoringCase(const std::string& folder,
                                                 std::string_view name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    if (!equalsIgnoreCase(entryName, name)) continue;
    if (!best || entryName < *best) best = std::string(entryName);
  }
  ::closedir(dir);
  return best;
}

}  // namespace

std::string detail::resolveLinuxPath(const std::string& normalized) {
  if (normalized.empty() || existsAsSpelled(normalized)) return normalized;

  const bool absolute = normalized.front() == '/';
  const bool trailingSeparator = normalized.size() > 1 && normalized.back() == '/';
  std::vector<std::string_view> components;
  {
    std::string_view rest(normalized);
    while (!rest.empty()) {
      const std::size_t slash = rest.find('/');
      const std::string_view component = rest.substr(0, slash);
      if (!component.empty()) components.push_back(component);
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
  }

  std::string resolved = absolute ? "/" : "";
  bool missing = false;
  for (const std::string_view component : components) {
    if (!missing) {
      std::string candidate = join(resolved, component);
      if (existsAsSpelled(candidate)) {
        resolved = std::move(candidate);
        continue;
      }
      if (const auto entry = findEntryIgnoringCase(resolved, component)) {
        resolved = join(resolved, *entry);
        continue;
      }
      // Nothing below a missing folder can exist; the rest stays as given.
      missing = true;
    }
    resolved = join(resolved, component);
  }
  if (trailingSeparator && resolved.back() != '/') resolved.push_back('/');
  return resolved;
}

}  // namespace kestavo::platform
