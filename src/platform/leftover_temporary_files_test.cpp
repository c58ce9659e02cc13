/*
 * Tests the sweep in a real temporary folder with a fake process table in which only 4242 runs, so
 * 777 stands for an ended process. It checks which names and kinds of entry go, that a backslash
 * never leads to another file, and that empty or root folders are refused before any process is
 * asked about.
 */
#include "platform/leftover_temporary_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/file_error.h"
#include "platform/files.h"
#include "platform/files_for_tests.h"
#include "platform/process.h"
#include "platform/temp_folder_for_tests.h"

namespace kestavo::platform {
namespace {

constexpr unsigned long kEnded = 777;
constexpr unsigned long kRunning = 4242;

bool running(unsigned long processId) { return processId == kRunning; }

TEST(LeftoverTemporaryFiles, OnlyPlainFilesOfOurNameFromEndedProcessesGo) {
  TempFolderForTests folder;
  ASSERT_TRUE(makeDirectory(folder / "sub"));
  struct Case {
    std::string name;  // in the folder; "sub/..." one below
    enum Kind { kFile, kFolder, kLink } kind;
    bool removed;
  };
  // Only the first two go. The 4242 file belongs to a running process; the rest lack the leading
  // dot, have a leading zero in the id, carry a suffix or upper-case TMP, are a folder or link, or
  // lie one level down.
  const Case cases[] = {
      {".sendtarnconnect.CSV.777-3.tmp", Case::kFile, true},
      {".statusKestavo.xml.777-12.tmp", Case::kFile, true},
      {".statusKestavo.xml.4242-1.tmp", Case::kFile, false},  // being written
      {"statusKestavo.xml", Case::kFile, false},
      {".statusKestavo.xml.0777-1.tmp", Case::kFile, false},
      {"statusKestavo.xml.777-1.tmp", Case::kFile, false},
      {".statusKestavo.xml.777-1.tmp.keep", Case::kFile, false},
      {".sendtarnconnect.CSV.777-4.TMP", Case::kFile, false},
      {".job.xml.777-1.tmp", Case::kFolder, false},
      {".inkkeys.xml.777-1.tmp", Case::kLink, false},
      {"sub/.inkkeys.xml.777-2.tmp", Case::kFile, false},  // only the folder itself
  };
  const bool links = linksCanBeMadeForTests();
  ASSERT_TRUE(writeFile(folder / "target", "kept"));
  for (const Case& c : cases) {
    const std::string path = folder.path() + "/" + c.name;
    switch (c.kind) {
      case Case::kFile:
        ASSERT_TRUE(writeFile(path, "x")) << c.name;
        break;
      case Case::kFolder:
        ASSERT_TRUE(makeDirectory(path)) << c.name;
        break;
      case Case::kLink:
        // Where links cannot be made, the link case is neither created nor checked.
        if (links) {
          ASSERT_TRUE(makeLinkForTests(folder / "target", path)) << c.name;
        }
        break;
    }
  }

  EXPECT_EQ(removeLeftoverTemporaryFiles(realFileSystem(), folder.path(), running), 2);

  for (const Case& c : cases) {
    if (c.kind == Case::kLink && !links) continue;
    const std::string path = folder.path() + "/" + c.name;
    EXPECT_EQ(!fileInfo(path).has_value(), c.removed) << c.name;
  }
  // The link's target keeps its text, so nothing was deleted through the link.
  EXPECT_EQ(readFile(folder / "target"), "kept");
}

// A name from the listing is one component: a '\' in it never makes it name another file.
TEST(LeftoverTemporaryFiles, ABackslashInANameStaysPartOfTheName) {
  if (!namesMayHoldBackslashes()) GTEST_SKIP() << "names cannot hold '\\' here";
  TempFolderForTests folder;
  ASSERT_TRUE(makeDirectory(folder / ".a"));
  ASSERT_TRUE(writeFile(folder / ".a/b.777-1.tmp", "other"));
  // This file is literally named .a\b.777-1.tmp; read with '\' as a separator, its name would
  // point at the file inside folder .a.
  const std::string leftover = pathInFolder(folder.path(), ".a\\b.777-1.tmp");
  ASSERT_TRUE(writeFile(leftover, "x"));

  EXPECT_EQ(removeLeftoverTemporaryFiles(realFileSystem(), folder.path(), running), 1);
  EXPECT_FALSE(fileInfo(leftover));
  EXPECT_EQ(readFile(folder / ".a/b.777-1.tmp"), "other");
}

TEST(LeftoverTemporaryFiles, NoFolderAndTheRootFolderAreNeverLookedAt) {
  int asked = 0;
  // Each call counts and answers running, so any file examined would raise the count.
  const ProcessQuestion counting = [&asked](unsigned long) { return ++asked, true; };
  for (const char* folder : {"", "/", "\\", "//"}) {
    EXPECT_EQ(removeLeftoverTemporaryFiles(realFileSystem(), folder, counting), 0) << folder;
  }
  EXPECT_EQ(asked, 0);
}

// Id 0 counts as not running; this test's own process counts as running.
TEST(ProcessIsRunning, ThisProcessRunsAndNoProcessHasIdZero) {
  EXPECT_TRUE(processIsRunning(detail::processId()));
  EXPECT_FALSE(processIsRunning(0));
}

}  // namespace
}  // namespace kestavo::platform
