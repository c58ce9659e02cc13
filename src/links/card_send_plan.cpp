#include "links/card_send_plan.h"

namespace kestavo::links {

namespace {

struct WantedSides {
  bool front = false;
  bool back = false;
};

WantedSides wantedSides(const CardPlanFacts& facts) {
  if (facts.twoSided) return {facts.transferFront, facts.transferBack};
  // The reader sets the flag of the side the job has (both when Solvane said nothing).
  const bool backJob = facts.backUnits > 0 && facts.frontUnits == 0;
  return backJob ? WantedSides{false, facts.transferBack} : WantedSides{facts.transferFront, false};
}

}  // namespace

std::vector<PlannedCardSend> planCardSends(const CardPlanFacts& facts) {
  const WantedSides wanted = wantedSides(facts);
  std::vector<PlannedCardSend> sends;
  auto add = [&sends](int card, bool firstSide, bool splitSides) {
    const bool sameCard = !sends.empty() && sends.back().card == card;
    sends.push_back({card, firstSide, splitSides, sameCard});
  };

  if (!facts.useTwoCards) {
    if (wanted.front && wanted.back) {
      if (facts.pressUnits > kUnitsInOneConsoleJob) {
        add(0, true, true);
        add(0, false, true);
      } else {
        add(0, true, false);
      }
    } else if (wanted.front) {
      // Of a two-sided job only the front units; a one-sided job is the whole press.
      add(0, true, facts.twoSided);
    } else if (wanted.back) {
      add(0, false, facts.twoSided);
    }
    return sends;
  }

  if (facts.jobFile == CardJobFile::kJob) {
    if (wanted.front) add(0, true, false);
    if (wanted.back) add(1, false, false);
    return sends;
  }
  const int card = facts.jobFile == CardJobFile::kFrontJob ? 0 : 1;
  if (wanted.front) add(card, true, true);
  if (wanted.back) add(card, false, true);
  return sends;
}

}  // namespace kestavo::links
