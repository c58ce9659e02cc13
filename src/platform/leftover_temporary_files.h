// Removing the temporary files of whole-file writes that a killed process left behind.
//
// Only files that are certainly ours and certainly abandoned go: plain files (never a
// link or a folder) whose listed name is exactly a temporary name (temporary_names.h)
// and whose process is not running. A file of a running process is being written (by
// this process, or by another installation writing the same folder) and stays.
#ifndef KESTAVO_PLATFORM_LEFTOVER_TEMPORARY_FILES_H_
#define KESTAVO_PLATFORM_LEFTOVER_TEMPORARY_FILES_H_

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kestavo::platform {

using ProcessQuestion = std::function<bool(unsigned long processId)>;

// processIsRunning (process.h) as a ProcessQuestion.
ProcessQuestion processIsRunningQuestion();

// Removes the leftovers in `folder` (not below it); answers how many went. Empty text
// and the root folder remove nothing.
int removeLeftoverTemporaryFiles(FileSystem& files, std::string_view folder,
                                 const ProcessQuestion& isRunning = processIsRunningQuestion());

// Remembers the folders already looked at in this run, so that a folder is looked at
// once, when it is first written, and not at every write. Safe from several threads.
class LeftoverSweep {
 public:
  // removeLeftoverTemporaryFiles on `folder` unless it was looked at before.
  void onceFor(FileSystem& files, const std::string& folder);

 private:
  std::mutex mutex_;
  std::set<std::string> seen_;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_LEFTOVER_TEMPORARY_FILES_H_
