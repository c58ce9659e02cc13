/*
 * Builds the first-run notice by probing, through a replaceable pair of existence checks, each
 * place the program needs: the documents folder, the installation folder above the data folder and
 * its config.cfg, the program's own settings file, and the preset and command folders. Each
 * absence adds one line. The lines are joined under a heading and followed by a closing hint, or
 * an empty string is returned when nothing is missing. The two-argument form binds the checks to
 * the real disk.
 */
#include "shell/first_run.h"

#include <vector>

#include "platform/files.h"

namespace kestavo::shell {

namespace {

// The installation's folder of Solvane's: the parent of the data folder.
std::string installationDataFolder(const std::string& appDataPath) {
  // Either separator counts, so "/docs/Olvar/press1/Kestavo" gives "/docs/Olvar/press1". A path
  // with neither separator gives an empty string, which turns off both installation-folder checks
  // below.
  const std::size_t separator = appDataPath.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : appDataPath.substr(0, separator);
}

}  // namespace

std::string firstRunNotice(const WorkingFolders& folders, const config::Configuration& settings,
                           const PlaceCheck& check) {
  std::vector<std::string> missing;
  if (folders.documentsPath.empty()) {
    missing.push_back("the documents folder: the system names none");
  } else if (!check.folderExists(folders.documentsPath)) {
    missing.push_back("the documents folder " + folders.documentsPath);
  }
  const std::string installationData = installationDataFolder(folders.appDataPath);
  // The settings file inside the installation folder is only looked for when the folder exists, so
  // a missing folder yields one line rather than two.
  if (!installationData.empty() && !check.folderExists(installationData)) {
    missing.push_back("Solvane's folder for this press " + installationData);
  } else if (!installationData.empty() && !check.fileExists(installationData + "/config.cfg")) {
    missing.push_back("Solvane's settings for this press " + installationData + "/config.cfg");
  }
  if (!check.fileExists(folders.appDataPath + "/Kestavo.cfg")) {
    missing.push_back("Kestavo's settings " + folders.appDataPath +
                      "/Kestavo.cfg (the defaults are used: press format " +
                      settings.PRESS_FORMAT + ")");
  }
  if (!settings.PATH_PRESETDIR.empty() && !check.folderExists(settings.PATH_PRESETDIR)) {
    missing.push_back("the folder Solvane hands jobs to " + settings.PATH_PRESETDIR);
  }
  if (!settings.PATH_COMMANDSDIR.empty() && !check.folderExists(settings.PATH_COMMANDSDIR)) {
    missing.push_back("the command folder " + settings.PATH_COMMANDSDIR);
  }
  if (missing.empty()) return {};
  std::string text = "Kestavo did not find what Solvane sets up for this press:";
  for (const std::string& place : missing) text += "\n  - " + place;
  text +=
      "\nKestavo keeps running, but no job reaches the press until these exist. Set up the "
      "press in Solvane, or check the installation name (the folder above Kestavo's own).";
  return text;
}

std::string firstRunNotice(const WorkingFolders& folders, const config::Configuration& settings) {
  return firstRunNotice(folders, settings,
                        {[](const std::string& path) { return platform::directoryExists(path); },
                         [](const std::string& path) { return platform::fileExists(path); }});
}

}  // namespace kestavo::shell
