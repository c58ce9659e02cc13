/*
 * Tests the zone pictures and comparisons: jobOf builds ink-key jobs, zonesOfSentJob and
 * zonesOfReadback turn them into ZoneSets, and the SVG and table renderers draw them. barHeights
 * reads the drawn bars back out of the SVG, so heights can be checked per unit row. Sent keys are
 * given as space-separated fractions and read-back keys as comma-separated percentages, and the
 * tests expect both to give the same openings. Further cases cover clamping, the
 * largest-correction text, which readbacks are compared, notes on malformed records and the values
 * table.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "jobs/inkkey_job.h"
#include "web/zone_corrections.h"
#include "web/zone_sets.h"
#include "web/zone_svg.h"
#include "web/zone_tables.h"

namespace kestavo::web {
namespace {

// One printing unit of test input; `keys` holds all its zone openings as a single string.
struct Unit {
  const char* side;
  const char* colour;
  const char* keys;
  double ductor;
};

jobs::InkKeyJob jobOf(const std::string& name, const std::vector<Unit>& units) {
  jobs::InkKeyJob job;
  job.name = name;
  for (const Unit& unit : units) {
    job.appendUnit(unit.side, unit.colour, unit.keys, unit.ductor, "", "", 0.0, true);
  }
  return job;
}

// The heights of the bars of each unit row, in the order they are drawn.
std::vector<std::vector<double>> barHeights(const std::string& svg) {
  const std::string rowStart = "<g class=\"unit-row\"";
  // Captures the height of any rect whose class starts with "bar", which takes in the up, down and
  // largest variants.
  const std::regex bar("<rect class=\"bar[^\"]*\" x=\"[^\"]*\" y=\"[^\"]*\" width=\"[^\"]*\" "
                       "height=\"([^\"]*)\"");
  std::vector<std::vector<double>> rows;
  // Each slice runs from one unit-row group to the next, or to the end for the last one, so bars
  // are counted per row.
  for (std::size_t at = svg.find(rowStart); at != std::string::npos;) {
    const std::size_t next = svg.find(rowStart, at + 1);
    const std::string row = svg.substr(at, next == std::string::npos ? next : next - at);
    std::vector<double> heights;
    for (auto b = std::sregex_iterator(row.begin(), row.end(), bar); b != std::sregex_iterator(); ++b) {
      heights.push_back(std::stod((*b)[1]));
    }
    rows.push_back(heights);
    at = next;
  }
  return rows;
}

// Three front units with four zones each, given as fractions of a fully open key.
const std::vector<Unit> kSent = {
    {"front", "Cyan", "0.25 1 0 0.5", 35},
    {"front", "Magenta", "0.10 0.20 0.30 0.40", 30},
    {"front", "Yellow", "0 0.10 0.35 0.45", 25},
};

TEST(ZonePictures, BarsAreAsHighAsTheKeyOpeningsOneRowPerUnit) {
  const ZoneSet set = zonesOfSentJob(jobOf("Leaflet", kSent));
  const std::string svg = zoneBarsSvg(set, "sent-zones");
  const std::vector<std::vector<double>> rows = barHeights(svg);
  ASSERT_EQ(rows.size(), 3u) << svg;
  // kFullOpening is 40: a quarter open key is 10 high.
  EXPECT_EQ(rows[0], (std::vector<double>{10, 40, 0, 20}));
  // Yellow's 0, 0.10, 0.35 and 0.45 of 40 give 0, 4, 14 and 18.
  EXPECT_EQ(rows[2], (std::vector<double>{0, 4, 14, 18}));
  EXPECT_NE(svg.find("class=\"unit-name\">1 Cyan</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("class=\"side-name\">front</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">ductor 35</text>"), std::string::npos) << svg;
  // A readback's percentages draw the same bars as the fractions sent.
  const ZoneSet back =
      zonesOfReadback(jobOf("Leaflet", {{"", "CYAN", "25,100,0,50", 35}}), "\\inkkeys.xml");
  EXPECT_EQ(barHeights(zoneBarsSvg(back, "readback-zones"))[0], rows[0]);
}

TEST(ZonePictures, AReadbackColourWithoutKeysIsNoUnit) {
  jobs::InkKeyJob readback = jobOf("J", {{"front", "CYAN", "10,20", 0}, {"front", "BLACK", "5,0", 0}});
  // An extra separation and side with no keys behind them must add no unit and no note.
  readback.separation.emplace_back();
  readback.side.push_back("front");
  const ZoneSet set = zonesOfReadback(readback, "inkkeys.xml");
  EXPECT_EQ(set.units.size(), 2u);
  EXPECT_TRUE(set.notes.empty());
}

TEST(ZonePictures, OpeningsBeyondTheKeyAreDrawnAtTheBound) {
  // -5 and 150 lie outside 0 to 100 and are drawn at 0 and at full height; 50 is drawn at half.
  const ZoneSet set = zonesOfReadback(jobOf("J", {{"front", "Black", "-5,150,50", 0}}), "inkkeys.xml");
  EXPECT_EQ(barHeights(zoneBarsSvg(set, "z"))[0],
            (std::vector<double>{0, kFullOpening, kFullOpening / 2}));
}

TEST(ZonePictures, TheLargestCorrectionIsNamedInWords) {
  struct Case {
    const char* what;
    std::vector<Unit> readback;
    std::string inkKeysFile;
    std::string largest;
  };
  // In case one, Yellow zone 2 goes from 10 to 22, and +12 beats Magenta's +5. In case two, Cyan
  // zone 2 drops from 100 to 85, and -15 beats the +5 in zone 1 by size while keeping its sign. In
  // case three, a change of 0.5 keeps its decimal.
  const std::vector<Case> cases = {
      {"opened most in the third unit",
       {{"", "CYAN", "25,100,0,50", 35}, {"", "MAGENTA", "10,20,35,40", 30},
        {"", "YELLOW", "0,22,35,45", 25}},
       "\\inkkeys.xml", "unit 3 Yellow, zone 2: +12 %"},
      {"closed more than any opened",
       {{"", "CYAN", "30,85,0,50", 35}, {"", "MAGENTA", "10,20,30,40", 30}},
       "\\inkkeys.xml", "unit 1 Cyan, zone 2: -15 %"},
      {"a half point", {{"front", "CYAN", "25,100,0.5,50", 35}}, "\\inkkeys.xml",
       "unit 1 Cyan, zone 3: +0.5 %"},
      {"nothing changed", {{"", "CYAN", "25,100,0,50", 35}}, "\\inkkeys.xml", "no zone changed"},
  };
  const ZoneSet sent = zonesOfSentJob(jobOf("Leaflet", kSent));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ZoneSet back = zonesOfReadback(jobOf("Leaflet", c.readback), c.inkKeysFile);
    const std::optional<ZoneCorrections> corrections = correctionsOf(sent, back);
    ASSERT_TRUE(corrections);
    EXPECT_EQ(corrections->largestText, c.largest);
    // Each read-back unit finds a sent partner here, so none is dropped.
    EXPECT_EQ(corrections->units.size(), c.readback.size());
    const std::string svg = correctionsSvg(*corrections, "corrections");
    EXPECT_EQ(barHeights(svg).size(), c.readback.size());
    // A bar is marked largest only when some zone changed.
    EXPECT_EQ(svg.find("largest\"") != std::string::npos, c.largest != "no zone changed") << svg;
  }
}

TEST(ZonePictures, ACorrectionBarReachesAsFarAsTheLargestChangeAllows) {
  const ZoneSet sent = zonesOfSentJob(jobOf("J", {{"front", "Cyan", "0.5 0.5 0.5", 0}}));
  // Sent 0.5 is 50 percent, so the read-back 70, 40 and 50 are changes of +20, -10 and 0.
  const ZoneSet back = zonesOfReadback(jobOf("J", {{"front", "Cyan", "70,40,50", 0}}), "inkkeys.xml");
  const std::optional<ZoneCorrections> corrections = correctionsOf(sent, back);
  ASSERT_TRUE(corrections);
  // +20 is the largest: it reaches the full height; -10 half of it, above and below the line.
  const std::string svg = correctionsSvg(*corrections, "c");
  EXPECT_EQ(barHeights(svg)[0], (std::vector<double>{kCorrectionReach, kCorrectionReach / 2, 0}));
  EXPECT_NE(svg.find("class=\"bar up largest\""), std::string::npos);
  EXPECT_NE(svg.find("class=\"bar down\""), std::string::npos);
}

TEST(ZonePictures, OnlyAReadbackOfTheJobAndSideSentIsCompared) {
  const ZoneSet sent = zonesOfSentJob(jobOf("Two sides", {{"front", "Cyan", "0.1 0.1", 0},
                                                          {"back", "Black", "0.2 0.2", 0}}));
  const ZoneSet backSide =
      zonesOfReadback(jobOf("Two sides", {{"", "BLACK", "20,29", 0}}), "\\inkkeys_b.xml");
  const std::optional<ZoneCorrections> corrections = correctionsOf(sent, backSide);
  ASSERT_TRUE(corrections);
  // The sent Black, 0.2 or 20 percent, read back as 29 in zone 2, gives +9. The unit keeps its
  // number 2 from the job sent.
  EXPECT_EQ(corrections->largestText, "unit 2 Black, zone 2: +9 %");

  // A readback of another job name is never compared.
  EXPECT_FALSE(correctionsOf(sent, zonesOfReadback(jobOf("Other job", {{"", "BLACK", "20,29", 0}}),
                                                   "\\inkkeys.xml")));
  const ZoneSet frontOnly = zonesOfSentJob(jobOf("Front", {{"front", "Cyan", "0.1", 0}}));
  // The readback file name that matched the back side above is refused for a job sent on the front
  // only.
  EXPECT_FALSE(correctionsOf(frontOnly, zonesOfReadback(jobOf("Front", {{"", "CYAN", "10", 0}}),
                                                        "\\inkkeys_b.xml")));
}

TEST(ZonePictures, OddRecordsAreDrawnWithANoteInsteadOfFailing) {
  struct Case {
    const char* what;
    jobs::InkKeyJob job;
    std::string note;
  };
  // In the last case, "x" and "1e999", which overflows a double, are the two values counted as not
  // numbers.
  const std::vector<Case> cases = {
      {"no units", jobOf("Empty", {}), "the record holds no printing units"},
      {"units of different widths",
       jobOf("Odd", {{"front", "Cyan", "0.1 0.2 0.3", 0}, {"front", "Black", "0.1", 0}}),
       "unit 2 has 1 zones, the widest unit 3"},
      {"values that are not numbers", jobOf("Garbage", {{"front", "Cyan", "0.1 x 0.3 1e999", 0}}),
       "unit 1: 2 zone values are not numbers, shown as 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ZoneSet set = zonesOfSentJob(c.job);
    ASSERT_EQ(set.notes.size(), 1u);
    EXPECT_EQ(set.notes[0], c.note);
    const std::string svg = zoneBarsSvg(set, "z");
    // Even an odd record draws one bar row per unit, and none for the record without units.
    EXPECT_EQ(barHeights(svg).size(), c.job.unitCount());
    EXPECT_NE(zoneValuesDetails(set, "v").find("<summary>values</summary>"), std::string::npos);
    // Comparing a set with itself leaves every change at 0, so the text must be "no zone changed";
    // the drawing after it only has to complete.
    const std::optional<ZoneCorrections> corrections = correctionsOf(set, set);
    ASSERT_TRUE(corrections);
    EXPECT_EQ(corrections->largestText, "no zone changed");
    correctionsSvg(*corrections, "c");
  }
}

TEST(ZonePictures, TheValuesTableHoldsWhatThePictureShows) {
  const ZoneSet set = zonesOfSentJob(jobOf("Leaflet", kSent));
  const std::string table = zoneValuesDetails(set, "sent-values");
  // Unit number, colour, side and ductor lead the row, and the sent fractions appear as the
  // percentages 25, 100, 0 and 50.
  EXPECT_NE(table.find("<tr><td>1</td><td>Cyan</td><td>front</td><td>35</td><td></td>"
                       "<td>25</td><td>100</td><td>0</td><td>50</td></tr>"),
            std::string::npos)
      << table;
}

}  // namespace
}  // namespace kestavo::web
