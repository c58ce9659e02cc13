// Which card gets which side of a job.
//
// - One card: the whole job in one send. A two-sided job with both sides to transfer on
//   a press of more than 8 units is too long for one console job: its sides go one
//   after the other to the same card.
// - Two cards ("job.xml"): the front side to the first card, the back side to the second.
// - Two cards, a side's own job command ("job_f.xml", "job_b.xml"): each side the job
//   transfers goes to its own card, as its own side.
#ifndef KESTAVO_LINKS_CARD_SEND_PLAN_H_
#define KESTAVO_LINKS_CARD_SEND_PLAN_H_

#include <vector>

namespace kestavo::links {

inline constexpr int kUnitsInOneConsoleJob = 8;

struct CardPlanFacts {
  bool useTwoCards = false;
  bool twoSided = false;
  bool transferFront = false;
  bool transferBack = false;
  int pressUnits = 0;
  bool jobCommand = true;  // "job.xml" rather than a side's own command
};

struct PlannedCardSend {
  int card = 0;  // 0 the front card, 1 the back card
  bool firstSide = true;
  bool splitSides = false;

  bool operator==(const PlannedCardSend&) const = default;
};

std::vector<PlannedCardSend> planCardSends(const CardPlanFacts& facts);

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_CARD_SEND_PLAN_H_
