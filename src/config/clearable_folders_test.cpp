/*
 * Tests clearableFolders against a temporary home tree. The fixture builds a documents folder
 * holding the installation press7 and a sibling press8, writes Solvane's config.cfg and
 * pressconnection.xml, and reads them through readPressPaths and readPressConnection. It then
 * points the two folders that only Kestavo.cfg names at the home folder and /etc. The single test
 * builds the roots once and checks allow() for a table of folders: relative components, backslash
 * and letter-case spellings, a folder holding a settings file and, where the system can make them,
 * symbolic links.
 */
#include "config/clearable_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "config/press_connection.h"
#include "config/press_format_facts_for_tests.h"
#include "config/press_paths.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::config {
namespace {

// A home folder with a documents folder, the installation "press7" in it, and Solvane's
// settings files as Solvane writes them.
class ClearableFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& folder : {docs, docs + "/Olvar", docs + "/Olvar/press7", appData,
                                      docs + "/Olvar/press8"}) {
      ASSERT_TRUE(platform::makeDirectory(folder)) << folder;
    }
    ASSERT_TRUE(platform::writeFile(home + "/.bashrc", "keep"));
    // Solvane's backslash paths end up below the documents folder: the cases below expect this
    // preset line to allow docs/solvane/preset.
    ASSERT_TRUE(platform::writeFile(docs + "/Olvar/press7/config.cfg",
                                    "KSV PRESET PATH=\\solvane\\preset$;\r\n"));
    ASSERT_TRUE(platform::writeFile(
        docs + "/Olvar/press7/pressconnection.xml",
        "<Press><Kestavo><PressConsoleTransferPath>\\console\\in</PressConsoleTransferPath>"
        "<PressConsoleReadBackPath>\\console\\out</PressConsoleReadBackPath></Kestavo></Press>"));
    settings.autostartInFile = true;  // no Kestavo.cfg to write here
    // This fills the config.cfg folders of settings that clearableFolders reads; failing here
    // would leave them empty and the allowed cases below would fail for the wrong reason.
    ASSERT_TRUE(readPressPaths(docs + "/Olvar/press7/config.cfg", docs, settings, paths));
    ASSERT_TRUE(readPressConnection(docs + "/Olvar/press7/pressconnection.xml", docs, formats,
                                    settings, window, connection, nullptr));
    // What Kestavo.cfg or the page may say proves nothing.
    settings.PATH_INPUTPRESSDIR = home;
    settings.PATH_INPUTPRESSPRESETDIR = "/etc";
  }

  // Members are initialised in declaration order, and home, docs and appData each build on the one
  // before, so temp must stay first and the order must not change.
  platform::TempFolderForTests temp;
  const std::string home = temp.path();
  const std::string docs = home + "/Documents";
  const std::string appData = docs + "/Olvar/press7/Kestavo";
  Configuration settings;
  PressPaths paths;
  PressFormatFactsForTests formats;
  MainWindowSettings window;
  PressConnection connection;
};

TEST_F(ClearableFoldersTest, OnlyTheInstallationTreeAndSolvanesFoldersMayBeEmptied) {
  const bool linked = platform::linksCanBeMadeForTests();
  if (linked) {
    // linked-home sits inside the installation tree but leads to the home folder, and linked-data
    // leads to the data folder; both must be refused by where they lead, not by where their names
    // sit.
    ASSERT_TRUE(platform::makeLinkForTests(home, docs + "/Olvar/press7/linked-home"));
    ASSERT_TRUE(platform::makeLinkForTests(appData, docs + "/Olvar/press7/linked-data"));
  }
  // An older installation's settings kept in Solvane's preset folder.
  ASSERT_TRUE(platform::makeDirectory(docs + "/solvane"));
  ASSERT_TRUE(platform::makeDirectory(docs + "/solvane/preset"));
  ASSERT_TRUE(platform::makeDirectory(docs + "/solvane/preset/old"));
  // The name is in capitals, yet the case table expects this folder to stay protected.
  ASSERT_TRUE(platform::writeFile(docs + "/solvane/preset/old/PRESSCONNECTION.XML", "<Press/>"));
  struct Case {
    std::string folder;
    bool allowed;
  };
  // press70 shares the text prefix of press7 without lying below it, so it must be refused; the
  // backslash and letter-case spellings must be judged like the plain ones.
  const Case cases[] = {
      {"", false},
      {"/", false},
      {"/.", false},
      {"//", false},
      {"/etc", false},
      {"/etc/.", false},
      {home, false},
      {home + "/.", false},
      {docs, false},
      {docs + "/Olvar", false},
      {docs + "/Olvar/press8", false},
      {docs + "/Olvar/press70", false},
      {docs + "/Olvar/press7", false},  // config.cfg, pressconnection.xml
      {docs + "/Olvar/press7/", false},
      {docs + "/Olvar/press7/Kestavo/..", false},
      {appData, false},  // Kestavo.cfg
      {docs + "\\olvar\\PRESS7\\kestavo", false},
      {appData + "/Language", false},
      {appData + "/Diskora", false},
      {appData + "/Diskora/received", true},
      {docs + "/Olvar/press7/linked-data", false},
      {docs + "/solvane/preset/old", false},  // holds a settings file
      {docs + "/solvane/preset/new", true},
      {docs + "\\OLVAR\\Press7\\DATA_PRESS_CONSOLE", true},
      {appData + "/Temp", true},
      {docs + "/Olvar/press7/../press8", false},
      {docs + "/Olvar/press7/../../..", false},
      {docs + "/Olvar/press7/./DATA_PRESS_CONSOLE_PRESET", true},
      {docs + "/Olvar/press7/linked-home", false},
      {docs + "/Olvar/press7/linked-home/sub", false},
      {docs + "/solvane/preset", true},    // config.cfg
      {docs + "/solvane/preset/job 1", true},
      {docs + "/solvane", false},
      {docs + "/press1/xml/keyout", true},  // config.cfg's default output folder
      {docs + "/console/in", true},         // pressconnection.xml
      {docs + "/console/out", true},
      {docs + "/console", false},
  };
  // Built once, after the links and the settings file exist, so every case is judged against the
  // same roots.
  const platform::ClearingRoots roots = clearableFolders(appData, settings, connection);
  for (const Case& c : cases) {
    // Without a link the name is only a folder that is not there, allowed by its place.
    if (!linked && c.folder.find("linked-") != std::string::npos) continue;
    // The folder is streamed with a failure so that one broken case can be told apart from the
    // rest.
    EXPECT_EQ(roots.allow(c.folder), c.allowed) << c.folder;
  }
}

}  // namespace
}  // namespace kestavo::config
