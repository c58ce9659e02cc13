/*
 * Exercises readPressPaths on a real config.cfg in a temporary folder. The cases cover creation
 * and defaults, each key, the "$;" value terminator, flag spelling, the read limit, the water
 * values, rebuilding the ductor table, and the two failing-file cases. Each read rewrites the
 * whole file through readWith. configuration_ and paths_ persist between reads within a test, so a
 * test can check what a read overwrites or leaves alone.
 */
#include "config/press_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::config {
namespace {

// Only ever concatenated, so it need not exist.
const std::string kDocs = "/Home/User/Documents";

using Water = std::array<int, kWaterValueCount>;

class PressPathsTest : public ::testing::Test {
 protected:
  bool readWith(const std::string& content) {
    EXPECT_TRUE(platform::writeFile(path_, content));
    return readPressPaths(path_, kDocs, configuration_, paths_);
  }

  platform::TempFolderForTests folder_;
  // folder_ is declared before path_, so it is constructed first and path_ can be built from it.
  std::string path_ = folder_ / "config.cfg";
  Configuration configuration_;
  PressPaths paths_;
};

// The field is set to a non-default value first, to show that even an empty file overwrites it.
TEST_F(PressPathsTest, MissingFileIsCreatedAndGivesTheDefaults) {
  paths_.borderKeyKba = 3;
  ASSERT_TRUE(readPressPaths(path_, kDocs, configuration_, paths_));
  EXPECT_TRUE(platform::fileExists(path_));
  EXPECT_EQ(configuration_.PATH_PRESETDIR, kDocs + "\\press1\\xml\\preset");
  EXPECT_EQ(configuration_.PATH_TOPRESSDIR, kDocs + "\\press1\\xml\\keyout");
  EXPECT_EQ(configuration_.PATH_SCANDIR, kDocs + "\\press1\\xmldensity");
  EXPECT_EQ(configuration_.PATH_SCANTMPDIR, kDocs + "\\press1\\xmldensity\\TMP");
  EXPECT_EQ(configuration_.PATH_FROMPRESSDIR, kDocs + "\\press1\\xml\\keyin");
  // The command folder starts from the lower-cased documents folder.
  EXPECT_EQ(configuration_.PATH_COMMANDSDIR, "/home/user/documents\\commands");
  // This folder started empty, so it takes the command folder.
  EXPECT_EQ(configuration_.PATH_PELLAM_COMMANDSDIR, "/home/user/documents\\commands");
  EXPECT_EQ(paths_.borderKeyKba, -1);
  EXPECT_EQ(paths_, PressPaths());
}

TEST_F(PressPathsTest, ReadsEveryKey) {
  // A folder that is already set is kept, not replaced by the command folder.
  configuration_.PATH_PELLAM_COMMANDSDIR = "/pellam";
  // Only "$;" ends a value, so ";" inside "BLK:1;" is kept. Surrounding spaces are trimmed (" \\s
  // " gives "\\s"), and the "\r\n" before the next key does not hide that key.
  ASSERT_TRUE(readWith(
      "KSV PRESET PATH=\\p$;\r\nKSV OUTPUT PATH=\\o$;KSV SCAN PATH= \\s $;KSV INPUT PATH=\\i$;"
      "KSV COMMAND PATH=\\Cmd$;ACTIVATE_2CARDS_MITSUBISHI=ON$;COLORS NUMBERING=BLK:1;$;"
      "KBA COL STANDARD COLORS=OFF$;SETUP_KBA_DYNAMIC_DUCTOR_INTERVAL=CYCLE10:2.5$;"
      "ACTIVATE_KBA_DYNAMIC_DUCTOR_INTERVAL=ON$;BORDER KEY CONTROL KBA=ON$;BODER KEY KBA=7$;"
      "ACTIVATE_SENDING_COATER=ON$;ACTIVATE_SENDSPECIALCHARS=ON$;DUCTOR INTERVAL=BLK:5;$;"
      "AUTOMAT HOTFOLDER=ON$;"));
  EXPECT_EQ(configuration_.PATH_PRESETDIR, kDocs + "\\p");
  EXPECT_EQ(configuration_.PATH_TOPRESSDIR, kDocs + "\\o");
  EXPECT_EQ(configuration_.PATH_SCANDIR, kDocs + "\\s");
  EXPECT_EQ(configuration_.PATH_SCANTMPDIR, kDocs + "\\s\\TMP");
  EXPECT_EQ(configuration_.PATH_FROMPRESSDIR, kDocs + "\\i");
  // Only the documents part is lower-cased; the value keeps "Cmd".
  EXPECT_EQ(configuration_.PATH_COMMANDSDIR, "/home/user/documents\\Cmd");
  EXPECT_EQ(configuration_.PATH_PELLAM_COMMANDSDIR, "/pellam");
  EXPECT_EQ(paths_.activate2CardsMitsubishi, "ON");
  EXPECT_EQ(paths_.colorsNumbering, "BLK:1;");
  EXPECT_FALSE(paths_.kbaColStandardColors);
  EXPECT_EQ(paths_.kbaDynamicDuctorIntervalSetup, "CYCLE10:2.5");
  EXPECT_TRUE(paths_.kbaDynamicDuctorInterval);
  EXPECT_EQ(paths_.dynamicDuctorTable, (std::vector<DynamicDuctorStep>{{10, 2.5}}));
  EXPECT_TRUE(paths_.borderKeyControlKba);
  EXPECT_EQ(paths_.borderKeyKba, 7);
  EXPECT_TRUE(paths_.activateSendingCoater);
  EXPECT_TRUE(paths_.activateSendSpecialChars);
  EXPECT_EQ(paths_.ductorInterval, "BLK:5;");
  EXPECT_TRUE(paths_.automatHotfolder);
}

// The last key has no "$;". It reads as empty rather than taking its default, so the flag ends up
// off.
TEST_F(PressPathsTest, ValueWithoutTerminatorReadsEmpty) {
  ASSERT_TRUE(readWith("KSV INPUT PATH=\\in$;KBA COL STANDARD COLORS=ON"));
  EXPECT_EQ(configuration_.PATH_FROMPRESSDIR, kDocs + "\\in");
  EXPECT_FALSE(paths_.kbaColStandardColors);  // empty, not the default "ON"
}

// Values are trimmed before the comparison, so " ON " counts but any other spelling does not.
TEST_F(PressPathsTest, FlagsAreOnForUpperCaseOnOnly) {
  const struct {
    std::string value;
    bool on;
  } cases[] = {{"ON", true}, {" ON ", true}, {"on", false}, {"On", false}, {"1", false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(readWith("AUTOMAT HOTFOLDER=" + c.value + "$;"));
    EXPECT_EQ(paths_.automatHotfolder, c.on) << c.value;
  }
}

TEST_F(PressPathsTest, KeysBeyondTheReadLimitTakeTheirDefaults) {
  std::string content = "AUTOMAT HOTFOLDER=ON$;";
  // The first entry is 22 bytes and the padding is 19958, so the late text starts at byte 19980.
  // "KSV INPUT PATH=" fills bytes 19980 to 19994 and "\\late" fills 19995 to 19999, leaving "$;"
  // past the limit. The input path therefore reads empty, and BODER KEY KBA is wholly beyond the
  // limit and stays -1.
  content += std::string(kPressPathsReadLimit - content.size() - 20, ' ');
  content += "KSV INPUT PATH=\\late$;BODER KEY KBA=3$;";
  ASSERT_TRUE(readWith(content));
  EXPECT_TRUE(paths_.automatHotfolder);
  EXPECT_EQ(configuration_.PATH_FROMPRESSDIR, kDocs);  // key inside, terminator beyond
  EXPECT_EQ(paths_.borderKeyKba, -1);
}

TEST_F(PressPathsTest, WaterValuesNeedTwelvePieces) {
  const Water before = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const struct {
    std::string value;
    Water expected;
  } cases[] = {
      {"1:10;2:10;3:10;4:10;5:10;6:10;7:10;8:10;9:10;10:10;11:10;", before},
      {"1:10;2:10;3:10;4:10;5:10;6:10;;7:10;8:10;9:10;10:10;11:10;;", before},
      {"1:10;2:;3:5:5;4;5:40;6:x;7:7;8:8;9:9;10:10;11:11;12:12", {10, 50, 3, 4, 40, 0, 7, 8, 9,
                                                                   10, 11, 12}},
      {"a:21;b:22;c:23;d:24;e:25;f:26;g:27;h:28;i:29;j:30;k:31;l:32;m:33;",
       {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}},
  };
  for (const auto& c : cases) {
    paths_.waterValues = before;
    ASSERT_TRUE(readWith("WATER VALUES=" + c.value + "$;"));
    EXPECT_EQ(paths_.waterValues, c.expected) << c.value;
  }
  paths_.waterValues = before;
  // A file without the key takes the default text of twelve 50s, which replaces the earlier
  // values.
  ASSERT_TRUE(readWith(""));
  EXPECT_EQ(paths_.waterValues, Water({50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50}));
}

// "bad" and "x:1:2" lack exactly one ':' and the empty piece is dropped, leaving three steps with
// "CYCLE" stripped. A second identical read still gives three steps, not six, because the table is
// cleared first.
TEST_F(PressPathsTest, DynamicDuctorTableIsRebuiltOnEveryRead) {
  const std::string on =
      "ACTIVATE_KBA_DYNAMIC_DUCTOR_INTERVAL=ON$;"
      "SETUP_KBA_DYNAMIC_DUCTOR_INTERVAL=CYCLE25:5;CYCLE33:10.5;bad;;CYCLE50:25;x:1:2$;";
  const std::vector<DynamicDuctorStep> table = {{25, 5.0}, {33, 10.5}, {50, 25.0}};
  ASSERT_TRUE(readWith(on));
  EXPECT_EQ(paths_.dynamicDuctorTable, table);
  ASSERT_TRUE(readWith(on));
  EXPECT_EQ(paths_.dynamicDuctorTable, table);
  ASSERT_TRUE(readWith("ACTIVATE_KBA_DYNAMIC_DUCTOR_INTERVAL=OFF$;"));
  EXPECT_FALSE(paths_.kbaDynamicDuctorInterval);
  EXPECT_TRUE(paths_.dynamicDuctorTable.empty());
  // The default setup, switched on.
  ASSERT_TRUE(readWith("ACTIVATE_KBA_DYNAMIC_DUCTOR_INTERVAL=ON$;"));
  EXPECT_EQ(paths_.dynamicDuctorTable,
            (std::vector<DynamicDuctorStep>{{25, 5.0}, {33, 10.0}, {50, 25.0}}));
}

TEST_F(PressPathsTest, UnreadableFileChangesNothing) {
  // A folder at the file's path exists but cannot be read, so the call answers false and leaves
  // earlier values.
  ASSERT_TRUE(platform::makeDirectory(path_));  // a folder where the file should be
  configuration_.PATH_PRESETDIR = "/before";
  paths_.automatHotfolder = true;
  EXPECT_FALSE(readPressPaths(path_, kDocs, configuration_, paths_));
  EXPECT_EQ(configuration_.PATH_PRESETDIR, "/before");
  EXPECT_TRUE(paths_.automatHotfolder);
}

TEST_F(PressPathsTest, FileThatCannotBeCreatedGivesTheDefaults) {
  configuration_.PATH_PRESETDIR = "/before";
  // The missing parent folder stops the file from being created. The read still answers true, with
  // every default.
  EXPECT_TRUE(readPressPaths(folder_ / "no/such/config.cfg", kDocs, configuration_, paths_));
  EXPECT_EQ(configuration_.PATH_PRESETDIR, kDocs + "\\press1\\xml\\preset");
}

}  // namespace
}  // namespace kestavo::config
