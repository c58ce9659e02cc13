// Runs a built program as a child process for end-to-end tests: its own working folder
// and environment, standard output and error collected, and the ways a user or the
// system ends a program: asked to quit (SIGTERM; on Windows its quit event), interrupted
// (SIGINT; on Windows the same quit event, as there is no console to send Ctrl+C in), or
// killed.
#ifndef KESTAVO_PLATFORM_CHILD_PROCESS_FOR_TESTS_H_
#define KESTAVO_PLATFORM_CHILD_PROCESS_FOR_TESTS_H_

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/quit_event_name.h"
#ifdef _WIN32
#include "platform/utf16_win32.h"
#endif

namespace kestavo::platform::testing {

// The file name of a program of the build: "kestavo" gives "kestavo.exe" on Windows.
inline std::string executableName(const std::string& name) {
#ifdef _WIN32
  return name + ".exe";
#else
  return name;
#endif
}

// The file name of a library of the build that the program loads: "OSInfo" gives
// "OSInfo.so" on Linux and "OSInfo.dll" on Windows.
inline std::string libraryName(const std::string& name) {
#ifdef _WIN32
  return name + ".dll";
#else
  return name + ".so";
#endif
}

class ChildProcess {
 public:
  ChildProcess(std::string program, std::string workingFolder,
               std::map<std::string, std::string> environment,
               std::vector<std::string> arguments = {})
      : program_(std::move(program)),
        workingFolder_(std::move(workingFolder)),
        environment_(std::move(environment)),
        arguments_(std::move(arguments)) {}

  ~ChildProcess() {
    if (running()) {
      kill();
      waitForExit(std::chrono::seconds(10));
    }
    closePipes();
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The program starts without this variable, whatever the test's own environment holds.
  void unsetVariable(std::string name) { unset_.push_back(std::move(name)); }

  bool start();

  // Waits until standard output holds `text`; false after `limit`.
  bool waitForOutput(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      drain();
      if (stdout_.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void askToQuit();
  void interrupt();
  void kill();

  // Waits for the end and answers the exit status, or -1 after `limit` (then kills). A
  // program ended by a signal answers 128 + the signal's number.
  int waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(20));

  const std::string& output() {
    drain();
    return stdout_;
  }
  const std::string& errors() {
    drain();
    return stderr_;
  }

 private:
  bool running() const;
  void drain();
  void closePipes();

  std::string program_;
  std::string workingFolder_;
  std::map<std::string, std::string> environment_;
  std::vector<std::string> arguments_;
  std::vector<std::string> unset_;
  std::string stdout_;
  std::string stderr_;
#ifdef _WIN32
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
  HANDLE out_ = nullptr;
  HANDLE err_ = nullptr;
#else
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
#endif
};

#ifdef _WIN32

namespace detail {

// One argument as the C runtime's command-line parser reads it back.
inline std::wstring quotedArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

inline void drainPipe(HANDLE pipe, std::string& into) {
  if (pipe == nullptr) return;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
    char buffer[4096];
    DWORD read = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) ||
        read == 0) {
      return;
    }
    // A Windows program's C runtime writes "\r\n" for each "\n" into a pipe; the tests
    // read lines as the program wrote them. A "\r" that ended the last read may
    // belong to a "\n" of this one.
    const std::size_t from = into.empty() ? 0 : into.size() - 1;
    into.append(buffer, read);
    std::size_t to = from;
    for (std::size_t at = from; at < into.size(); ++at) {
      if (into[at] == '\r' && at + 1 < into.size() && into[at + 1] == '\n') continue;
      into[to++] = into[at];
    }
    into.resize(to);
  }
}

}  // namespace detail

inline bool ChildProcess::start() {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outWrite = nullptr;
  HANDLE errWrite = nullptr;
  if (!CreatePipe(&out_, &outWrite, &inheritable, 1 << 16) ||
      !CreatePipe(&err_, &errWrite, &inheritable, 1 << 16)) {
    return false;
  }
  SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_, HANDLE_FLAG_INHERIT, 0);

  // The test's own environment, changed as asked, as a sorted UTF-16 block.
  std::map<std::wstring, std::wstring> variables;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
      const std::wstring text(entry);
      const std::size_t equals = text.find(L'=', 1);
      if (equals != std::wstring::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : environment_) variables[win32::toUtf16(name)] = win32::toUtf16(value);
  for (const std::string& name : unset_) variables.erase(win32::toUtf16(name));
  std::wstring block;
  for (const auto& [name, value] : variables) block += name + L"=" + value + L'\0';
  block += L'\0';

  std::wstring commandLine = detail::quotedArgument(win32::toUtf16(program_));
  for (const std::string& argument : arguments_) {
    commandLine += L" " + detail::quotedArgument(win32::toUtf16(argument));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION created{};
  // The program is the command line's first word, not a separate name: that way wine
  // also starts this machine's own programs (Debian's python), which it will not take
  // as an application name.
  const std::wstring folder = win32::toUtf16(workingFolder_);
  const BOOL started = CreateProcessW(
      nullptr, commandLine.data(), nullptr, nullptr, TRUE,
      CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP, block.data(),
      folder.empty() ? nullptr : folder.c_str(), &startup, &created);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (!started) return false;
  // wine starts a program of this machine detached, without a handle: such a child is
  // not running as far as this class can tell, and has nothing to wait for.
  if (created.hThread != nullptr) CloseHandle(created.hThread);
  process_ = created.hProcess;
  processId_ = created.dwProcessId;
  return true;
}

inline bool ChildProcess::running() const { return process_ != nullptr; }

// A program without a console (as under ctest) cannot be sent Ctrl+Break: the program
// and our tools take the request through their quit event instead, once they have made it.
// A child that never makes one is ended.
inline void ChildProcess::askToQuit() {
  if (!running()) return;
  const std::wstring name = win32::toUtf16(quitEventName(processId_));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str())) {
      SetEvent(event);
      CloseHandle(event);
      return;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    Sleep(20);
  }
  if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, processId_)) TerminateProcess(process_, 1);
}
inline void ChildProcess::interrupt() { askToQuit(); }
inline void ChildProcess::kill() {
  if (running()) TerminateProcess(process_, 128 + 9);
}

inline int ChildProcess::waitForExit(std::chrono::milliseconds limit) {
  if (!running()) return -1;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    drain();
    if (WaitForSingleObject(process_, 10) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(process_, &code);
      CloseHandle(process_);
      process_ = nullptr;
      drain();
      return static_cast<int>(code);
    }
  }
  TerminateProcess(process_, 1);
  WaitForSingleObject(process_, 5000);
  CloseHandle(process_);
  process_ = nullptr;
  return -1;
}

inline void ChildProcess::drain() {
  detail::drainPipe(out_, stdout_);
  detail::drainPipe(err_, stderr_);
}

inline void ChildProcess::closePipes() {
  if (out_ != nullptr) CloseHandle(out_);
  if (err_ != nullptr) CloseHandle(err_);
  out_ = err_ = nullptr;
}

#else

inline bool ChildProcess::start() {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return false;
  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    if (chdir(workingFolder_.c_str()) != 0) _exit(127);
    // Tests run under a service manager too; whether the program thinks so is the test's
    // choice.
    unsetenv("JOURNAL_STREAM");
    for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : unset_) unsetenv(name.c_str());
    std::vector<char*> argv{program_.data()};
    for (std::string& argument : arguments_) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program_.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  out_ = outPipe[0];
  err_ = errPipe[0];
  fcntl(out_, F_SETFL, O_NONBLOCK);
  fcntl(err_, F_SETFL, O_NONBLOCK);
  return true;
}

inline bool ChildProcess::running() const { return pid_ > 0; }

inline void ChildProcess::askToQuit() {
  if (running()) ::kill(pid_, SIGTERM);
}
inline void ChildProcess::interrupt() {
  if (running()) ::kill(pid_, SIGINT);
}
inline void ChildProcess::kill() {
  if (running()) ::kill(pid_, SIGKILL);
}

inline int ChildProcess::waitForExit(std::chrono::milliseconds limit) {
  if (!running()) return -1;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    drain();
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      drain();
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return -1;
}

inline void ChildProcess::drain() {
  char buffer[4096];
  for (auto [fd, into] : {std::pair{out_, &stdout_}, std::pair{err_, &stderr_}}) {
    if (fd < 0) continue;
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      into->append(buffer, static_cast<std::size_t>(n));
    }
  }
}

inline void ChildProcess::closePipes() {
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
  out_ = err_ = -1;
}

#endif

}  // namespace kestavo::platform::testing

#endif  // KESTAVO_PLATFORM_CHILD_PROCESS_FOR_TESTS_H_
