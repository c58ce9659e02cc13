/*
 * Table tests for normalizePath and wildcardMatch; each failure prints the input that caused it.
 */
#include <gtest/gtest.h>

#include "platform/files.h"

namespace kestavo::platform {
namespace {

TEST(NormalizePathTest, Table) {
  struct Case {
    std::string_view path;
    std::string_view expected;
  };
  // The fifth path is, in source, '\', '\', '/', '\' then "store": the third character is a
  // separator, so no network prefix is kept and the run collapses to one '/'.
  const Case cases[] = {
      {"data\\Log\\x.log", "data/Log/x.log"},
      {"data\\\\Log\\\\x.log", "data/Log/x.log"},
      {"data//Log//x.log", "data/Log/x.log"},
      {"\\statusKestavo.xml", "/statusKestavo.xml"},
      {"\\\\/\\store", "/store"},
      {"folder\\", "folder/"},
      {"name.ext", "name.ext"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizePath(c.path), c.expected) << c.path;
}

TEST(WildcardMatchTest, Table) {
  struct Case {
    std::string_view pattern;
    std::string_view name;
    bool expected;
  };
  // "README" fails "*.*" directly, then matches the "*" left after dropping ".*". "ry4" has no
  // dot, but "*.ry4" ends in neither ".*" nor '.', so it stays false.
  const Case cases[] = {
      {"*.ry4", "JOB.RY4", true},
      {"*.ry4", "job.ry4.bak", false},
      {"*.ry4", "ry4", false},
      {"*.*", "JOB.RY4", true},
      {"*.*", "README", true},  // "*.*" also lists names without an extension
      {"*.*", ".hidden", true},
      {"*.", "README", true},  // "*." lists only names without an extension
      {"*.", "JOB.RY4", false},
      {"AppVersion*.txt", "appversion_8.08.49.TXT", true},
      {"AppVersion*.txt", "AppVersion.txt.old", false},
      {"job?.xml", "JOB1.xml", true},
      {"job?.xml", "job.xml", false},
      {"*", "anything.at.all", true},
      {"a*b*c", "aXXbYYbZc", true},
      {"a*b*c", "aXXbYYbZ", false},
      {"exact.cfg", "EXACT.CFG", true},
      {"", "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.expected) << c.pattern << " vs " << c.name;
  }
}

}  // namespace
}  // namespace kestavo::platform
