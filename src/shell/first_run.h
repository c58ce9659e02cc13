// A first start on a PC where Solvane has not yet set up the press: the program runs on
// its defaults and nothing reaches the press. Rather than leave the printer with a
// silent program, it says once which folders and files it looked for and did not find.
#ifndef KESTAVO_SHELL_FIRST_RUN_H_
#define KESTAVO_SHELL_FIRST_RUN_H_

#include <functional>
#include <string>

#include "config/configuration.h"
#include "shell/working_folders.h"

namespace kestavo::shell {

struct PlaceCheck {
  std::function<bool(const std::string&)> folderExists;
  std::function<bool(const std::string&)> fileExists;
};

// One message naming every missing place (the documents folder, Solvane's folder and
// settings file for this press, Kestavo.cfg, the job and command folders) and what the
// program does meanwhile; empty when everything is there.
std::string firstRunNotice(const WorkingFolders& folders, const config::Configuration& settings,
                           const PlaceCheck& check);

// The same, asking the real disk.
std::string firstRunNotice(const WorkingFolders& folders, const config::Configuration& settings);

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_FIRST_RUN_H_
