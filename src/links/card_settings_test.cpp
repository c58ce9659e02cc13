/*
 * Tests for reading the card side-settings file and the receive poll count taken from it. Each
 * table test runs its cases in a loop and streams the input text into any failure message, so a
 * failing case can be told apart from the others.
 */
#include "links/card_settings.h"

#include <gtest/gtest.h>

#include "links/card_side_settings.h"
#include "platform/file_system.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::links {
namespace {

TEST(CardSideSettings, ValueRunsFromTheKeyToTheNextTerminator) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;
  };
  // A value without its terminator gives the rest of the text; an empty text, or one without the
  // key, gives an empty value.
  const Case cases[] = {
      {"NO TRYINGS=3$;", "NO TRYINGS=", "3"},
      {"RECEIVE TIMEOUT CARD=12$;NO TRYINGS=4$;", "NO TRYINGS=", "4"},
      {"RECEIVE TIMEOUT CARD=12$;\r\nNO TRYINGS=4$;\r\n", "RECEIVE TIMEOUT CARD=", "12"},
      {"NO TRYINGS=1$;NO TRYINGS=2$;", "NO TRYINGS=", "1"},  // the first occurrence
      {"NO TRYINGS=7", "NO TRYINGS=", "7"},
      {"", "NO TRYINGS=", ""},
      {"OTHER=1$;", "NO TRYINGS=", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cardSideSettingValue(c.text, c.key), c.value) << c.text;
}

TEST(CardSideSettings, FileLiesBesideTheInstallationFolder) {
  platform::TempFolderForTests temp;
  platform::FileSystem& files = platform::realFileSystem();
  ASSERT_TRUE(files.makeDirectory(temp / "Kestavo"));
  // This read happens before configcard.cfg exists, so the missing file comes back as an empty
  // text. The file is then written one level above the Kestavo folder that is passed in.
  EXPECT_EQ(readCardSideSettings(files, temp / "Kestavo"), "");
  ASSERT_TRUE(files.writeFile(temp / "configcard.cfg", "RECEIVE TIMEOUT CARD=12$;"));
  EXPECT_EQ(readCardSideSettings(files, temp / "Kestavo"), "RECEIVE TIMEOUT CARD=12$;");
}

TEST(CardSettings, ReceivePollsFromTheSideSettings) {
  const std::pair<const char*, int> cases[] = {
      {"", kDefaultReceivePolls},
      {"NO TRYINGS=3$;", kDefaultReceivePolls},
      {"RECEIVE TIMEOUT CARD=12$;", 12},
      {"RECEIVE TIMEOUT CARD= 8 polls$;", 8},
      // A receive that never waits could never hear the card.
      {"RECEIVE TIMEOUT CARD=none$;", kDefaultReceivePolls},
  };
  for (const auto& [text, polls] : cases) EXPECT_EQ(cardSettingsFrom(text).receivePolls, polls) << text;
}

}  // namespace
}  // namespace kestavo::links
