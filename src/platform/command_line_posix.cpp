#include "platform/command_line.h"

namespace kestavo::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// The terminal reads UTF-8 already.
void useUtf8Console() {}

}  // namespace kestavo::platform
