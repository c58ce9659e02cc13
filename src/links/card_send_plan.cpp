#include "links/card_send_plan.h"

namespace kestavo::links {

std::vector<PlannedCardSend> planCardSends(const CardPlanFacts& facts) {
  if (!facts.useTwoCards) {
    if (facts.twoSided && facts.transferFront && facts.transferBack &&
        facts.pressUnits > kUnitsInOneConsoleJob) {
      return {{0, true, true}, {0, false, true}};
    }
    return {{0, true, false}};
  }
  if (facts.jobCommand) return {{0, true, false}, {1, false, false}};
  std::vector<PlannedCardSend> sends;
  if (facts.transferFront) sends.push_back({0, true, true});
  if (facts.transferBack) sends.push_back({1, false, true});
  return sends;
}

}  // namespace kestavo::links
