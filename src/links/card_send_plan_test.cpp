#include "links/card_send_plan.h"

#include <gtest/gtest.h>

namespace kestavo::links {
namespace {

TEST(CardSendPlan, WhichCardGetsWhichSide) {
  struct Case {
    const char* what;
    CardPlanFacts facts;
    std::vector<PlannedCardSend> sends;
  };
  const Case cases[] = {
      {"one card", {.pressUnits = 8}, {{0, true, false}}},
      {"one card, two sides on 8 units", {.twoSided = true, .transferFront = true, .transferBack = true, .pressUnits = 8},
       {{0, true, false}}},
      {"one card, two sides on 10 units go one after the other",
       {.twoSided = true, .transferFront = true, .transferBack = true, .pressUnits = 10},
       {{0, true, true}, {0, false, true}}},
      {"two cards, job.xml", {.useTwoCards = true, .pressUnits = 4}, {{0, true, false}, {1, false, false}}},
      {"two cards, front job", {.useTwoCards = true, .transferFront = true, .pressUnits = 4, .jobCommand = false},
       {{0, true, true}}},
      {"two cards, back job", {.useTwoCards = true, .transferBack = true, .pressUnits = 4, .jobCommand = false},
       {{1, false, true}}},
  };
  for (const Case& c : cases) EXPECT_EQ(planCardSends(c.facts), c.sends) << c.what;
}

}  // namespace
}  // namespace kestavo::links
