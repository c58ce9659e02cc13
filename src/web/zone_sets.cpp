#include "web/zone_sets.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"

namespace kestavo::web {
namespace {

// Decimal numbers with a point, as the job documents and console files write them; read
// with the C locale's point whatever the program's locale is.
bool parseNumber(std::string_view piece, double& value) {
  bool digit = false;
  for (const char c : piece) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') {
      return false;
    }
  }
  if (!digit) return false;
  const double parsed = platform::atofC(piece);
  if (!std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

ZoneSet zonesOf(const jobs::InkKeyJob& job, std::size_t count, bool fractions) {
  ZoneSet set;
  set.jobName = job.name;
  std::size_t widest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const jobs::UnitInk ink = job.unit(i);
    ZoneUnit unit;
    unit.number = static_cast<int>(i) + 1;
    unit.colour = platform::trim(ink.separation.value_or(""));
    unit.side = ink.side.value_or("");
    unit.ductor = ink.inkSweep.value_or(0.0);
    unit.displayColor = ink.displayColor.value_or(0);
    int bad = 0;
    unit.zones = zoneOpenings(ink.keys.value_or(""), fractions, bad);
    if (bad > 0) {
      set.notes.push_back(platform::cformat("unit %d: %d zone values are not numbers, shown as 0",
                                            unit.number, bad));
    }
    widest = std::max(widest, unit.zones.size());
    set.units.push_back(std::move(unit));
  }
  if (set.units.empty()) set.notes.push_back("the record holds no printing units");
  for (const ZoneUnit& unit : set.units) {
    if (unit.zones.size() != widest) {
      set.notes.push_back(platform::cformat("unit %d has %zu zones, the widest unit %zu",
                                            unit.number, unit.zones.size(), widest));
    }
  }
  set.side = jobs::sidesText(job.side);
  return set;
}

}  // namespace

std::size_t ZoneSet::zoneCount() const {
  std::size_t widest = 0;
  for (const ZoneUnit& unit : units) widest = std::max(widest, unit.zones.size());
  return widest;
}

std::vector<double> zoneOpenings(std::string_view keyText, bool fractions, int& badValues) {
  std::vector<double> zones;
  badValues = 0;
  std::size_t start = 0;
  while (start <= keyText.size()) {
    const std::size_t cut = keyText.find_first_of(", \t", start);
    const std::string_view piece =
        keyText.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    // Blanks around commas and a final separator make empty pieces, not zones.
    if (!piece.empty()) {
      double value = 0.0;
      if (!parseNumber(piece, value)) {
        ++badValues;
        value = 0.0;
      }
      zones.push_back(fractions ? value * 100.0 : value);
    }
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  return zones;
}

// A job read from a document has a colour for every unit, keys or not.
ZoneSet zonesOfSentJob(const jobs::InkKeyJob& job) {
  return zonesOf(job, std::max(job.unitCount(), job.keyRowCount()), true);
}

// A readback's units are its key rows: some consoles' readers add a colour without keys
// after the last unit, which is no unit of the press.
ZoneSet zonesOfReadback(const jobs::InkKeyJob& job, std::string_view inkKeysFile) {
  ZoneSet set = zonesOf(job, job.keyRowCount(), false);
  const std::string name = platform::toLower(inkKeysFile);
  if (name.find("inkkeys_f") != std::string::npos) set.side = "front";
  if (name.find("inkkeys_b") != std::string::npos) set.side = "back";
  return set;
}

std::string openingText(double percent) {
  const double tenths = std::round(percent * 10.0) / 10.0;
  const bool whole = std::fabs(tenths - std::round(tenths)) < 1e-9;
  return whole ? platform::cformat("%.0f", tenths + 0.0) : platform::cformat("%.1f", tenths);
}

}  // namespace kestavo::web
