/*
 * Checks where templatePath puts each family's templates and how loadTemplate reads them. The path
 * cases compare whole strings, separators included. The load cases write files below
 * ConversionFixture's temporary folder, then compare the bytes returned and the lines the
 * fixture's log file gathered, in the order the loads ran.
 */
#include "formats/template_files.h"

#include <gtest/gtest.h>

#include "formats/test_support.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;

struct PathCase {
  const char* folder;
  TemplatePlace place;
  const char* name;
  const char* expected;
};

TEST(TemplatePathTest, BesideTheProgramFolderWithTwoExceptions) {
  const PathCase cases[] = {
      {"C:\\Olvar\\Kestavo", TemplatePlace::kBesideFolder, "komoritemplate.pq0",
       "C:\\Olvar\\Kestavo\\..\\Templates\\komoritemplate.pq0"},
      {"/opt/k/Kestavo", TemplatePlace::kBesideFolder, "komoritemplate.sch",
       "/opt/k/Kestavo\\..\\Templates\\komoritemplate.sch"},
      {"/opt/k/Kestavo", TemplatePlace::kInFolder, "eltromattemplate.elt",
       "/opt/k/Kestavo\\Templates\\eltromattemplate.elt"},
      {"/opt/k/", TemplatePlace::kAfterFolderText, "hdmtemplate.fdw",
       "/opt/k/Templates\\hdmtemplate.fdw"},
      {"/opt/k", TemplatePlace::kAfterFolderText, "hdmtemplate.fdw",
       "/opt/k\\Templates\\hdmtemplate.fdw"},
  };
  // The template name is streamed into any failure so that a failing case can be told apart.
  for (const PathCase& c : cases) {
    EXPECT_EQ(templatePath(c.folder, c.name, c.place), c.expected) << c.name;
  }
}

class LoadTemplateTest : public ::testing::Test, public ConversionFixture {
 protected:
  // Each test gets "Templates" beside "App", which is where pathOf's default kBesideFolder path
  // leads through "App\..\".
  void SetUp() override { platform::makeDirectory(folder / "Templates"); }
  std::string pathOf(const char* name) {
    return templatePath(folder / "App", name);
  }
};

TEST_F(LoadTemplateTest, ReadsThroughTheParentFolderIgnoringCase) {
  // The file's name differs in case from the name asked for, and the load is still expected to
  // succeed.
  ASSERT_TRUE(platform::writeFile(folder / "Templates/KomoriTemplate.PQ0", "abcdef"));
  EXPECT_EQ(loadTemplate(context(), pathOf("komoritemplate.pq0")), "abcdef");
  // A limit of 4 bytes keeps the first four of the six.
  EXPECT_EQ(loadTemplate(context(), pathOf("komoritemplate.pq0"), {}, 4), "abcd");
  EXPECT_TRUE(logTexts().empty());
}

TEST_F(LoadTemplateTest, MissingAndEmptyTemplatesAreLoggedWithTheWritersText) {
  ASSERT_TRUE(platform::writeFile(folder / "Templates/empty.dat", ""));
  EXPECT_FALSE(loadTemplate(context(), pathOf("none.pq0")));
  EXPECT_FALSE(loadTemplate(context(), pathOf("empty.dat")));
  EXPECT_FALSE(loadTemplate(context(), pathOf("empty.dat"), kMillerTemplateTexts));
  EXPECT_FALSE(loadTemplate(context(), pathOf("none.job"), kEpgJobTemplateTexts));
  EXPECT_FALSE(loadTemplate(context(), pathOf("none.rm1"), kRyobiRm1TemplateTexts));
  // A folder under a template's name counts as missing, so the default missing text is logged.
  platform::makeDirectory(folder / "Templates/folder.pq0");
  EXPECT_FALSE(loadTemplate(context(), pathOf("folder.pq0")));
  EXPECT_EQ(logTexts(),
            (std::vector<std::string>{"missing template", "empty template", "emoty template",
                                      "could not open template", "missing template handle",
                                      "missing template"}));
}

}  // namespace
}  // namespace kestavo::formats
