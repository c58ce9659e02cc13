/*
 * Builds the paths of Solvane's current-job and key files from the documents folder and the
 * installation name.
 */
#include "jobs/solvane_job_files.h"

#include "platform/text.h"

namespace kestavo::jobs {

std::string solvaneCurrentJobFile(std::string_view documentsPath, std::string_view installName,
                                  std::string_view fileName) {
  std::string path = std::string(documentsPath) + "\\Olvar\\" + std::string(installName) +
                     "\\currentjob\\" + std::string(fileName);
  // Lower-casing first makes the \kestavo match ignore letter case.
  path = platform::toLower(path);
  if (path.find("kestavo") == std::string::npos) return path;
  static constexpr std::string_view kOwnFolder = "\\kestavo";
  for (std::size_t at = path.find(kOwnFolder); at != std::string::npos;
       at = path.find(kOwnFolder, at)) {
    // Only a folder of that name: "\kestavo-test" is another folder and stays.
    const std::size_t after = at + kOwnFolder.size();
    // In \kestavo-test a '-' follows, so the search resumes past it and that folder stays.
    if (after < path.size() && path[after] != '\\' && path[after] != '/') {
      at = after;
      continue;
    }
    // After the erase the search restarts at the same index, so c:\temp\kestavo\docs becomes
    // c:\temp\docs and repeated levels are all removed, including one at the very end.
    path.erase(at, kOwnFolder.size());
  }
  return path;
}

SolvaneJobFiles solvaneJobFiles(std::string_view documentsPath, std::string_view installName) {
  return {solvaneCurrentJobFile(documentsPath, installName, "currentjob.xml"),
          solvaneCurrentJobFile(documentsPath, installName, "currentkeys.xml")};
}

}  // namespace kestavo::jobs
