/*
 * Collects the package texts of one console card into 20 unit slots and turns them into the
 * readback job. take() is called once per decoded package and records the job name, the stop mark,
 * or a unit text in the slot derived from its console unit number. Afterwards missingUnits() and
 * fillJob() walk the preview's press units and find each unit's slot through slotOf(): by
 * position, or by colour word once the card counts its units itself. Each starts spot numbering at
 * zero, so the same colours get the same SPOT<n> words in both.
 */
#include "links/card_readback.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "formats/split_trimmed.h"
#include "jobs/incomplete_readback.h"
#include "platform/text.h"

namespace kestavo::links {

namespace {

// The console word of a colour name: process colours by name, any other colour SPOT<n>
// in the order such colours come.
std::string consoleWord(const std::string& colour, int& spots) {
  // Matching ignores case and surrounding blanks. `spots` counts up only for colours that are not
  // process colours, so the n of SPOT<n> depends on the order of the calls.
  const std::string name = platform::toLower(platform::trim(colour));
  if (name == "black" || name == "blk" || name == "key") return "BLK";
  if (name == "cyan" || name == "cyn") return "CYN";
  if (name == "magenta" || name == "mag") return "MAG";
  if (name == "yellow" || name == "yel") return "YEL";
  return platform::cformat("SPOT%d", ++spots);
}

// The fields of a slot text "front;CYN;1500.0;50.00 0.00;".
std::vector<std::string> slotFields(const std::string& slot) {
  return formats::splitTrimmed(slot, ";");
}

}  // namespace

void CardReadback::take(std::string_view pieceText) {
  // An empty package changes nothing.
  if (pieceText.empty()) return;
  const std::string piece(pieceText);
  const config::Configuration& c = context_.configuration;
  const int front = context_.jobState.frontUnitCount;
  const CardFrameScanner& scanner = context_.scanner;
  if (piece == "STOP") {
    stopped_ = true;
  } else if (const std::size_t name = piece.find("Name$"); name != std::string::npos) {
    // Everything after the five-character "Name$" marker is the job name.
    readbackJob_.name = piece.substr(name + 5);
  } else if (piece != "NoUnit") {
    // The leading number is the console unit, and the text is what follows the first ';'. With no
    // ';', find gives npos, npos + 1 wraps to 0, and the whole piece is kept.
    int number = platform::atoiC(piece);
    std::string text = piece.substr(std::min(piece.find(';') + 1, piece.size()));
    if (c.FLIP_UNITS_FRONT_BACK) {
      // The first press unit whose mapped console number equals the received one wins. With no
      // match, the number is used unmapped.
      for (int i = 0; i < context_.jobState.pressUnits; ++i) {
        if (c.unitAs(i + 1) == number) {
          number = i + 1;
          break;
        }
      }
      // On the back card, numbers up to the front count move past the front units: with 4 front
      // units, unit 2 becomes unit 6.
      if (context_.backOfTwoCards && number <= front) number += front;
    } else if ((c.WEB_PRESS_SINGLE_CONSOLE || c.MITSUBISHI_WEB) && !scanner.sawRunningUnit) {
      if (number > front || !scanner.sawNoColour) {
        // Wide enough for any first back unit the settings file may hold.
        const long long firstBack = c.UNIT_WEB_PRESS_SINGLE_CONSOLE;
        // Console numbers below the first back unit are front units. Their colour field becomes
        // DUMMYCOLOR and the fields are joined again with ';', without a trailing one.
        if (number <= firstBack - 1) {
          std::vector<std::string> fields = slotFields(text);
          if (fields.size() > 1) fields[1] = "DUMMYCOLOR";
          text.clear();
          for (const std::string& field : fields) text += field + ";";
          if (!text.empty()) text.pop_back();
        } else {
          // Back units follow the front units: first back 13, front 2 and console 13 give 13 + 2 -
          // 13 + 1 = 3. The sum is done in long long and clamped, so an extreme first back unit
          // such as INT_MIN yields INT_MAX, which ends up in the last slot.
          number = static_cast<int>(std::clamp<long long>(number + front - firstBack + 1,
                                                          std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
        }
      } else if (const std::size_t side = text.find("front"); side != std::string::npos) {
        // A front-range unit after the scanner saw units without colour: only the first "front" in
        // the text becomes "back".
        text.replace(side, 5, "back");
      }
    }
    // Numbers past 20 share the last slot, and a later text for a slot overwrites the earlier one.
    number = std::min(number, kSlots);
    if (number >= 1) {
      slots_[static_cast<std::size_t>(number - 1)] = text;
    } else if (context_.traffic) {
      context_.traffic("unit number out of range: " + piece);
    }
  }
}

bool CardReadback::anyUnit() const {
  return std::any_of(slots_.begin(), slots_.end(), [](const std::string& s) { return !s.empty(); });
}

std::string CardReadback::colourOf(int unit) const {
  // On the back card the front units belong to the other card. They get no colour, so missingUnits
  // skips them and fillJob writes them empty.
  if (context_.backOfTwoCards && unit < context_.jobState.frontUnitCount) return {};
  return jobs::valueAt(context_.previewJob.separation, static_cast<std::size_t>(unit));
}

std::optional<std::size_t> CardReadback::slotOf(int unit, const std::string& colour,
                                                 int& spots) const {
  if (!context_.scanner.sawRunningUnit) {
    // Without a running unit counter, slots are positional: 0-based press unit i is slot i,
    // clamped to the last slot.
    return std::min(static_cast<std::size_t>(unit), static_cast<std::size_t>(kSlots - 1));
  }
  const std::string word = consoleWord(colour, spots);
  // The first slot whose second field, upper-cased, equals the console word wins.
  for (std::size_t s = 0; s < slots_.size(); ++s) {
    const std::vector<std::string> fields = slotFields(slots_[s]);
    if (fields.size() > 1 && platform::toUpper(fields[1]) == word) return s;
  }
  return std::nullopt;
}

std::vector<int> CardReadback::missingUnits() const {
  std::vector<int> missing;
  int spots = 0;
  // The front card of two cards answers only for the front units.
  const int units = context_.frontOfTwoCards
                        ? std::min(context_.jobState.frontUnitCount, context_.jobState.pressUnits)
                        : context_.jobState.pressUnits;
  for (int i = 0; i < units; ++i) {
    const std::string colour = colourOf(i);
    if (jobs::hasNoColour(colour)) continue;
    const std::optional<std::size_t> slot = slotOf(i, colour, spots);
    // Units are reported numbered from 1.
    if (!slot || slots_[*slot].empty()) missing.push_back(i + 1);
  }
  return missing;
}

void CardReadback::fillJob() {
  jobs::InkKeyJob& readback = readbackJob_;
  const jobs::InkKeyJob& preview = context_.previewJob;
  const std::string name = readback.name;
  // clear() would also drop the name taken from the name package, so it is saved and put back.
  readback.clear();
  readback.name = name;
  const int front = context_.jobState.frontUnitCount;
  int spots = 0;
  for (int i = 0; i < context_.jobState.pressUnits; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const std::string colour = colourOf(i);
    // The side comes from the preview, or "front" when the preview has fewer entries. The back
    // card reports its front units as front.
    std::string side = at < preview.side.size() ? preview.side[at] : "front";
    if (context_.backOfTwoCards && i < front) side = "front";
    if (jobs::hasNoColour(colour)) {
      readback.appendUnit(side, colour, "", 0.0, "", "", 0.0, false);
      continue;
    }
    // A colour the card did not send takes the first slot; a readback missing it is not
    // published (missingUnits), so this only serves callers that want the job anyway.
    const std::size_t slot = slotOf(i, colour, spots).value_or(0);
    if (context_.traffic) {
      context_.traffic(platform::cformat("Unit %d: %s", static_cast<int>(slot + 1),
                                         slots_[slot].c_str()));
    }
    const std::vector<std::string> fields = slotFields(slots_[slot]);
    // Slot fields are side;colour;ductor;keys. For example, "front;CYN;100.0;1.00 2.00" gives
    // ductor 100.0 and keys "1.00,2.00", and missing fields give 0.0 and no keys.
    const double ductor = fields.size() > 2 ? platform::atofC(fields[2]) : 0.0;
    std::string keys = fields.size() > 3 ? fields[3] : std::string();
    std::replace(keys.begin(), keys.end(), ' ', ',');
    readback.appendUnit(side, colour, keys, ductor, "", "", 0.0, false);
  }
}

}  // namespace kestavo::links
