// The readback of one console card: the package texts the frame scanner decoded (see
// card_frame_scanner.h) collected into unit slots, and the slots turned into the
// readback job over the preview of Solvane's current job.
//
// A unit text lands in the slot of its console unit number, mapped back to the press's
// unit: through the SET_UNITS map with FLIP_UNITS_FRONT_BACK (the back card of two
// counting on after the front units), through the single-console web press numbering
// (WEB_PRESS_SINGLE_CONSOLE, MITSUBISHI_WEB) unless the card counts its units itself.
// Numbers beyond the last slot share the last one; numbers below 1 are logged and
// dropped. When the card counts its units itself, units are matched by colour instead.
#ifndef KESTAVO_LINKS_CARD_READBACK_H_
#define KESTAVO_LINKS_CARD_READBACK_H_

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "jobs/inkkey_job.h"
#include "jobs/job_state.h"
#include "links/card_frame_scanner.h"

namespace kestavo::links {

struct CardReadbackContext {
  const config::Configuration& configuration;
  const jobs::JobState& jobState;
  const jobs::InkKeyJob& previewJob;
  // What the card's frames showed so far (running unit counter, units without colour).
  const CardFrameScanner& scanner;
  // The back card of a two-card press.
  bool backOfTwoCards = false;
  // Hears the traffic lines of the readback.
  std::function<void(std::string_view)> traffic;
  // The front card of a two-card press: the back units are the back card's to bring.
  bool frontOfTwoCards = false;
};

class CardReadback {
 public:
  static constexpr int kSlots = 20;

  // The job name of a name package goes into `readbackJob` at once.
  CardReadback(CardReadbackContext context, jobs::InkKeyJob& readbackJob)
      : context_(std::move(context)), readbackJob_(readbackJob) {}

  // Takes one package text; "STOP" ends the readback.
  void take(std::string_view piece);
  bool stopped() const { return stopped_; }
  bool anyUnit() const;
  // The press units (numbered from 1) that the readback must hold and did not bring:
  // every unit of this card whose preview colour is set (not empty, not "DummyColor")
  // and whose slot stayed empty, or, when the card counts its units itself, whose colour
  // no slot has.
  // Only packages with good sums reach a slot. Asks the preview, so it is read first.
  std::vector<int> missingUnits() const;
  // Rebuilds the readback job (keeping its name) with one unit per press unit: the
  // preview's colour and side, the keys and ductor of the matching slot.
  void fillJob();

 private:
  // The preview's colour of press unit i as this card sees it ("" for none).
  std::string colourOf(int unit) const;
  // The slot of press unit i with that colour; nullopt when a card counting its units
  // itself sent no unit of that colour. `spots` numbers the spot colours met so far.
  std::optional<std::size_t> slotOf(int unit, const std::string& colour, int& spots) const;

  CardReadbackContext context_;
  jobs::InkKeyJob& readbackJob_;
  std::array<std::string, kSlots> slots_;
  bool stopped_ = false;
};

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_CARD_READBACK_H_
