/*
 * Checks planCardSends against a table of combinations of cards, sides, transfer marks, press size
 * and job file. For each row it builds a job whose first frontUnits units print the front and the
 * rest the back, then plans the sends from the row's facts. For each planned send it asks
 * cardUnitRange which units the send's side arguments cover. Card, side, unit range and pause are
 * compared with the row. For example, a two-sided 10-unit job on one card is two sends to card 0:
 * [0, 5), then [5, 10) with a pause.
 */
#include "links/card_send_plan.h"

#include <gtest/gtest.h>

#include "links/card_job_frames.h"

namespace kestavo::links {
namespace {

// A send as the console sees it: the card, the side argument, the units it covers and
// whether it waits for the card before it.
struct ExpectedSend {
  // 0 is the front card and 1 the back card, as in PlannedCardSend.
  int card = 0;
  bool firstSide = true;
  // Half-open range [first, last) that cardUnitRange must return for this send.
  UnitRange units;
  // True only where a send follows another to the same card. The default lets most rows leave it
  // out.
  bool pause = false;
};

// Both ends must match. EXPECT_TRUE below relies on this comparison.
bool operator==(const UnitRange& a, const UnitRange& b) {
  return a.first == b.first && a.last == b.last;
}

// One table row: the facts handed to planCardSends and the sends expected back, in order.
struct PlanCase {
  const char* what;
  bool twoCards;
  bool twoSided;
  bool transferFront;
  bool transferBack;
  // Also the number of units in the job built for cardUnitRange.
  int pressUnits;
  int frontUnits;  // the job's front units; the rest of the press prints the back
  CardJobFile jobFile;
  // Empty when no side is to be transferred.
  std::vector<ExpectedSend> sends;
};

// Short aliases keep each table row on one line.
constexpr CardJobFile kJob = CardJobFile::kJob;
constexpr CardJobFile kJobF = CardJobFile::kFrontJob;
constexpr CardJobFile kJobB = CardJobFile::kBackJob;

// Every combination the sends tell apart: cards, sides, transfer marks, a press above
// 8 units, and the job command.
const PlanCase kCases[] = {
    // One card.
    {"one-sided job", false, false, true, true, 4, 4, kJob, {{0, true, {0, 4}}}},
    {"one-sided job marked not to transfer", false, false, false, false, 4, 4, kJob, {}},
    {"one-sided job, front marked", false, false, true, false, 4, 4, kJob, {{0, true, {0, 4}}}},
    {"one-sided back job", false, false, false, true, 4, 0, kJob, {{0, false, {0, 4}}}},
    {"one-sided back job, back not marked", false, false, true, false, 4, 0, kJob, {}},
    {"two sides on 8 units are one job", false, true, true, true, 8, 4, kJob, {{0, true, {0, 8}}}},
    {"two sides on 10 units go one after the other", false, true, true, true, 10, 5, kJob,
     {{0, true, {0, 5}}, {0, false, {5, 10}, true}}},
    {"two-sided job, front only", false, true, true, false, 4, 2, kJob, {{0, true, {0, 2}}}},
    {"two-sided job on 10 units, front only", false, true, true, false, 10, 5, kJob,
     {{0, true, {0, 5}}}},
    {"two-sided job, back only", false, true, false, true, 4, 2, kJob, {{0, false, {2, 4}}}},
    {"two-sided job, no side", false, true, false, false, 4, 2, kJob, {}},
    {"one card ignores the console's own job file", false, true, true, true, 4, 2, kJobF,
     {{0, true, {0, 4}}}},
    {"one card, back console's job on 10 units", false, true, true, true, 10, 5, kJobB,
     {{0, true, {0, 5}}, {0, false, {5, 10}, true}}},
    // Two cards, job.xml.
    {"two cards, both sides", true, true, true, true, 4, 2, kJob,
     {{0, true, {0, 2}}, {1, false, {2, 4}}}},
    {"two cards, both sides on 10 units", true, true, true, true, 10, 5, kJob,
     {{0, true, {0, 5}}, {1, false, {5, 10}}}},
    {"two cards, front only", true, true, true, false, 4, 2, kJob, {{0, true, {0, 2}}}},
    {"two cards, back only", true, true, false, true, 4, 2, kJob, {{1, false, {2, 4}}}},
    {"two cards, no side", true, true, false, false, 4, 2, kJob, {}},
    {"two cards, one-sided job", true, false, true, true, 4, 4, kJob, {{0, true, {0, 4}}}},
    {"two cards, one-sided back job", true, false, true, true, 4, 0, kJob, {{1, false, {0, 4}}}},
    // Two cards, a console's own job.
    {"front console's job, both sides", true, true, true, true, 4, 2, kJobF,
     {{0, true, {0, 2}}, {0, false, {2, 4}, true}}},
    {"back console's job, both sides", true, true, true, true, 4, 2, kJobB,
     {{1, true, {0, 2}}, {1, false, {2, 4}, true}}},
    {"back console's job, back only", true, true, false, true, 4, 2, kJobB, {{1, false, {2, 4}}}},
    {"front console's job, front only", true, true, true, false, 10, 5, kJobF,
     {{0, true, {0, 5}}}},
    {"front console's job, no side", true, true, false, false, 4, 2, kJobF, {}},
    {"front console's one-sided job", true, false, true, true, 4, 4, kJobF, {{0, true, {0, 4}}}},
    {"back console's one-sided back job", true, false, true, true, 4, 0, kJobB,
     {{1, false, {0, 4}}}},
};

TEST(CardSendPlan, EveryCombinationOfCardsSidesAndMarks) {
  for (const PlanCase& c : kCases) {
    // Names the row in every failure inside the loop.
    SCOPED_TRACE(c.what);
    jobs::InkKeyJob job;
    for (int unit = 0; unit < c.pressUnits; ++unit) {
      // frontUnits equal to pressUnits gives a one-sided front job, and 0 gives a job whose units
      // all print the back. Colour, keys and ductor are the same for every unit.
      job.appendUnit(unit < c.frontUnits ? "front" : "back", "Cyan", "0.1", 10, "", "", 0, true);
    }
    config::Configuration configuration;
    // Carries the card count to cardUnitRange as "ON" or "OFF", matching the useTwoCards fact
    // given to the plan.
    configuration.USE_2_CARDS = c.twoCards ? "ON" : "OFF";
    // backUnits is derived, so front and back units always add up to the press.
    const std::vector<PlannedCardSend> plan =
        planCardSends({.useTwoCards = c.twoCards,
                       .twoSided = c.twoSided,
                       .transferFront = c.transferFront,
                       .transferBack = c.transferBack,
                       .pressUnits = c.pressUnits,
                       .frontUnits = c.frontUnits,
                       .backUnits = c.pressUnits - c.frontUnits,
                       .jobFile = c.jobFile});
    // Stops the case here, so the loop never reads past the expected sends.
    ASSERT_EQ(plan.size(), c.sends.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const ExpectedSend& expected = c.sends[i];
      // The range comes from the plan's own side arguments, so a wrong firstSide or splitSides
      // shows up as a wrong unit range.
      const UnitRange units =
          cardUnitRange(configuration, job, c.pressUnits,
                        {.firstSide = plan[i].firstSide, .splitSides = plan[i].splitSides});
      EXPECT_EQ(plan[i].card, expected.card) << i;
      EXPECT_EQ(plan[i].firstSide, expected.firstSide) << i;
      // The failure message prints the range that was actually returned.
      EXPECT_TRUE(units == expected.units)
          << i << ": units [" << units.first << ", " << units.last << ")";
      // A pause is expected only on the second of two sends to one card.
      EXPECT_EQ(plan[i].pauseBefore, expected.pause) << i;
    }
  }
}

}  // namespace
}  // namespace kestavo::links
