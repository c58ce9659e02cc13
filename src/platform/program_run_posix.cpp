/*
 * Runs programs on Linux. The first candidate that is a regular executable file is started with
 * posix_spawn in a process group of its own, with secrets removed from its environment, its
 * signals reset and its working folder set in the child. The runner polls waitpid every 10 ms
 * until the program ends or the limit passes. At the limit the group gets SIGTERM, then SIGKILL
 * after the grace.
 */
#include "platform/program_run.h"
#include "platform/program_spawn_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "platform/files.h"
#include "platform/text.h"

extern char** environ;

namespace kestavo::platform {
namespace {

constexpr std::chrono::milliseconds kPollInterval{10};
// How long a program asked to end at the limit has before it is killed.
constexpr std::chrono::seconds kEndGrace{2};

bool hasExeSuffix(std::string_view name) {
  return name.size() > 4 && equalsIgnoreCase(name.substr(name.size() - 4), ".exe");
}

// A folder, or a file this user may not execute, is passed over so that the next candidate is
// tried.
bool isRunnableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// Reaps `pid` when it has ended; answers whether it has.
bool reaped(pid_t pid, int& status) {
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done == 0) return false;
    // EINTR retries. Any other error, such as ECHILD for a child already reaped, counts as ended
    // so that callers stop waiting.
    if (errno != EINTR) return true;  // not our child any more: nothing to wait for
  }
}

// Ends a program that ran past its limit: its whole process group, so that what it
// started ends with it.
void endProgram(pid_t pid) {
  // The negative pid targets the process group the child leads, so the programs it started get the
  // signal too.
  kill(-pid, SIGTERM);
  int status = 0;
  const auto giveUp = std::chrono::steady_clock::now() + kEndGrace;
  while (std::chrono::steady_clock::now() < giveUp) {
    if (reaped(pid, status)) return;
    std::this_thread::sleep_for(kPollInterval);
  }
  // After the grace the group is killed outright and the child is reaped with a blocking wait, so
  // no zombie remains.
  kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// A null-terminated pointer list over `entries`, as posix_spawn takes it.
std::vector<char*> pointersTo(std::vector<std::string>& entries) {
  std::vector<char*> pointers;
  for (std::string& entry : entries) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  return pointers;
}

class RealProgramRunner : public ProgramRunner {
 public:
  ProgramRun run(const ProgramStart& start) override {
    ProgramRun result;
    std::string program;
    for (const std::string& candidate : programCandidates(start.program)) {
      if (isRunnableFile(candidate)) {
        program = candidate;
        break;
      }
    }
    if (program.empty()) {
      result.startError = ENOENT;
      return result;
    }

    std::vector<std::string> texts{program};
    texts.insert(texts.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string folder =
        start.workingFolder.empty() ? std::string() : resolvePath(start.workingFolder);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A process group of its own, so that ending it at the limit ends what it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    // setflags replaces all flags, so the signal flags and SETPGROUP are set in one call; setting
    // SETPGROUP alone would drop the signal reset.
    posix_spawnattr_setflags(&attributes, static_cast<short>(spawnWithOwnSignals(attributes) |
                                                             POSIX_SPAWN_SETPGROUP));
    std::vector<std::string> environment = environmentForChildren(environ);
    const std::vector<char*> environmentPointers = pointersTo(environment);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(),
                                  environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
      result.startError = error;
      return result;
    }

    // A limit of zero or less ends the program at the first poll that finds it still running.
    const auto deadline = std::chrono::steady_clock::now() + start.limit;
    int status = 0;
    while (!reaped(pid, status)) {
      if (std::chrono::steady_clock::now() >= deadline) {
        endProgram(pid);
        result.ended = ProgramRun::Ended::kTimedOut;
        return result;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    if (WIFSIGNALED(status)) {
      result.ended = ProgramRun::Ended::kSignalled;
      result.exitCode = WTERMSIG(status);
      return result;
    }
    result.ended = ProgramRun::Ended::kExited;
    // WEXITSTATUS gives 0 to 255, and signedExitStatus turns 248 into -8.
    result.exitCode = signedExitStatus(WEXITSTATUS(status));
    return result;
  }
};

}  // namespace

ProgramRunner& realProgramRunner() {
  static RealProgramRunner runner;
  return runner;
}

// "X.exe" tries "X" first, then "X.exe"; any other name is the only candidate.
std::vector<std::string> programCandidates(std::string_view program) {
  const std::string path = resolvePath(program);
  std::vector<std::string> candidates;
  if (hasExeSuffix(path)) candidates.push_back(resolvePath(path.substr(0, path.size() - 4)));
  candidates.push_back(path);
  return candidates;
}

// The child starts with no blocked signals, and with SIGTERM, SIGINT, SIGPIPE and SIGHUP at their
// default action, so a SIGTERM ignored by this program is not ignored by the child. The returned
// flags make posix_spawn apply both settings.
short spawnWithOwnSignals(posix_spawnattr_t& attributes) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int number : {SIGTERM, SIGINT, SIGPIPE, SIGHUP}) sigaddset(&defaults, number);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  return static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace kestavo::platform
