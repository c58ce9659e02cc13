/*
 * Checks safeFileNameComponent against a table of inputs and expected results.
 */
#include "platform/file_name.h"

#include <gtest/gtest.h>

namespace kestavo::platform {
namespace {

TEST(SafeFileNameComponent, KeepsOrdinaryNamesAndDefusesTheRest) {
  struct Case {
    std::string name;
    std::string safe;
  };
  // Empty input stays empty, and a single leading dot is kept.
  const Case cases[] = {
      {"Job 4711 Müller", "Job 4711 Müller"},
      {"", ""},
      {"..", "__"},
      {"../../etc/passwd", "______etc_passwd"},
      {"a\\b/c", "a_b_c"},
      {"x...y", "x__.y"},
      {std::string("tab\there\nnew\x7f", 13), "tab_here_new_"},
      {".hidden", ".hidden"},
  };
  // The input is printed with each failure, so the failing case is named.
  for (const Case& c : cases) EXPECT_EQ(safeFileNameComponent(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace kestavo::platform
