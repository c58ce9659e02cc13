#include "jobs/solvane_job_files.h"

#include "platform/text.h"

namespace kestavo::jobs {

std::string solvaneCurrentJobFile(std::string_view documentsPath, std::string_view installName,
                                  std::string_view fileName) {
  std::string path = std::string(documentsPath) + "\\Olvar\\" + std::string(installName) +
                     "\\currentjob\\" + std::string(fileName);
  path = platform::toLower(path);
  if (path.find("kestavo") == std::string::npos) return path;
  static constexpr std::string_view kOwnFolder = "\\kestavo";
  for (std::size_t at = path.find(kOwnFolder); at != std::string::npos;
       at = path.find(kOwnFolder, at)) {
    path.erase(at, kOwnFolder.size());
  }
  return path;
}

SolvaneJobFiles solvaneJobFiles(std::string_view documentsPath, std::string_view installName) {
  return {solvaneCurrentJobFile(documentsPath, installName, "currentjob.xml"),
          solvaneCurrentJobFile(documentsPath, installName, "currentkeys.xml")};
}

}  // namespace kestavo::jobs
