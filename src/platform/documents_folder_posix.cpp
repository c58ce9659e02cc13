/*
 * Reads user-dirs.dirs from XDG_CONFIG_HOME, or else from $HOME/.config. It then applies
 * documentsFolderFrom with the real environment.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/documents_folder.h"

namespace kestavo::platform {

std::string documentsFolder() {
  std::string userDirs;
  std::string configHome;
  if (const char* xdgConfig = std::getenv("XDG_CONFIG_HOME"); xdgConfig && *xdgConfig) {
    configHome = xdgConfig;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    configHome = std::string(home) + "/.config";
  }
  if (!configHome.empty()) {
    // A missing or unreadable file leaves the text empty, so the rule falls through to the later
    // choices.
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::stringstream content;
    content << file.rdbuf();
    userDirs = content.str();
  }
  return documentsFolderFrom([](const char* name) { return std::getenv(name); }, userDirs);
}

}  // namespace kestavo::platform
