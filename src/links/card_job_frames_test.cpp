/*
 * Pins the console card's frames byte by byte: fixed frames, ink-key values, colour indexes,
 * job-name conversion, and the frames built by cardJobFrames for a four-unit, four-key job under
 * one configuration option at a time. Most expectations compare hex text, so a failure prints the
 * bytes that differ. Unit frames are checked by position: six preamble bytes, command, two length
 * bytes, then colour code at index 9 and unit number at index 10. The fixture members are plain
 * fields that each test changes before calling frames(), which builds a fresh CardJobInput from
 * them every time.
 */
#include "links/card_job_frames.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "links/card_frame.h"

namespace kestavo::links {
namespace {

// Renders bytes as upper-case two-digit hex separated by single spaces, e.g. "AB" gives "41 42";
// an empty string gives an empty text.
std::string hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char byte : bytes) {
    if (!text.empty()) text.push_back(' ');
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

// Every frame starts with these six bytes, so a frame's command byte is at index 6 and its data
// starts at index 9.
const std::string kPreamble = "FE FE FE FE FE FE";

// The two bytes before the end are the sum of command, both length bytes and data, low byte first:
// the acknowledge's 66 + 01 + 68 gives CF 00. In the 300-byte case that is 03 + 2C + 01 + 300 × FF
// = 76548, which leaves 11012 (0x2B04), so the text is "04 2B".
TEST(CardFrames, FixedFramesAndSequencesAreByteExact) {
  struct Case {
    const char* what;
    std::string frame;
    std::string expected;
  };
  const std::vector<std::string> clear = clearConsoleFrames();
  ASSERT_EQ(clear.size(), 4u);
  const Case cases[] = {
      {"acknowledge", acknowledgeFrame(), kPreamble + " 66 01 00 68 CF 00"},
      {"repeat request", repeatRequestFrame(), kPreamble + " 66 01 00 69 D0 00"},
      {"end of job", endOfJobFrame(), kPreamble + " 07 00 00 07 00"},
      {"readback request", readbackRequestFrame(), kPreamble + " 08 00 00 08 00"},
      {"keep-alive", keepAliveFrame(), kPreamble + " FF 00 00 FF 00"},
      {"header of 4 units and 16 keys", jobHeaderFrame(4, 16), kPreamble + " 00 02 00 04 10 16 00"},
      {"job name AB", jobNameFrame("AB"), kPreamble + " 04 05 00 03 00 41 42 00 8F 00"},
      {"clear: empty header", clear[0], kPreamble + " 00 00 00 00 00"},
      {"clear", clear[1], kPreamble + " 01 02 00 00 00 03 00"},
      {"clear: empty unit", clear[2], kPreamble + " 03 04 00 00 01 00 00 08 00"},
      {"clear: end", clear[3], kPreamble + " 07 00 00 07 00"},
      // The sum carries past 16 bits without a trace.
      {"sum modulo 65536", cardFrame(0x03, std::string(300, '\xFF')).substr(309),
       "04 2B"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(c.frame), c.expected) << c.what;
}

// The value is the fraction times 10000, in hundredths of a percent: 0.5 gives 5000. Below 1 % but
// above zero it is raised to 100, negative or closed gives 0x4000, and anything above the range
// stops at 65535.
TEST(CardFrames, InkKeysBecomeHundredthsOfAPercentWithTheirSpecialValues) {
  struct Case {
    double fraction;
    bool closed;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {0.005, false, 0x0064},  // 0.5 % is sent as 1.00 %
      {0.01, false, 0x0064},   {0.5, false, 5000}, {0.0, false, 0},
      {-0.1, false, 0x4000},   // closed
      {0.3, true, 0x4000},     // the current keys say closed
      {7.0, false, 65535},     // never wraps round
      {0.29, false, 2900},     // not 2899 from the binary fraction
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inkKeyZoneValue(c.fraction, c.closed), c.expected) << c.fraction;
  }
}

// Names are matched without regard to case or leading blanks, by abbreviation and anywhere inside
// the text ("xCyan;2" is cyan). Empty or unknown names give 4.
TEST(CardFrames, ColourIndexOfSeparationNames) {
  const std::pair<const char*, int> cases[] = {
      {"Black", 0}, {"  key", 0}, {"BLK", 0}, {"Cyan", 1},  {"cyn", 1}, {"Magenta", 2},
      {"Yellow", 3}, {"yel", 3},  {"", 4},    {"Pantone 286", 4}, {"xCyan;2", 1}};
  for (const auto& [name, index] : cases) EXPECT_EQ(colourIndex(name), index) << name;
}

TEST(CardFrames, SpecialCharacterConversionKeepsLettersAndDigits) {
  EXPECT_EQ(convertSpecialCharacters("Job 12-A_b"), "Job 12-A_b");
  EXPECT_EQ(convertSpecialCharacters("M\xC3\xBCller Stra\xC3\x9F" "e"), "Mueller Strasse");
  EXPECT_EQ(convertSpecialCharacters("a\tb\xE2\x82\xAC" "c"), "a_b_c");
}

// Two front and two back units of four keys each; the fifth argument of appendUnit is the ductor
// in percent, sent times 100 (35 goes out as AC 0D, 3500).
class CardJobFramesTest : public ::testing::Test {
 protected:
  CardJobFramesTest() {
    state.pressUnits = 4;
    state.pressKeys = 4;
    state.jobName = "AB";
    state.frontUnitCount = 2;
    job.appendUnit("front", "Cyan", "0.005 0.5 0 -0.1", 35, "", "", 0, true);
    job.appendUnit("front", "Pantone 286", "0.1 0 0 0", 20, "", "", 0, true);
    job.appendUnit("back", "Black", "0 0.2 0.3 0", 10, "", "", 0, true);
    job.appendUnit("back", "Orange", "0.4 0 0 0.1", 12.5, "", "", 0, true);
    now.year = 2024;
    now.month = 1;
    now.day = 31;
    now.hour = 8;
    now.minute = 5;
  }

  // Taking options, state and configuration by reference at call time lets a test set them first;
  // codes defaults to none, so every unit's colour is derived from its separation.
  std::vector<std::string> frames(CardJobSide side = {}, std::vector<int> codes = {}) {
    return cardJobFrames({configuration, options, state, job, currentKeys, std::move(codes),
                          coater, now},
                         side);
  }

  config::Configuration configuration;
  CardPackageOptions options;
  jobs::JobState state;
  jobs::InkKeyJob job;
  jobs::InkKeyJob currentKeys;
  int coater = 0;
  platform::CalendarTime now;
};

TEST_F(CardJobFramesTest, PresetJobIsHeaderNameUnitsAndEnd) {
  const std::vector<std::string> sent = frames();
  ASSERT_EQ(sent.size(), 7u);
  // Header data is unit count 04 and key count 04; 00 + 02 + 04 + 04 gives the sum 0A.
  EXPECT_EQ(hex(sent[0]), kPreamble + " 00 02 00 04 04 0A 00");
  EXPECT_EQ(hex(sent[1]), kPreamble + " 04 05 00 03 00 41 42 00 8F 00");
  // Cyan, unit 1, ductor 3500, keys 1.00 %, 50 %, 0, closed.
  EXPECT_EQ(hex(sent[2]), kPreamble + " 03 0C 00 01 01 AC 0D 64 00 88 13 00 00 00 40 " +
                              hex(sent.at(2).substr(21)));
  // Eleven bytes of framing (preamble, command, two length bytes, two sum bytes) plus twelve of
  // data: colour, unit, two ductor bytes and two bytes for each of the four keys.
  EXPECT_EQ(sent[2].size(), 11u + 12u);
  // The first spot colour is code 4; sent with the first side, the back side's units
  // carry 0x40 on their colour code.
  EXPECT_EQ(static_cast<unsigned char>(sent[3][9]), 4);
  EXPECT_EQ(static_cast<unsigned char>(sent[4][9]), 0x40);
  EXPECT_EQ(static_cast<unsigned char>(sent[4][10]), 3);
  // Orange is the second spot colour, 5, with the back side's 0x40 on top.
  EXPECT_EQ(static_cast<unsigned char>(sent[5][9]), 0x45);
  EXPECT_EQ(hex(sent[6]), kPreamble + " 07 00 00 07 00");
}

TEST_F(CardJobFramesTest, UnitFramesOfSixteenKeysAreFortySevenBytes) {
  state.pressKeys = 16;
  const std::vector<std::string> sent = frames();
  EXPECT_EQ(hex(sent[0]), kPreamble + " 00 02 00 04 10 16 00");
  // Sixteen keys make 2 + 2 + 32 = 36 data bytes, which with the eleven of framing is 47; the last
  // frame, the end of job, is left out of the loop.
  for (std::size_t i = 2; i + 1 < sent.size(); ++i) EXPECT_EQ(sent[i].size(), 47u);
}

TEST_F(CardJobFramesTest, UnitsWithoutColourOrDummyAreLeftOut) {
  job.separation[1] = "  ";
  job.separation[3] = "DummyColor";
  // Header, name and end are left around the two remaining units.
  EXPECT_EQ(frames().size(), 5u);
}

// One option at a time against the plain job: what it changes in the unit frames.
TEST_F(CardJobFramesTest, OptionsShapeColourCodesUnitNumbersAndZones) {
  struct Unit {
    int colour;
    int number;
  };
  struct Case {
    const char* what;
    std::function<void(config::Configuration&)> set;
    CardJobSide side;
    std::vector<Unit> units;
  };
  const Case cases[] = {
      {"plain, first side", [](config::Configuration&) {}, {}, {{1, 1}, {4, 2}, {0x40, 3}, {0x45, 4}}},
      {"second side only", [](config::Configuration&) {}, {.firstSide = false}, {{0, 3}, {4, 4}}},
      {"two cards, first side", [](config::Configuration& t) { t.USE_2_CARDS = "ON"; },
       {}, {{1, 1}, {4, 2}}},
      {"split sides, second", [](config::Configuration&) {}, {.firstSide = false, .splitSides = true},
       {{0, 3}, {4, 4}}},
      {"CP2000 front/back: back units count as spots",
       [](config::Configuration& t) { t.CP2000_FRONTBACK = true; }, {},
       {{1, 1}, {4, 2}, {5, 3}, {6, 4}}},
      {"Mitsubishi web: back units numbered from the single console's first back unit",
       [](config::Configuration& t) { t.MITSUBISHI_WEB = true; }, {},
       {{1, 1}, {4, 2}, {0x40, 13}, {0x45, 14}}},
      {"single console web press",
       [](config::Configuration& t) { t.WEB_PRESS_SINGLE_CONSOLE = true; }, {},
       {{1, 1}, {4, 2}, {0x40, 13}, {0x45, 14}}},
      {"single console web press whose first back unit is the largest int: the byte wraps",
       [](config::Configuration& t) {
         t.WEB_PRESS_SINGLE_CONSOLE = true;
         t.UNIT_WEB_PRESS_SINGLE_CONSOLE = std::numeric_limits<int>::max();
       },
       {}, {{1, 1}, {4, 2}, {0x40, 0xFF}, {0x45, 0x00}}},
      {"flip units", [](config::Configuration& t) {
         t.FLIP_UNITS_FRONT_BACK = true;
         t.unitMapping = {3, 4, 1, 2};
       },
       {}, {{1, 3}, {4, 4}, {0x40, 1}, {0x45, 2}}},
      {"colour code manager", [](config::Configuration& t) { t.KBA_COLOR_CODE_MANAGER = true; },
       {}, {{9, 1}, {4, 2}, {0x40, 3}, {7, 4}}},
  };
  for (const Case& c : cases) {
    const config::Configuration saved = configuration;
    c.set(configuration);
    // Unit 1 gets code 9 and unit 4 code 7; in the manager case these replace the whole colour
    // byte, without the back side's 0x40, while -1 keeps the derived code.
    const std::vector<std::string> sent = frames(c.side, {9, -1, -1, 7});
    // Three frames besides the units: header, job name and end of job.
    ASSERT_EQ(sent.size(), c.units.size() + 3) << c.what;
    for (std::size_t i = 0; i < c.units.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(sent[i + 2][9]), c.units[i].colour) << c.what << " " << i;
      EXPECT_EQ(static_cast<unsigned char>(sent[i + 2][10]), c.units[i].number) << c.what << " " << i;
    }
    // Restoring the saved configuration lets each case start from the plain job.
    configuration = saved;
  }
}

TEST_F(CardJobFramesTest, KeyRowReorderingOnTheSecondSide) {
  struct Case {
    const char* what;
    bool config::Configuration::*option;
    std::string zones;  // the back's Black unit, keys 0 0.2 0.3 0
  };
  const Case cases[] = {
      {"M600 standard: reversed", &config::Configuration::M600_STANDARD, "00 00 B8 0B D0 07 00 00"},
      {"M600 shift 2: reversed and shifted", &config::Configuration::M600_SHIFT2,
       "00 00 00 00 00 00 B8 0B"},
      {"M600 30 keys: reversed with two more zones", &config::Configuration::M600_30KEYS,
       "00 00 B8 0B D0 07 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    // Resetting the configuration keeps an earlier case's key-row option from adding to this one.
    configuration = {};
    configuration.*c.option = true;
    const std::vector<std::string> sent = frames({.firstSide = false});
    ASSERT_GE(sent.size(), 3u) << c.what;
    const std::string& unit = sent[2];
    // The zones begin after preamble, command, length, colour, unit and ductor (6 + 3 + 2 + 2 = 13
    // bytes) and end before the two sum bytes, hence size − 15. The Black keys 0, 2000, 3000, 0
    // reversed give 0, 3000, 2000, 0.
    EXPECT_EQ(hex(unit.substr(13, unit.size() - 15)), c.zones) << c.what;
  }
}

TEST_F(CardJobFramesTest, ReverseUnitOfADualConsoleFrontJob) {
  configuration.REVERSE_UNIT = true;
  state.dualConsole = 1;
  const std::vector<std::string> sent = frames();
  // The cyan unit's zones 100, 5000, 0, closed come out reversed: closed, 0, 5000, 100.
  EXPECT_EQ(hex(sent[2].substr(13, 8)), "00 40 00 00 88 13 64 00");
}

TEST_F(CardJobFramesTest, BorderKeysAndClosedZones) {
  options.borderKeys = true;
  // One status string per unit; a "0" marks a closed zone, so unit 2's zone 1 goes out as 0x4000
  // whatever its key says.
  currentKeys.keyStatus = {"1 1 1 1", "1 0 1 1"};
  job.keys[1] = "0 0.2 0 0";
  const std::vector<std::string> sent = frames();
  // Unit 1: zones 0 and 3 are not mirror pairs of zeros; unit 2: zone 1 closed, zone 2
  // and its mirror zone 1 are not both 0, zones 0 and 3 are.
  EXPECT_EQ(hex(sent[2].substr(13, 8)), "64 00 88 13 00 00 00 40");
  EXPECT_EQ(hex(sent[3].substr(13, 8)), "FF FF 00 40 00 00 FF FF");
}

TEST_F(CardJobFramesTest, CoaterUnitFollowsTheUnitsWithItsValue) {
  options.sendCoater = true;
  coater = 12;
  const std::vector<std::string> sent = frames();
  // Index 9 is the header's unit count, which counts the coater frame as one more unit.
  EXPECT_EQ(static_cast<unsigned char>(sent[0][9]), 5);  // four units and the coater
  const std::string& coaterFrame = sent[sent.size() - 2];
  // The coater is colour code 1F and unit 5, after the four printing units; its value 12 goes out
  // as 1200 (B0 04), like a ductor.
  EXPECT_EQ(hex(coaterFrame.substr(6, 11)), "03 0C 00 1F 05 B0 04 01 01 01 01");
}

TEST_F(CardJobFramesTest, JobNameByDateOrConverted) {
  configuration.SUBSTITUTE_JOBNAME_WITH_DATE = true;
  // The name becomes hour and minute, an underscore, then year, month and day, all zero-padded.
  EXPECT_EQ(frames()[1], jobNameFrame("0805_20240131"));
  configuration.SUBSTITUTE_JOBNAME_WITH_DATE = false;
  options.specialCharacters = true;
  state.jobName = "K\xC3\xB6ln";
  // The UTF-8 ö of the state's name becomes "oe" once special-character conversion is on.
  EXPECT_EQ(frames()[1], jobNameFrame("Koeln"));
}

TEST_F(CardJobFramesTest, MeasurementFramesCarryDensityPairs) {
  job.targetDensity = {1.5, 0, 0, 0};
  job.density = {"1.25 3.0 0.5", "", "", ""};
  job.measuredDensity = {"1.0 0 2.0 1.5", "", "", ""};
  configuration.TARNCONTROL_OPTION = 1;
  const std::vector<std::string> sent = frames({.presetMode = false});
  ASSERT_EQ(sent.size(), 6u);  // no name frame
  // Colour none, unit 1, target 150, mean of the non-zero measured values 150; pairs:
  // (125, 100), (300, 150 from the target) over 255 keep their distance, (50, 200),
  // and the padded target list's 0 against 150.
  EXPECT_EQ(hex(sent[1].substr(6)), "06 0C 00 FF 01 96 96 7D 64 FF 69 32 C8 00 96 " +
                                        hex(sent[1].substr(21)));
}

}  // namespace
}  // namespace kestavo::links
