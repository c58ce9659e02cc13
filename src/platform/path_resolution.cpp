#include <optional>
#include <vector>

#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::platform {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isVerbatim(std::string_view path) { return path.starts_with(kVerbatimPrefix); }

}  // namespace

std::string normalizePath(std::string_view path) {
  if (isVerbatim(path)) return std::string(path.substr(kVerbatimPrefix.size()));
  std::string result;
  result.reserve(path.size());
  // "\\server\share": the two separators that begin a network path stay two.
  if (detail::networkPathsExist() && path.size() > 2 && isSeparator(path[0]) &&
      isSeparator(path[1]) && !isSeparator(path[2])) {
    result = "//";
    path.remove_prefix(2);
  }
  for (char c : path) {
    if (isSeparator(c)) {
      if (result.empty() || result.back() != '/') result.push_back('/');
    } else {
      result.push_back(c);
    }
  }
  return result;
}

std::string pathInFolder(std::string_view folder, std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return {};
  }
  std::string joined = normalizePath(folder);
  if (!joined.empty() && joined.back() != '/') joined.push_back('/');
  joined += name;
  // A '\' anywhere would turn into a separator unless the path says it is verbatim.
  if (joined.find('\\') == std::string::npos) return joined;
  return std::string(kVerbatimPrefix) + joined;
}

std::string fileNameOf(std::string_view path) {
  std::string normalized = normalizePath(path);
  while (normalized.size() > 1 && normalized.back() == '/') normalized.pop_back();
  const std::size_t slash = normalized.rfind('/');
  return slash == std::string::npos ? normalized : normalized.substr(slash + 1);
}

std::string resolvePath(std::string_view path) {
  return detail::resolveLinuxPath(normalizePath(path));
}

namespace {

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Plain '*' and '?' matching, backtracking only to the last star.
bool matchStars(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t starPattern = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || foldCase(pattern[p]) == foldCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  if (matchStars(pattern, name)) return true;
  // A name without an extension matches as if it ended in a dot: "*.*" lists every
  // name and "*." lists the names that have no extension.
  if (name.find('.') == std::string_view::npos && !pattern.empty()) {
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
      return matchStars(pattern.substr(0, pattern.size() - 2), name);
    }
    if (pattern.back() == '.') return matchStars(pattern.substr(0, pattern.size() - 1), name);
  }
  return false;
}

}  // namespace kestavo::platform
