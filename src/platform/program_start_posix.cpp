/*
 * Starts a program without waiting for it. Each path from programCandidates is tried in turn until
 * one is executable and spawns. The child gets /dev/null as its standard streams, only its own
 * path as argument, and the environment from environmentForChildren. A detached thread waits on
 * each started child so that it is reaped when it ends.
 */
#include "platform/program_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/program_run.h"
#include "platform/program_spawn_posix.h"

extern char** environ;

namespace kestavo::platform {

bool startProgram(std::string_view path) {
  for (const std::string& program : programCandidates(path)) {
    if (access(program.c_str(), X_OK) != 0) continue;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char> name(program.begin(), program.end());
    name.push_back('\0');
    char* argv[] = {name.data(), nullptr};
    // environmentPointers points into these strings' buffers, so environment must stay alive until
    // posix_spawn returns.
    std::vector<std::string> environment = environmentForChildren(environ);
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment) environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // spawnWithOwnSignals fills the attributes and answers the flags that make them take effect.
    posix_spawnattr_setflags(&attributes, spawnWithOwnSignals(attributes));
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv,
                                  environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // A failed spawn moves on to the next candidate; false comes only once every candidate has
    // failed.
    if (error != 0) continue;
    std::thread([pid] {
      int status = 0;
      waitpid(pid, &status, 0);
    }).detach();
    return true;
  }
  return false;
}

}  // namespace kestavo::platform
