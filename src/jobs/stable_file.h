// Waiting until another program has finished writing a file before it is read.
#ifndef KESTAVO_JOBS_STABLE_FILE_H_
#define KESTAVO_JOBS_STABLE_FILE_H_

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace kestavo::jobs {

// Polls the size of the first file matching folder + "/" + name (or the folder text
// alone when name is empty) up to 10 times, 2 ms apart, until two polls agree. Answers
// the listed file's path (or the folder text unchanged when name is empty) once the size
// is stable and not 0; empty text when the file is missing, empty or still growing.
std::string waitForStableFile(platform::Clock& clock, std::string_view folder,
                              std::string_view name);

}  // namespace kestavo::jobs

#endif  // KESTAVO_JOBS_STABLE_FILE_H_
