/*
 * Tests the first-run notice against fake existence checks backed by two sets of paths. The
 * fixture preloads every folder and file the notice looks for, and each test removes some of them.
 * The checks capture the fixture by reference, so changes a test makes to the sets before calling
 * notice() are seen.
 */
#include "shell/first_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kestavo::shell {
namespace {

class FirstRunTest : public ::testing::Test {
 protected:
  FirstRunTest() {
    folders.documentsPath = "/docs";
    folders.appDataPath = "/docs/Olvar/press1/Kestavo";
    folders.appPath = "/opt/Press1/Kestavo";
    settings.PRESS_FORMAT = "Hamada";
    settings.PATH_PRESETDIR = "/docs/press1/xml/preset";
    settings.PATH_COMMANDSDIR = "/docs/commands";
  }

  std::string notice() {
    return firstRunNotice(folders, settings,
                          {[&](const std::string& path) { return folders_.count(path) > 0; },
                           [&](const std::string& path) { return files_.count(path) > 0; }});
  }

  WorkingFolders folders;
  config::Configuration settings;
  // These are exactly the folders the notice probes for the fixture's paths, including the
  // installation folder "/docs/Olvar/press1", which is taken as the parent of the data folder.
  std::set<std::string> folders_{"/docs", "/docs/Olvar/press1", "/docs/Olvar/press1/Kestavo",
                                 "/docs/press1/xml/preset", "/docs/commands"};
  std::set<std::string> files_{"/docs/Olvar/press1/config.cfg",
                               "/docs/Olvar/press1/Kestavo/Kestavo.cfg"};
};

TEST_F(FirstRunTest, SaysNothingWhenSolvaneHasSetUpThePress) { EXPECT_EQ(notice(), ""); }

TEST_F(FirstRunTest, NamesEveryMissingPlaceInOneMessage) {
  // With only "/docs" left, the installation folder is missing, so no config.cfg line is expected.
  // The documents folder is present, so it is not named either, and four places are listed.
  folders_ = {"/docs"};
  files_.clear();
  EXPECT_EQ(notice(),
            "Kestavo did not find what Solvane sets up for this press:\n"
            "  - Solvane's folder for this press /docs/Olvar/press1\n"
            "  - Kestavo's settings /docs/Olvar/press1/Kestavo/Kestavo.cfg (the defaults are "
            "used: press format Hamada)\n"
            "  - the folder Solvane hands jobs to /docs/press1/xml/preset\n"
            "  - the command folder /docs/commands\n"
            "Kestavo keeps running, but no job reaches the press until these exist. Set up the "
            "press in Solvane, or check the installation name (the folder above Kestavo's own).");
}

TEST_F(FirstRunTest, NamesTheOnePlaceThatIsMissing) {
  struct Case {
    const char* removedFolder;
    const char* removedFile;
    const char* named;
  };
  const Case cases[] = {
      {"/docs", nullptr, "the documents folder /docs"},
      {nullptr, "/docs/Olvar/press1/config.cfg",
       "Solvane's settings for this press /docs/Olvar/press1/config.cfg"},
      {"/docs/commands", nullptr, "the command folder /docs/commands"},
  };
  for (const Case& c : cases) {
    folders_ = {"/docs", "/docs/Olvar/press1", "/docs/Olvar/press1/Kestavo",
                "/docs/press1/xml/preset", "/docs/commands"};
    files_ = {"/docs/Olvar/press1/config.cfg", "/docs/Olvar/press1/Kestavo/Kestavo.cfg"};
    if (c.removedFolder != nullptr) folders_.erase(c.removedFolder);
    if (c.removedFile != nullptr) files_.erase(c.removedFile);
    const std::string text = notice();
    EXPECT_NE(text.find("\n  - " + std::string(c.named) + "\n"), std::string::npos) << text;
    // The heading, one place line and the closing hint are joined by exactly two line breaks, so
    // this count proves that only one place was named.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  }
}

}  // namespace
}  // namespace kestavo::shell
