// The program answers --version with its title text.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// Runs the command through the shell and gathers its standard output in 256-byte pieces with
// newlines kept, so the expected text ends in \n; a failed popen gives an empty string.
std::string runAndCapture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

TEST(Version, PrintsTitleText) {
  EXPECT_EQ(runAndCapture(std::string(KESTAVO_BINARY_DIR) + "/kestavo --version"),
            "Kestavo - v10.25.12.92\n");
}

}  // namespace
