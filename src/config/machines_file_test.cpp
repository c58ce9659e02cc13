/*
 * Checks that readMachines resets both fields on any readable file and takes untrimmed values only
 * from keys written with a space before "=", while a missing file leaves the fields untouched.
 */
#include "config/machines_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::config {
namespace {

TEST(MachinesFile, ResetsThenTakesTheNonEmptyValues) {
  const struct {
    std::string content;
    int number;
    std::string type;
  } cases[] = {
      {"MACHINE NUMBER = 12$;MACHINE TYPE = SM 74$;", 12, " SM 74"},  // untrimmed
      {"MACHINE NUMBER=12$;MACHINE TYPE=SM$;", 0, ""},  // the keys have a space before "="
      {"MACHINE NUMBER = x$;", 0, ""},
      {"", 0, ""},
  };
  platform::TempFolderForTests folder;
  const std::string path = folder / "machines.cfg";
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::writeFile(path, c.content));
    MainWindowSettings window;
    // Starting from 5 and "before" makes the reset visible: a case ends at 0 and empty unless its
    // file supplies a value.
    window.MACHINE_NO = 5;
    window.MACHINE_TYPE = "before";
    EXPECT_TRUE(readMachines(path, window));
    EXPECT_EQ(window.MACHINE_NO, c.number) << c.content;
    EXPECT_EQ(window.MACHINE_TYPE, c.type) << c.content;
  }
}

TEST(MachinesFile, MissingFileKeepsThePreviousValues) {
  platform::TempFolderForTests folder;
  MainWindowSettings window;
  window.MACHINE_NO = 7;
  window.MACHINE_TYPE = "before";
  // Nothing is written into the fresh temporary folder, so the read fails and answers false.
  EXPECT_FALSE(readMachines(folder / "machines.cfg", window));
  EXPECT_EQ(window.MACHINE_NO, 7);
  EXPECT_EQ(window.MACHINE_TYPE, "before");
}

}  // namespace
}  // namespace kestavo::config
