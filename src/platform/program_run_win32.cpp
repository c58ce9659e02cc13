// Starting programs on Windows: CreateProcessW with a command line quoted by the Windows
// rules (never through cmd.exe), in a job object so that ending it at its limit ends what
// it started too.
#include <windows.h>

#include <cerrno>
#include <cwchar>

#include "platform/program_run.h"
#include "platform/program_start_win32.h"
#include "platform/utf16_win32.h"

namespace kestavo::platform {
namespace {

// Closes the handle it holds when destroyed. Null and INVALID_HANDLE_VALUE both count as no
// handle. Copying is deleted, so no handle is closed twice.
class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

class RealProgramRunner : public ProgramRunner {
 public:
  // Starts the first existing candidate suspended, puts it in a new job object, resumes it and
  // waits up to the limit. Past the limit, the whole job, or the process alone if it could not
  // join the job, ends with code 1. This runner never reports kSignalled.
  ProgramRun run(const ProgramStart& start) override {
    ProgramRun result;
    std::string program;
    for (const std::string& candidate : programCandidates(start.program)) {
      if (win32::isProgramFile(candidate)) {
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
    // Suspended until it is in its job, so that nothing it starts escapes the job.
    const win32::StartedProcess started = win32::createProcess(
        program, texts, start.workingFolder, CREATE_SUSPENDED, false);
    if (started.process == nullptr) {
      result.startError = started.error;
      return result;
    }
    const Handle process(started.process);
    const Handle thread(started.thread);
    const Handle job(CreateJobObjectW(nullptr, nullptr));
    // Without a job the program still runs, but only the process itself is ended at the limit.
    const bool inJob = job.get() != nullptr && AssignProcessToJobObject(job.get(), process.get());
    ResumeThread(thread.get());

    // A negative limit becomes 0, an immediate check. INFINITE would wait forever, so a longer
    // limit is capped one below it; the 24-hour default is 86,400,000 ms, far beneath.
    const auto limit = start.limit.count() < 0 ? 0 : start.limit.count();
    const DWORD wait = limit >= static_cast<long long>(INFINITE) ? INFINITE - 1
                                                                 : static_cast<DWORD>(limit);
    if (WaitForSingleObject(process.get(), wait) != WAIT_OBJECT_0) {
      if (inJob) {
        TerminateJobObject(job.get(), 1);
      } else {
        TerminateProcess(process.get(), 1);
      }
      // Termination is given up to five seconds to take effect; kTimedOut is reported either way.
      WaitForSingleObject(process.get(), 5000);
      result.ended = ProgramRun::Ended::kTimedOut;
      return result;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    result.ended = ProgramRun::Ended::kExited;
    result.exitCode = signedExitCode(code);
    return result;
  }
};

}  // namespace

namespace win32 {

// Only "/" becomes "\"; letter case and ".." stay as written.
std::string nativePath(std::string_view path) {
  std::string native(path);
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  return native;
}

// Any existing entry that is not a folder counts; whether it can run is left to CreateProcessW,
// whose error errnoOfStart then maps.
bool isProgramFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(toUtf16(nativePath(path)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Maps a CreateProcessW error to the errno kept in ProgramRun::startError; any error not listed
// becomes EINVAL.
int errnoOfStart(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return ENOEXEC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EINVAL;
  }
}

namespace {

// `name` in capitals as Windows folds it when it compares variable names (the file
// system's casing table, not a language's), so that "Kestavo_Ftp_Password" is known for
// the KESTAVO_FTP_PASSWORD it is to every program that reads it.
std::wstring foldedVariableName(std::wstring_view name) {
  if (name.empty()) return {};
  std::wstring folded(name.size(), L'\0');
  // The output buffer is the input's length. If uppercasing fails or does not fit, the name is
  // used as it stands.
  const int written = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(),
                                    static_cast<int>(name.size()), folded.data(),
                                    static_cast<int>(folded.size()), nullptr, nullptr, 0);
  if (written <= 0) return std::wstring(name);
  folded.resize(static_cast<std::size_t>(written));
  return folded;
}

}  // namespace

std::wstring environmentBlockForChildren() {
  std::wstring block;
  wchar_t* const strings = GetEnvironmentStringsW();
  if (strings == nullptr) return block;
  // The block holds NUL-terminated entries and ends with an empty one; each step skips one entry
  // and its NUL.
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    // Entries such as "=C:=C:\work" (a drive's current folder) start with their "=".
    const std::size_t equals = text.find(L'=', 1);
    if (isSecretVariable(fromUtf16(foldedVariableName(text.substr(0, equals))))) continue;
    block.append(text);
    block.push_back(L'\0');
  }
  FreeEnvironmentStringsW(strings);
  // The extra NUL after the last entry ends the block, as CreateProcessW reads it with
  // CREATE_UNICODE_ENVIRONMENT.
  block.push_back(L'\0');
  return block;
}

// Builds the wide program path, the quoted command line (arguments[0] being the program's name),
// the folder and the filtered environment. When output is discarded, NUL is opened as an
// inheritable handle and given as all three standard handles, and handles are inherited only then.
// The caller owns the returned process and thread handles; on failure `error` holds an errno.
StartedProcess createProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& workingFolder, DWORD flags, bool outputDiscarded) {
  StartedProcess started;
  const std::wstring application = toUtf16(nativePath(program));
  std::wstring commandLine = toUtf16(windowsCommandLine(arguments));
  const std::wstring folder = toUtf16(nativePath(workingFolder));
  std::wstring environment = environmentBlockForChildren();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE nul = INVALID_HANDLE_VALUE;
  if (outputDiscarded) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inheritable, OPEN_EXISTING, 0, nullptr);
    if (nul != INVALID_HANDLE_VALUE) {
      startup.dwFlags |= STARTF_USESTDHANDLES;
      startup.hStdInput = nul;
      startup.hStdOutput = nul;
      startup.hStdError = nul;
    }
  }
  PROCESS_INFORMATION information{};
  const BOOL created = CreateProcessW(
      application.c_str(), commandLine.data(), nullptr, nullptr,
      nul != INVALID_HANDLE_VALUE ? TRUE : FALSE, flags | CREATE_UNICODE_ENVIRONMENT,
      environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup, &information);
  // The error is read right away, before CloseHandle can change the last error.
  const DWORD error = GetLastError();
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!created) {
    started.error = errnoOfStart(error);
    return started;
  }
  started.process = information.hProcess;
  started.thread = information.hThread;
  return started;
}

}  // namespace win32

ProgramRunner& realProgramRunner() {
  static RealProgramRunner runner;
  return runner;
}

// The name as written is always tried first. Only a name without a ".exe" suffix gets a second
// candidate with ".exe" appended. "| 0x20" folds ASCII capitals, so ".EXE" and ".Exe" count as the
// suffix.
std::vector<std::string> programCandidates(std::string_view program) {
  // A name written for Linux ("<folder>/diskora") finds the program file "diskora.exe".
  std::vector<std::string> candidates{std::string(program)};
  const bool hasExe = program.size() > 4 && (program[program.size() - 4] == '.') &&
                      (program[program.size() - 3] | 0x20) == 'e' &&
                      (program[program.size() - 2] | 0x20) == 'x' &&
                      (program[program.size() - 1] | 0x20) == 'e';
  if (!hasExe) candidates.push_back(std::string(program) + ".exe");
  return candidates;
}

}  // namespace kestavo::platform
