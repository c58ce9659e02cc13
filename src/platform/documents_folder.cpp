/*
 * Picks the user's documents folder by precedence: KESTAVO_DOCUMENTS_DIR, then XDG_DOCUMENTS_DIR,
 * then the XDG_DOCUMENTS_DIR line of the given user-dirs text, then $HOME/Documents. The
 * environment lookup is passed in, so tests can supply a table. A variable that is set but empty
 * counts as unset.
 */
#include "platform/documents_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kestavo::platform {

namespace {

// user-dirs.dirs lines look like XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string documentsFromUserDirs(const std::string& text, const std::string& home) {
  std::istringstream lines(text);
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(lines, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    // Leading blanks are skipped. Lines without the key, comments included, are passed over, and
    // the first matching line wins.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // Only a leading "$HOME" is replaced. For example, "$HOME/Dokumente" with home "/h" gives
    // "/h/Dokumente".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value;
  }
  return {};
}

}  // namespace

std::string documentsFolderFrom(const std::function<const char*(const char*)>& getenv,
                                const std::string& userDirsText) {
  auto value = [&](const char* name) -> std::string {
    const char* v = getenv(name);
    return v != nullptr ? std::string(v) : std::string();
  };
  if (std::string own = value("KESTAVO_DOCUMENTS_DIR"); !own.empty()) return own;
  if (std::string xdg = value("XDG_DOCUMENTS_DIR"); !xdg.empty()) return xdg;
  std::string home = value("HOME");
  if (std::string fromFile = documentsFromUserDirs(userDirsText, home); !fromFile.empty()) {
    return fromFile;
  }
  // If HOME is unset as well, this yields "/Documents".
  return home + "/Documents";
}

}  // namespace kestavo::platform
