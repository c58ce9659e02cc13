// Runs the installed program as a child process for end-to-end tests: its own working
// folder and environment, standard output and error collected, signals on demand.
#ifndef KESTAVO_TESTS_PROGRAM_RUNNER_H_
#define KESTAVO_TESTS_PROGRAM_RUNNER_H_

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace kestavo::tests {

class ProgramRunner {
 public:
  ProgramRunner(std::string program, std::string workingFolder,
                std::map<std::string, std::string> environment,
                std::vector<std::string> arguments = {})
      : program_(std::move(program)),
        workingFolder_(std::move(workingFolder)),
        environment_(std::move(environment)),
        arguments_(std::move(arguments)) {}

  ~ProgramRunner() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }

  // The program starts without this variable, whatever the test's own environment holds.
  void unsetVariable(std::string name) { unset_.push_back(std::move(name)); }

  bool start() {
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

  // Waits until standard output holds `text`; false after `limit`.
  bool waitForOutput(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      drain();
      if (stdout_.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void signal(int number) {
    if (pid_ > 0) kill(pid_, number);
  }

  // Waits for the end and answers the exit status, or -1 after `limit` (then kills).
  int waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      drain();
      int status = 0;
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
  }

  const std::string& output() {
    drain();
    return stdout_;
  }
  const std::string& errors() {
    drain();
    return stderr_;
  }

 private:
  static void drainOne(int fd, std::string& into) {
    if (fd < 0) return;
    char buffer[4096];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return;
      into.append(buffer, static_cast<std::size_t>(n));
    }
  }
  void drain() {
    drainOne(out_, stdout_);
    drainOne(err_, stderr_);
  }

  std::string program_;
  std::string workingFolder_;
  std::map<std::string, std::string> environment_;
  std::vector<std::string> arguments_;
  std::vector<std::string> unset_;
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string stdout_;
  std::string stderr_;
};

}  // namespace kestavo::tests

#endif  // KESTAVO_TESTS_PROGRAM_RUNNER_H_
