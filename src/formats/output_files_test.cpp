/*
 * Tests the output-file helpers: path naming as a table, then writes and purges against the files
 * and log of ConversionFixture. The write tests check both the answer and the exact log lines, and
 * the purge test moves the fixture's clock instead of waiting.
 */
#include "formats/output_files.h"

#include <gtest/gtest.h>

#include "formats/test_support.h"
#include "platform/files_for_tests.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;

TEST(OutputPathTest, ExtensionAppendedUnlessTheNameEndsInItInAnyCase) {
  // Each row is name, extension and expected path; the rows cover the case-insensitive suffix, an
  // empty name, and names whose dots, slashes and backslashes must not climb out of "out".
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"job", ".CSV", "out//job.CSV"},
      {"job.csv", ".CSV", "out//job.csv"},
      {"job.CSV", ".CSV", "out//job.CSV"},
      {"jobCSV", ".CSV", "out//jobCSV.CSV"},
      {"", ".CSV", "out//.CSV"},
      {"CSV", ".CSV", "out//CSV.CSV"},
      // A job's name never leaves the output folder.
      {"../../etc/cron.d/x", ".CSV", "out//______etc_cron.d_x.CSV"},
      {"a\\b", ".CSV", "out//a_b.CSV"},
  };
  for (const auto& [name, extension, expected] : cases) {
    // Streaming the name labels the failing row.
    EXPECT_EQ(outputPath("out", "//", name, extension), expected) << name;
  }
}

class OutputFilesTest : public ::testing::Test, public ConversionFixture {};

TEST_F(OutputFilesTest, ReplacesTheWholeFile) {
  const std::string path = folder / "Out/a.txt";
  // The old text is longer than the new one, so reading back exactly "new" shows the file was cut
  // to the new length.
  ASSERT_TRUE(platform::writeFile(path, "a much longer old text"));
  EXPECT_TRUE(writeConsoleText(context(), path, "new"));
  EXPECT_EQ(platform::readFile(path), "new");
}

TEST_F(OutputFilesTest, FileThatCannotBeCreatedIsLoggedWithItsPath) {
  // The folder "Missing" is never made, so the write must fail.
  const std::string path = folder / "Missing/a.txt";
  EXPECT_FALSE(writeConsoleText(context(), path, "x", kCouldNotCreateFileText));
  EXPECT_EQ(logTexts(), std::vector<std::string>{"coudn't create file " + path});
}

TEST_F(OutputFilesTest, AConsoleFileThatIsALinkIsRefusedAndItsTargetKept) {
  if (!platform::linksCanBeMadeForTests()) GTEST_SKIP() << "no symbolic links can be made here";
  const std::string elsewhere = folder / "private.txt";
  ASSERT_TRUE(platform::writeFile(elsewhere, "private"));
  const std::string path = folder / "Out/sendtarnconnect.CSV";
  // The console file is a link to a file outside Out; the write must fail and leave the target's
  // text as it was.
  ASSERT_TRUE(platform::makeLinkForTests(elsewhere, path));
  EXPECT_FALSE(writeConsoleText(context(), path, "units", kCouldNotCreateFileText));
  EXPECT_EQ(platform::readFile(elsewhere), "private");
  EXPECT_EQ(logTexts(), std::vector<std::string>{"refused link " + path});
}

TEST_F(OutputFilesTest, PurgeDeletesFilesOfTheExtensionOldEnough) {
  const std::string temp = folder / "Data";
  for (const char* name : {"a.ry4", "B.RY4", "c.col", "d.ry4x"}) {
    ASSERT_TRUE(platform::writeFile(temp + "/" + name, "x"));
  }
  platform::makeDirectory(temp + "/sub.ry4");
  const auto created = platform::fileInfo(temp + "/a.ry4")->creationTime;

  // Thirty seconds after creation the file is younger than 3600 s and stays; with age 0 every
  // plain match goes whatever the case of its extension, while "c.col", "d.ry4x" and the folder
  // "sub.ry4" stay.
  clock.set(created + std::chrono::seconds(30));
  purgeOldFiles(context(), temp, "ry4", 3600);
  EXPECT_TRUE(platform::fileExists(temp + "/a.ry4"));

  purgeOldFiles(context(), temp, "ry4", 0);
  EXPECT_FALSE(platform::fileExists(temp + "/a.ry4"));
  EXPECT_FALSE(platform::fileExists(temp + "/B.RY4"));
  EXPECT_TRUE(platform::fileExists(temp + "/c.col"));
  EXPECT_TRUE(platform::fileExists(temp + "/d.ry4x"));
  EXPECT_TRUE(platform::directoryExists(temp + "/sub.ry4"));
}

}  // namespace
}  // namespace kestavo::formats
