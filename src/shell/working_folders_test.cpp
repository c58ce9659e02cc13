/*
 * Checks installNameFrom against Windows, POSIX, root and relative paths, and the joining done by
 * appDataPathFor.
 */
#include "shell/working_folders.h"

#include <gtest/gtest.h>

namespace kestavo::shell {
namespace {

TEST(InstallName, FromWorkingDirectory) {
  struct Case {
    const char* workingDirectory;
    const char* installName;
  };
  // A path with no separator, or one whose last separator ends it, gives an empty name;
  // "/srv/kestavoHome/Kestavo" loses both occurrences to give "/srv/home/", then its last
  // character, leaving "home".
  const Case cases[] = {
      {"C:\\Programs\\Olvar\\Press7\\Kestavo", "press7"},
      {"C:\\Olvar\\Press7\\KESTAVO", "press7"},
      {"D:\\Tools\\Link", "link"},
      {"C:\\", ""},
      {"/opt/Press7/Kestavo", "press7"},
      {"/", ""},
      {"relative", ""},
      {"/srv/kestavoHome/Kestavo", "home"},  // every occurrence goes, then one separator
  };
  for (const Case& c : cases) {
    EXPECT_EQ(installNameFrom(c.workingDirectory), c.installName) << c.workingDirectory;
  }
}

TEST(AppDataPath, EmptyInstallNameGivesTwoSeparatorsInARow) {
  // A POSIX documents path still gets backslash joins.
  EXPECT_EQ(appDataPathFor("/home/u/Documents", "press7"),
            "/home/u/Documents\\Olvar\\press7\\Kestavo");
  EXPECT_EQ(appDataPathFor("C:\\Docs", ""), "C:\\Docs\\Olvar\\\\Kestavo");
}

}  // namespace
}  // namespace kestavo::shell
