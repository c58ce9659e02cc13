/*
 * Checks that the settings files lie beside the Kestavo data folder and that only a last component
 * equal to Kestavo, in any case, is dropped.
 */
#include "config/press_settings_paths.h"

#include <gtest/gtest.h>

namespace kestavo::config {
namespace {

TEST(PressSettingsPaths, LieInTheParentOfTheDataFolder) {
  const PressSettingsPaths paths = pressSettingsPaths("/home/u/Docs\\Olvar\\press7\\Kestavo");
  EXPECT_EQ(paths.configCfg, "/home/u/Docs\\Olvar\\press7\\config.cfg");
  EXPECT_EQ(paths.machinesCfg, "/home/u/Docs\\Olvar\\press7\\machines.cfg");
  EXPECT_EQ(paths.currentJobCfg, "/home/u/Docs\\Olvar\\press7\\currentjob.cfg");
  // The three .cfg names are joined with '\' but the XML name with '/', so the same folder gets
  // both separators.
  EXPECT_EQ(paths.pressConnectionXml, "/home/u/Docs\\Olvar\\press7/pressconnection.xml");
}

TEST(PressSettingsPaths, DropOnlyATrailingKestavoComponent) {
  EXPECT_EQ(installationDataFolder("/d/Olvar/p/KESTAVO"), "/d/Olvar/p");
  // Only the last separator is cut, so of the doubled backslash one stays behind.
  EXPECT_EQ(installationDataFolder("/d/Olvar\\\\Kestavo"), "/d/Olvar\\");
  EXPECT_EQ(installationDataFolder("/d/kestavo/data"), "/d/kestavo/data");
  EXPECT_EQ(installationDataFolder("/d/MyKestavo"), "/d/MyKestavo");
  // Without a separator nothing can be dropped, even when the whole path is Kestavo.
  EXPECT_EQ(installationDataFolder("Kestavo"), "Kestavo");
}

}  // namespace
}  // namespace kestavo::config
