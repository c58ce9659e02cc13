// The folders the command cycle, sending and saving from press work in, by their role.
// Built once from the settings so that no step has to know which setting names which
// folder.
#ifndef KESTAVO_CYCLE_CYCLE_FOLDERS_H_
#define KESTAVO_CYCLE_CYCLE_FOLDERS_H_

#include <string>
#include <string_view>

#include "config/configuration.h"
#include "config/press_connection.h"

namespace kestavo::cycle {

struct CycleFolders {
  // Where Solvane drops "job.xml", "job_f.xml" and "job_b.xml".
  std::string presetFolder;
  // Where "newinkkeys.xml" appears.
  std::string toPressFolder;
  // Where synchronize commands appear and the status file is kept.
  std::string commandFolder;
  // Where "scan.xml" appears, and where it is handed over to once the keys are saved.
  std::string scanFolder;
  std::string scanResultFolder;
  // Solvane's readback folder, where "inkkeys.xml" goes.
  std::string readbackFolder;
  // Where console files are written and where the console leaves its own.
  std::string pressTransferFolder;
  // A separate folder the console's readback files arrive in; empty for none.
  std::string separateReadbackFolder;
  // Kestavo's program folder and its per-user data folder (Log, Temp, send, rcv).
  std::string appPath;
  std::string appDataPath;

  // Where the console's readback files are looked for.
  const std::string& pressReadbackFolder() const {
    return separateReadbackFolder.empty() ? pressTransferFolder : separateReadbackFolder;
  }
};

// Solvane's scan file is dropped into the scan temporary folder and handed over into
// the scan folder proper, where Solvane looks for finished scans.
inline CycleFolders cycleFolders(const config::Configuration& configuration,
                                 const config::PressConnection& connection,
                                 std::string_view appPath, std::string_view appDataPath) {
  CycleFolders folders;
  folders.presetFolder = configuration.PATH_PRESETDIR;
  folders.toPressFolder = configuration.PATH_TOPRESSDIR;
  folders.commandFolder = configuration.PATH_COMMANDSDIR;
  folders.scanFolder = configuration.PATH_SCANTMPDIR;
  folders.scanResultFolder = configuration.PATH_SCANDIR;
  folders.readbackFolder = configuration.PATH_FROMPRESSDIR;
  folders.pressTransferFolder = configuration.PATH_INPUTPRESSDIR;
  folders.separateReadbackFolder = connection.pressConsoleReadBackPath;
  folders.appPath = std::string(appPath);
  folders.appDataPath = std::string(appDataPath);
  return folders;
}

}  // namespace kestavo::cycle

#endif  // KESTAVO_CYCLE_CYCLE_FOLDERS_H_
