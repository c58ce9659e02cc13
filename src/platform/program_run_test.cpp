// What the program starts of both systems share: the exit statuses and the Windows
// command line.
#include "platform/program_run.h"

#include <gtest/gtest.h>

namespace kestavo::platform {
namespace {

TEST(SignedExitStatus, ReadsStatusesAbove127AsNegative) {
  struct Case {
    int status;
    int code;
  };
  // Statuses 128 to 255 become status − 256, so 128 gives -128 and 255 gives -1; 127 stays
  // positive.
  for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{127, 127}, Case{128, -128},
                        Case{248, -8}, Case{255, -1}}) {
    EXPECT_EQ(signedExitStatus(c.status), c.code) << c.status;
  }
}

TEST(SignedExitCode, ReadsAWindowsExitCodeAsSigned32Bit) {
  struct Case {
    unsigned long code;
    int value;
  };
  // The cases bracket the sign bit: 0x7FFFFFFF is the largest positive value and 0x80000000 the
  // smallest negative. The latter is written -2147483647 - 1 because 2147483648 does not fit an
  // int.
  for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{255, 255}, Case{0xFFFFFFF8UL, -8},
                        Case{0x7FFFFFFFUL, 2147483647}, Case{0x80000000UL, -2147483647 - 1}}) {
    EXPECT_EQ(signedExitCode(c.code), c.value) << c.code;
  }
}

// Each argument comes back whole from the Windows start-up code's split.
TEST(WindowsCommandLine, QuotesByTheWindowsRules) {
  struct Case {
    std::vector<std::string> arguments;
    const char* line;
  };
  // For a\\"b, the two backslashes before the quote become four plus one that escapes the quote. A
  // trailing backslash is doubled before the closing quote, while one inside the argument stays
  // single.
  const Case cases[] = {
      {{"C:\\Tools\\Diskora.exe", "1", "M"}, "C:\\Tools\\Diskora.exe 1 M"},
      {{"C:\\Program Files\\x.exe"}, "\"C:\\Program Files\\x.exe\""},
      {{"p", ""}, "p \"\""},
      {{"p", "two words"}, "p \"two words\""},
      {{"p", "say \"hi\""}, "p \"say \\\"hi\\\"\""},
      {{"p", "back\\slash"}, "p back\\slash"},
      {{"p", "end\\ "}, "p \"end\\ \""},
      {{"p", "folder\\ name\\"}, "p \"folder\\ name\\\\\""},
      {{"p", "a\\\\\"b"}, "p \"a\\\\\\\\\\\"b\""},
      {{"p", "tab\there"}, "p \"tab\there\""},
      {{"p", "%PATH%&|<>^"}, "p %PATH%&|<>^"},
  };
  for (const Case& c : cases) EXPECT_EQ(windowsCommandLine(c.arguments), c.line) << c.line;
}

}  // namespace
}  // namespace kestavo::platform
