/*
 * Runs documentsFolderFrom over a table of environments and user-dirs texts, checking the folder
 * each one yields against the expected one.
 */
#include "platform/documents_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestavo::platform {
namespace {

TEST(DocumentsFolder, ChoosesInOrderOfPrecedence) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string userDirs;
    std::string expected;
  };
  const std::string userDirs = "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  // Each case removes the winner of the one before it. The last case shows that an empty
  // KESTAVO_DOCUMENTS_DIR counts as unset.
  const Case cases[] = {
      {{{"KESTAVO_DOCUMENTS_DIR", "/own"}, {"XDG_DOCUMENTS_DIR", "/x"}, {"HOME", "/h"}},
       userDirs, "/own"},
      {{{"XDG_DOCUMENTS_DIR", "/x"}, {"HOME", "/h"}}, userDirs, "/x"},
      {{{"HOME", "/h"}}, userDirs, "/h/Dokumente"},
      {{{"HOME", "/h"}}, "", "/h/Documents"},
      {{{"KESTAVO_DOCUMENTS_DIR", ""}, {"HOME", "/h"}}, "", "/h/Documents"},
  };
  for (const Case& c : cases) {
    // Names absent from the table answer nullptr, as getenv does for unset variables.
    auto getenv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(documentsFolderFrom(getenv, c.userDirs), c.expected);
  }
}

}  // namespace
}  // namespace kestavo::platform
