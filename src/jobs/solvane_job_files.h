// Where Solvane keeps the job it is working on and the key values it last showed.
#ifndef KESTAVO_JOBS_SOLVANE_JOB_FILES_H_
#define KESTAVO_JOBS_SOLVANE_JOB_FILES_H_

#include <string>
#include <string_view>

namespace kestavo::jobs {

struct SolvaneJobFiles {
  std::string currentJob;   // ...\currentjob\currentjob.xml
  std::string currentKeys;  // ...\currentjob\currentkeys.xml
};

// documentsPath + "\Olvar\" + installName + "\currentjob\" + fileName, lower-cased; a
// path that then contains "kestavo" loses its "\kestavo" folders, so that an installation kept
// as Kestavo's own subfolder of Solvane's folder still finds Solvane's files.
std::string solvaneCurrentJobFile(std::string_view documentsPath, std::string_view installName,
                                  std::string_view fileName);

SolvaneJobFiles solvaneJobFiles(std::string_view documentsPath, std::string_view installName);

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_SOLVANE_JOB_FILES_H_
