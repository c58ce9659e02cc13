// Starting another program and waiting for it to end: with an argument vector (posix_spawn;
// CreateProcessW with the arguments quoted by the Windows rules), never through a shell
// or cmd.exe, so that no text from a job or a setting is ever interpreted as a command.
//
// On Linux a program named "X.exe" is looked for as "X", then as "X.exe", so that
// settings written for the original names keep working, and exit statuses above 127 are
// read as negative 8-bit numbers; on Windows "X.exe" is used as named ("X" is looked for
// as "X", then "X.exe") and the exit code is the program's signed 32-bit value. Either way a program that ends with -8
// reports -8.
#ifndef KESTAVO_PLATFORM_PROGRAM_RUN_H_
#define KESTAVO_PLATFORM_PROGRAM_RUN_H_

#include <chrono>

#include <string>
#include <string_view>
#include <vector>

namespace kestavo::platform {

struct ProgramRun {
  enum class Ended {
    kExited,      // `exitCode` holds what the program returned
    kNotStarted,  // no program file to start, or the start failed: `startError` says why
    kTimedOut,    // still running at the limit: it was ended, `exitCode` means nothing
    kSignalled,   // ended by a signal (`exitCode` holds its number)
  };
  Ended ended = Ended::kNotStarted;
  int exitCode = 0;
  int startError = 0;  // errno of the failed start (ENOENT, EACCES, ENOEXEC, ...)
};

// What a program was started with.
struct ProgramStart {
  // The program file; "\" and "/" both separate, letter case is resolved as for files.
  std::string program;
  // The folder it runs in; empty for this program's own.
  std::string workingFolder;
  // The arguments after the program's name, each handed over as it stands.
  std::vector<std::string> arguments;
  // How long to wait for it to end. At the limit it is asked to end (SIGTERM to its
  // process group), and killed when it has not after a short grace; on Windows it is
  // ended at once with what it started (its job object).
  std::chrono::milliseconds limit{std::chrono::hours(24)};
};

// The seam through which components start programs, so that tests can stand in for it.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Starts the program, waits for it to end or for the limit, and says how it ended.
  virtual ProgramRun run(const ProgramStart& start) = 0;
};

// Starts programs on this machine.
ProgramRunner& realProgramRunner();

// The files tried for `program`, in order (on Linux "X.exe" gives "X", then "X.exe"; on
// Windows "X.exe" is used as named, and "X" gives "X", then "X.exe").
std::vector<std::string> programCandidates(std::string_view program);

// The command line that hands `arguments` (the program's name first) over to a Windows
// program as they stand, quoted by the rules its start-up code splits by: an argument
// with a space, tab or quote, or an empty one, is quoted; backslashes are doubled only
// where they come before a quote.
std::string windowsCommandLine(const std::vector<std::string>& arguments);

// Whether the environment variable `name` holds a secret of this program (the FTP
// password KESTAVO_FTP_PASSWORD, and any other KESTAVO_ variable whose name holds
// PASSWORD, SECRET or TOKEN), which no started program may see. The name as spelled; on
// Windows, where variable names ignore letter case, the caller passes it in capitals.
bool isSecretVariable(std::string_view name);

// The environment a started program gets: this program's own, secrets left out. Entries
// are "NAME=value"; `environment` is a null-terminated list as `environ` is.
std::vector<std::string> environmentForChildren(char* const* environment);

// An 8-bit exit status as the signed number the program returned (248 gives -8).
int signedExitStatus(int status);

// A Windows exit code as the signed 32-bit number the program returned (0xFFFFFFF8
// gives -8).
int signedExitCode(unsigned long code);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_PROGRAM_RUN_H_
