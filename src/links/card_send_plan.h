// Which card gets which side of a job, in which order, and where the sends pause.
//
// A side is sent only when the job has it and Solvane marked it for transfer (a side
// with Transfer="false" is already on the console and must not be preset again). A
// one-sided job has one side: the back when all its units print the back, otherwise
// the front.
//
// - One card: a job whose sides both go out is one send of the whole job, except on a
//   press of more than 8 units, where it is too long for one console job: its sides go
//   one after the other. A single side of a two-sided job is sent as that side alone.
// - Two cards, "job.xml": the front side to the first card, the back side to the second.
// - Two cards, a console's own job ("job_f.xml" to the first card, "job_b.xml" to the
//   second): every side that goes out goes to that console's card, one after the other.
// Two sends in a row to the same card are 10 s apart, so that the card has taken the
// first job before the second replaces its frames.
//
// The unit range of each send follows from its side arguments (cardUnitRange): the
// whole press, the front units [0, F) or the back units [F, U).
#ifndef KESTAVO_LINKS_CARD_SEND_PLAN_H_
#define KESTAVO_LINKS_CARD_SEND_PLAN_H_

#include <chrono>
#include <vector>

namespace kestavo::links {

inline constexpr int kUnitsInOneConsoleJob = 8;
inline constexpr std::chrono::seconds kSameCardPause{10};

enum class CardJobFile {
  kJob,       // "job.xml" (and any command that is not a console's own)
  kFrontJob,  // "job_f.xml"
  kBackJob,   // "job_b.xml"
};

struct CardPlanFacts {
  bool useTwoCards = false;
  bool twoSided = false;
  bool transferFront = false;
  bool transferBack = false;
  int pressUnits = 0;
  // The job's units on each side (its `side` entries "front" and "back").
  int frontUnits = 0;
  int backUnits = 0;
  CardJobFile jobFile = CardJobFile::kJob;
};

struct PlannedCardSend {
  int card = 0;  // 0 the front card, 1 the back card
  bool firstSide = true;
  bool splitSides = false;
  // Wait kSameCardPause before this send.
  bool pauseBefore = false;

  bool operator==(const PlannedCardSend&) const = default;
};

// The sends, in order; none when no side of the job is to be transferred.
std::vector<PlannedCardSend> planCardSends(const CardPlanFacts& facts);

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_CARD_SEND_PLAN_H_
