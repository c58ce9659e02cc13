// Start-up: finds the working folders, refuses an unsupported system or a second copy
// of the same installation, loads the configuration and the language texts, refuses an
// unknown press format, and runs the main dialog until Quit.
#ifndef KESTAVO_SHELL_KESTAVO_APP_H_
#define KESTAVO_SHELL_KESTAVO_APP_H_

#include <cstdio>
#include <string>

#include "config/configuration.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/instance_lock.h"
#include "shell/working_folders.h"

namespace kestavo::shell {

class StateObserver;

class KestavoApp {
 public:
  KestavoApp(platform::Clock& clock, StateObserver& observer, std::FILE* messages = stderr);

  // Every log line of the run is also written to `stream` (null: none), for a journal.
  void mirrorLogTo(std::FILE* stream) { logMirror_ = stream; }
  // Where the operator page's address is printed (standard output unless set; null:
  // nowhere).
  void printPageAddressTo(std::FILE* stream) { pageOutput_ = stream; }
  // Runs as the Windows icon program: the state in the notification area, start-up
  // messages in message boxes rather than on `messages`.
  void showInNotificationArea() { iconMode_ = true; }

  // Runs the whole program; answers the process exit status: 0 after Quit or when
  // another copy of the installation runs, 1 when start-up is refused.
  int run();

  // OSInfo in `appPath` answers version 6.1 or later.
  static bool checkWindowsVersion(const std::string& appPath);

  const WorkingFolders& folders() const { return folders_; }
  config::Configuration& configuration() { return configuration_; }

 private:
  // A start-up message: a box in the icon mode (waiting for OK when `wait` says so),
  // else a line on `messages`.
  void message(const std::string& text, platform::MessageWait wait = platform::MessageWait::kUntilClosed);

  platform::Clock& clock_;
  StateObserver& observer_;
  std::FILE* messages_;
  std::FILE* logMirror_ = nullptr;
  std::FILE* pageOutput_ = stdout;
  bool iconMode_ = false;
  WorkingFolders folders_;
  config::Configuration configuration_;
  platform::InstanceLock instanceLock_;
};

}  // namespace kestavo::shell

#endif  // KESTAVO_SHELL_KESTAVO_APP_H_
