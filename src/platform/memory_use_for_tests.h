// For tests only: how much memory this process holds, to show that some input cannot make
// it hold more. Header-only so that the test programs of several folders can share it.
#ifndef KESTAVO_PLATFORM_MEMORY_USE_FOR_TESTS_H_
#define KESTAVO_PLATFORM_MEMORY_USE_FOR_TESTS_H_

#include <cstddef>
#include <fstream>
#include <string>

namespace kestavo::platform::testing {

// The resident set of this process in bytes (VmRSS), or 0 when the system does not say.
inline std::size_t residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

}  // namespace kestavo::platform::testing

#endif  // KESTAVO_PLATFORM_MEMORY_USE_FOR_TESTS_H_
