/*
 * Ends other processes on Linux by the file they run. Each numeric entry of /proc is a process
 * whose exe link names its executable. That target is compared with the canonical wanted path and,
 * for a name ending in ".exe", with the canonical path without that suffix. Checking whether a
 * process exists uses signal 0, which sends nothing.
 */
#include "platform/process.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace kestavo::platform {

namespace {

// realpath resolves links and "..", so the result can equal the target of a /proc exe link. A path
// it cannot resolve, such as a missing file, is compared as given.
std::string canonical(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return path;
  return buffer;
}

std::vector<std::string> executableCandidates(std::string_view executablePath) {
  std::string path = resolvePath(executablePath);
  std::vector<std::string> candidates{canonical(path)};
  if (path.size() > 4 && equalsIgnoreCase(std::string_view(path).substr(path.size() - 4), ".exe")) {
    candidates.push_back(canonical(resolvePath(path.substr(0, path.size() - 4))));
  }
  return candidates;
}

}  // namespace

int terminateProcessesRunning(std::string_view executablePath) {
  const std::vector<std::string> candidates = executableCandidates(executablePath);
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  int signalled = 0;
  const pid_t self = getpid();
  while (dirent* entry = readdir(proc)) {
    // Only numeric names under /proc are processes; entries such as "self" are skipped.
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    if (pid == self) continue;
    char link[PATH_MAX];
    std::string exeLink = std::string("/proc/") + entry->d_name + "/exe";
    ssize_t length = readlink(exeLink.c_str(), link, sizeof link - 1);
    // An exe link that cannot be read, for lack of permission or because the process ended since
    // the listing, skips that process.
    if (length <= 0) continue;
    std::string target(link, static_cast<std::size_t>(length));
    for (const std::string& candidate : candidates) {
      // The break counts a process once even when both candidates match it; a failed kill is not
      // counted.
      if (target == candidate && kill(pid, SIGTERM) == 0) {
        ++signalled;
        break;
      }
    }
  }
  closedir(proc);
  return signalled;
}

bool processIsRunning(unsigned long processId) {
  // 0 and ids beyond pid_t would ask about a process group or wrap to another id.
  if (processId == 0 || processId > static_cast<unsigned long>(INT_MAX)) return false;
  if (kill(static_cast<pid_t>(processId), 0) == 0) return true;
  // EPERM: it runs, as another user. Only ESRCH says there is no such process.
  return errno != ESRCH;
}

}  // namespace kestavo::platform
