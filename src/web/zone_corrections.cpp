/*
 * Compares the zone openings sent for a job with those the press reads back. correctionsOf first
 * checks with readbackBelongsTo that the readback answers the job and side. It then pairs units by
 * side and order, subtracts zone by zone and keeps the place of the largest change, which
 * changeText helps put into words.
 */
#include "web/zone_corrections.h"

#include <cmath>
#include <map>

#include "platform/text.h"

namespace kestavo::web {
namespace {

// Changes below this are rounding between fractions and percentages, not a correction.
constexpr double kNoChange = 0.05;

// The side a unit prints on, taking the record's side where the unit names none.
std::string sideOf(const ZoneUnit& unit, const ZoneSet& set) {
  if (!unit.side.empty()) return unit.side;
  // A two-sided record names no single side, so its units fall back to pairing by order.
  return set.side == "front and back" ? std::string() : set.side;
}

}  // namespace

bool readbackBelongsTo(const ZoneSet& sent, const ZoneSet& readback) {
  // A sent set without a job name matches nothing. A record without a side matches either side,
  // and a readback of any side matches a job sent for front and back.
  if (sent.jobName.empty() || sent.jobName != readback.jobName) return false;
  if (sent.side.empty() || readback.side.empty()) return true;
  return sent.side == readback.side || sent.side == "front and back";
}

std::string changeText(double change) {
  // Rounded to tenths first: 12.04 gives "+12", -3.46 gives "-3.5", and 0.04 rounds to 0 and gives
  // "0". The tolerance in the whole-number test absorbs floating-point error left by the rounding.
  const double tenths = std::round(change * 10.0) / 10.0;
  if (std::fabs(tenths) < kNoChange) return "0";
  const bool whole = std::fabs(tenths - std::round(tenths)) < 1e-9;
  return whole ? platform::cformat("%+.0f", tenths) : platform::cformat("%+.1f", tenths);
}

std::optional<ZoneCorrections> correctionsOf(const ZoneSet& sent, const ZoneSet& readback) {
  if (!readbackBelongsTo(sent, readback)) return std::nullopt;
  // The n-th read-back unit of a side answers the n-th unit sent for that side.
  std::map<std::string, std::vector<const ZoneUnit*>> sentBySide;
  for (const ZoneUnit& unit : sent.units) sentBySide[sideOf(unit, sent)].push_back(&unit);
  std::map<std::string, std::size_t> taken;

  ZoneCorrections corrections;
  // Starting at kNoChange means a change of 0.05 or less never becomes the largest, which leads to
  // "no zone changed".
  double largestSize = kNoChange;
  for (std::size_t i = 0; i < readback.units.size(); ++i) {
    const ZoneUnit& back = readback.units[i];
    std::string side = sideOf(back, readback);
    // When the readback names no side but everything sent was on one side, that side is assumed.
    if (side.empty() && sentBySide.size() == 1) side = sentBySide.begin()->first;
    const ZoneUnit* paired = nullptr;
    if (side.empty()) {
      // Neither says a side: the press reads back its units in the order they were sent.
      if (i < sent.units.size()) paired = &sent.units[i];
    } else if (const auto candidates = sentBySide.find(side); candidates != sentBySide.end()) {
      const std::size_t n = taken[side]++;
      if (n < candidates->second.size()) paired = candidates->second[n];
    }
    // A read-back unit with no partner is dropped, so `units` can be shorter than the readback.
    if (paired == nullptr) continue;
    const ZoneUnit& out = *paired;

    UnitCorrection unit;
    unit.unitNumber = out.number;
    unit.colour = out.colour.empty() ? back.colour : out.colour;
    unit.side = out.side;
    unit.displayColor = out.displayColor;
    const std::size_t zones = std::min(out.zones.size(), back.zones.size());
    for (std::size_t z = 0; z < zones; ++z) {
      const double change = back.zones[z] - out.zones[z];
      unit.changes.push_back(change);
      // The test is strictly greater, so on a tie the first unit and zone keep the place.
      // units.size() is this unit's index because the unit is pushed below.
      if (std::fabs(change) > largestSize + 1e-9) {
        largestSize = std::fabs(change);
        corrections.largest = ZoneCorrections::Place{corrections.units.size(), z};
      }
    }
    corrections.units.push_back(std::move(unit));
  }
  if (corrections.largest) {
    const UnitCorrection& unit = corrections.units[corrections.largest->unit];
    const double change = unit.changes[corrections.largest->zone];
    // The zone index is printed one-based and %% writes a literal percent sign, giving for example
    // "unit 3 Yellow, zone 2: +12 %".
    corrections.largestText = platform::cformat(
        "unit %d%s%s, zone %zu: %s %%", unit.unitNumber, unit.colour.empty() ? "" : " ",
        unit.colour.c_str(), corrections.largest->zone + 1, changeText(change).c_str());
  } else {
    corrections.largestText = "no zone changed";
  }
  return corrections;
}

}  // namespace kestavo::web
