/*
 * Checks readCurrentJobSettings against files written into a temporary folder; each case starts
 * from preset values (true, 9, "before.xml"), so the expectations show which settings a file
 * replaces and which it leaves alone.
 */
#include "config/current_job_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::config {
namespace {

TEST(CurrentJobSettings, TakesThePresentValuesOnly) {
  const struct {
    std::string content;
    bool borderKeyControl;
    int borderKey;
    std::string lastTemplate;
  } cases[] = {
      {"BORDER KEY CONTROL KBA=ON$;BODER KEY KBA=4$;LAST SELECTED TEMPLATE=a.xml$;", true, 4,
       "a.xml"},
      {"BORDER KEY CONTROL KBA=OFF$;", false, 9, "before.xml"},
      {"BORDER KEY CONTROL KBA= ON$;", false, 9, "before.xml"},  // taken as written
      {"BODER KEY KBA=$;LAST SELECTED TEMPLATE=$;", true, 9, "before.xml"},
      {"", true, 9, "before.xml"},
  };
  platform::TempFolderForTests folder;
  const std::string path = folder / "currentjob.cfg";
  for (const auto& c : cases) {
    // The same path is rewritten for every case, so each read sees only that case's content.
    ASSERT_TRUE(platform::writeFile(path, c.content));
    PressPaths paths;
    // The preset values differ from the struct defaults, so an untouched field can be told apart
    // from a reset one.
    paths.borderKeyControlKba = true;
    paths.borderKeyKba = 9;
    paths.lastSelectedTemplate = "before.xml";
    EXPECT_TRUE(readCurrentJobSettings(path, paths));
    EXPECT_EQ(paths.borderKeyControlKba, c.borderKeyControl) << c.content;
    EXPECT_EQ(paths.borderKeyKba, c.borderKey) << c.content;
    EXPECT_EQ(paths.lastSelectedTemplate, c.lastTemplate) << c.content;
  }
}

TEST(CurrentJobSettings, MissingFileChangesNothing) {
  platform::TempFolderForTests folder;
  PressPaths paths;
  EXPECT_FALSE(readCurrentJobSettings(folder / "currentjob.cfg", paths));
  // A fresh PressPaths holds -1 for the border key, and a file that cannot be read must leave it
  // there.
  EXPECT_EQ(paths.borderKeyKba, -1);
}

}  // namespace
}  // namespace kestavo::config
