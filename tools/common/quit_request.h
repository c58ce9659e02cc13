// How our tools learn that they should stop: SIGTERM or SIGINT (Ctrl+C), and on Windows
// also the named quit event that the tests, or a commissioning script, set for a tool
// that has no console to receive Ctrl+C.
#ifndef KESTAVO_TOOLS_COMMON_QUIT_REQUEST_H_
#define KESTAVO_TOOLS_COMMON_QUIT_REQUEST_H_

#include <csignal>

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <thread>

#include "platform/quit_event_name.h"
#endif

namespace kestavo::tools {

// `handler` runs as a signal handler would, with SIGTERM for the quit event: it may only
// set a flag (or end the program).
inline void onQuitRequest(void (*handler)(int)) {
  std::signal(SIGTERM, handler);
  std::signal(SIGINT, handler);
#ifdef _WIN32
  const std::string name = platform::quitEventName(GetCurrentProcessId());
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  if (event == nullptr) return;
  std::thread([event, handler] {
    if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0) handler(SIGTERM);
  }).detach();
#endif
}

}  // namespace kestavo::tools

#endif  // KESTAVO_TOOLS_COMMON_QUIT_REQUEST_H_
