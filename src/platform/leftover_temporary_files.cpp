/*
 * Deletes, in one folder, the plain files whose names parse as temporary names of processes no
 * longer running. A per-run set of folders makes each folder swept only once.
 */
#include "platform/leftover_temporary_files.h"

#include "platform/process.h"
#include "platform/temporary_names.h"

namespace kestavo::platform {

ProcessQuestion processIsRunningQuestion() {
  return [](unsigned long processId) { return processIsRunning(processId); };
}

int removeLeftoverTemporaryFiles(FileSystem& files, std::string_view folder,
                                 const ProcessQuestion& isRunning) {
  // The root folder is never one whose files Kestavo deletes.
  const std::string linuxFolder = normalizePath(folder);
  // The comparison uses the normalized form, not the text as given.
  if (linuxFolder.empty() || linuxFolder == "/") return 0;
  int removed = 0;
  // The pattern narrows the listing; temporaryNameOwner then decides whether the whole name is a
  // temporary name and yields its process id.
  for (const FileInfo& entry : files.findFiles(std::string(folder) + "/.*.tmp")) {
    if (entry.isDirectory || entry.isLink) continue;
    const std::optional<unsigned long> owner = temporaryNameOwner(entry.name);
    if (!owner || isRunning(*owner)) continue;
    // The listed path keeps the listed name one component (files.h).
    if (files.deleteFile(entry.path)) ++removed;
  }
  return removed;
}

void LeftoverSweep::onceFor(FileSystem& files, const std::string& folder) {
  {
    std::lock_guard lock(mutex_);
    // insert returns false for a folder already seen. The sweep runs after the lock is released,
    // so a folder counts as seen before its sweep finishes.
    if (!seen_.insert(folder).second) return;
  }
  removeLeftoverTemporaryFiles(files, folder);
}

}  // namespace kestavo::platform
