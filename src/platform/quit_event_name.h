// The name of the Windows event that asks a program of ours (the connector or one of the
// tools) to quit, for programs without a console, which no Ctrl+C reaches. Shared by the
// program, the tools and the tests that end them.
#ifndef KESTAVO_PLATFORM_QUIT_EVENT_NAME_H_
#define KESTAVO_PLATFORM_QUIT_EVENT_NAME_H_

#include <string>

namespace kestavo::platform {

// "Local\Kestavo-quit-<process id>": in the user's own session, so only the user's
// programs can set it.
inline std::string quitEventName(unsigned long processId) {
  return "Local\\Kestavo-quit-" + std::to_string(processId);
}

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_QUIT_EVENT_NAME_H_
