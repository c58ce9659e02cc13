/*
 * Checks the sectioned layout against whole expected texts for the Sakurai, Manugraf and Akiyama
 * layouts, and the reader against console-made texts. It also checks that readSakurai refuses bad
 * files with one log line. Each expected writer text follows by hand from the job values given.
 */
#include "formats/job_sections.h"

#include <gtest/gtest.h>

#include "formats/akiyama.h"
#include "formats/manugraf.h"
#include "formats/sakurai.h"
#include "formats/test_support.h"
#include "platform/files.h"

namespace kestavo::formats {
namespace {

using testing::ConversionFixture;
using testing::jobOf;

// Three units: a cyan front unit, a dummy unit whose given values must not show, and a back unit
// whose ductor 12.6 rounds to 13.
jobs::InkKeyJob twoSidedJob() {
  jobs::InkKeyJob job = jobOf("plate 7", {{"Cyan", "0.075 0.45"}, {"DummyColor", "0.3 0.3"},
                                          {"Pantone 286", "1"}});
  job.side = {"front", "front", "back"};
  job.inkSweep = {35, 0, 12.6};
  return job;
}

TEST(UnitSectionsTest, SakuraiFileHasItsHeadJobSectionAndUnitSections) {
  const std::string head = "[Console]\r\nMaker=Sakurai\r\n[Job]\r\nName=old\r\n[Unit1]\r\nKeys=1,\r\n";
  // pressUnits 4 against a three-unit job gives Units=3, and the head's own "[Job]" and "[Unit1]"
  // are dropped. Cyan's 0.075 and 0.45 become 007.5 and 045.0, and the third key is unused.
  EXPECT_EQ(unitSectionText(kSakuraiLayout, head, "plate 7", twoSidedJob(), 4, 3),
            "[Console]\r\nMaker=Sakurai\r\n"
            "[Job]\r\nName=plate 7\r\nUnits=3\r\nKeys=3\r\n"
            "[Unit1]\r\nSide=front\r\nColour=Cyan\r\nDuctor=35\r\nKeys=007.5,045.0,000.0,\r\n"
            "[Unit2]\r\nSide=front\r\nColour=DummyColor\r\nDuctor=0\r\nKeys=000.0,000.0,000.0,\r\n"
            "[Unit3]\r\nSide=back\r\nColour=Pantone 286\r\nDuctor=13\r\nKeys=100.0,000.0,000.0,\r\n");
}

TEST(UnitSectionsTest, SecondKeyRowAndColourCodeWhereTheFamilyKeepsThem) {
  const jobs::InkKeyJob job = jobOf("j", {{"S2", "0.456"}});
  // The Manugraf second row puts ";" only between keys, and 0.456 shows as 45.6 in one row and 46
  // in the other.
  EXPECT_EQ(unitSectionText(kManugrafLayout, "", "j", job, 1, 2),
            "[Job]\r\nName=j\r\nUnits=1\r\nKeys=2\r\n[Unit1]\r\nSide=front\r\nColour=S2\r\n"
            "Ductor=0\r\nKeys=45.6,0.0,\r\nZones=46;0\r\n");
  const std::string akiyama = unitSectionText(kAkiyamaLayout, "", "j", job, 1, 1);
  EXPECT_NE(akiyama.find("Colour=S2\r\nCode=06\r\n"), std::string::npos) << akiyama;
}

TEST(UnitSectionsTest, NamesFromOutsideStayOnTheirLine) {
  // The line breaks in both names would otherwise start new lines, one of them a "[Unit9]"
  // section. Reading back finds a single unit whose colour stays joined on one line.
  const jobs::InkKeyJob job = jobOf("a\r\n[Unit9]", {{"Cyan\nKeys=9", "0.5"}});
  const std::string text = unitSectionText(kSakuraiLayout, "", job.name, job, 1, 1);
  jobs::InkKeyJob read;
  std::string why;
  ASSERT_TRUE(readUnitSectionText(kSakuraiLayout, text, 1, read, why)) << why;
  EXPECT_EQ(read.keys, std::vector<std::string>{"50.0"});
  EXPECT_EQ(read.separation, std::vector<std::string>{"Cyan_Keys=9"});
}

TEST(UnitSectionsTest, ReaderTakesUnitsAmongWhatTheConsoleAdds) {
  // The console adds its own sections and entries. "[Status]" holds a Keys= that must not reach a
  // unit, and Unit2 has no Side or Ductor, so the defaults apply. With pressKeys 2, the first
  // unit's three keys are cut to two.
  const std::string console =
      "[Console]\nMaker=Sakurai\n[Unit1]\nSide=back\nColour=Black\nOperator=Ann\nDuctor=40\n"
      "Keys=012.5,100.0,050.0,\n[Status]\nKeys=999\n[Unit2]\nColour=Yellow\nKeys=001.0,\n";
  jobs::InkKeyJob read;
  std::string why;
  ASSERT_TRUE(readUnitSectionText(kSakuraiLayout, console, 2, read, why)) << why;
  EXPECT_EQ(read.separation, (std::vector<std::string>{"Black", "Yellow"}));
  EXPECT_EQ(read.side, (std::vector<std::string>{"back", "front"}));
  EXPECT_EQ(read.keys, (std::vector<std::string>{"12.5,100.0", "1.0"}));
  EXPECT_EQ(read.inkSweep, (std::vector<double>{40, 0}));
}

class UnitSectionFileTest : public ::testing::Test, public ConversionFixture {};

TEST_F(UnitSectionFileTest, BadFilesReadAsNothingWithALogLine) {
  struct Case {
    const char* what;
    const char* text;
    const char* line;
  };
  // The last two cases hold no unit section, so the reader succeeds with nothing and the expected
  // line is "no ink keys" rather than a layout reason.
  const Case cases[] = {
      {"key not a number", "[Unit1]\r\nKeys=010.0,abc,\r\n",
       "not a job file layout (unit 1 key abc) in press file "},
      {"side", "[Unit1]\r\nSide=top\r\nKeys=1,\r\n",
       "not a job file layout (unit 1 side top) in press file "},
      {"ductor", "[Unit1]\r\nDuctor=x\r\nKeys=1,\r\n",
       "not a job file layout (unit 1 ductor x) in press file "},
      {"no keys", "[Unit1]\r\nColour=Cyan\r\n",
       "not a job file layout (unit 1 without Keys) in press file "},
      {"no units", "[Console]\r\nMaker=Sakurai\r\n", "no ink keys in press file "},
      {"binary", "\x01\x02\x03", "no ink keys in press file "},
  };
  for (const Case& c : cases) {
    // Each case starts without a log, so logTexts holds that case's line alone.
    platform::deleteFile(folder / "run.log");
    const std::string path = folder / "In/console.sc3";
    platform::writeFile(path, c.text);
    jobs::InkKeyJob read;
    EXPECT_FALSE(readSakurai(context(), path, read)) << c.what;
    EXPECT_EQ(read.keyRowCount(), 0u) << c.what;
    EXPECT_EQ(logTexts(), std::vector<std::string>{c.line + path}) << c.what;
  }
}

}  // namespace
}  // namespace kestavo::formats
