// The three folders the whole program works with, derived at start-up from the working
// directory and the user's documents folder.
#ifndef KESTAVO_SHELL_WORKING_FOLDERS_H_
#define KESTAVO_SHELL_WORKING_FOLDERS_H_

#include <string>
#include <string_view>

namespace kestavo::shell {

struct WorkingFolders {
  std::string documentsPath;
  std::string appDataPath;  // documentsPath + "\Olvar\" + installName + "\Kestavo"
  std::string appPath;      // the working directory: the installation folder
};

// The installation's name from a working directory: lower-cased, every "kestavo"
// removed (and, when one was, the separator before it), then the last path component.
// "C:\Programs\Olvar\Press7\Kestavo" gives "press7"; "/opt/press7/Kestavo" too.
std::string installNameFrom(std::string_view workingDirectory);

std::string appDataPathFor(std::string_view documentsPath, std::string_view installName);

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_WORKING_FOLDERS_H_
