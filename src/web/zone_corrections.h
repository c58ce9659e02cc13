// What the printer changed at the press: per zone the read-back opening minus the one
// sent, for a readback that answers the job last sent.
#ifndef KESTAVO_WEB_ZONE_CORRECTIONS_H_
#define KESTAVO_WEB_ZONE_CORRECTIONS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "web/zone_sets.h"

namespace kestavo::web {

struct UnitCorrection {
  int unitNumber = 0;  // the unit's number in the job sent
  std::string colour;
  std::string side;
  std::uint32_t displayColor = 0;
  std::vector<double> changes;  // percentage points, zone 1 first
};

struct ZoneCorrections {
  std::vector<UnitCorrection> units;
  // Where the largest change (by size) is: index into `units` and zone index; none when
  // nothing changed.
  struct Place {
    std::size_t unit = 0;
    std::size_t zone = 0;
  };
  std::optional<Place> largest;
  // "unit 3 Yellow, zone 17: +12 %", or "no zone changed".
  std::string largestText;
};

// Whether `readback` answers `sent`: the same job name, and a side of the job sent (a
// record that names no side matches either).
bool readbackBelongsTo(const ZoneSet& sent, const ZoneSet& readback);

// The changes, for a readback that belongs to the job sent. Units are paired side by side
// in their order; zones that only one of the two has are left out.
std::optional<ZoneCorrections> correctionsOf(const ZoneSet& sent, const ZoneSet& readback);

// A change in percentage points as the page writes it: "+12", "-3.5", "0".
std::string changeText(double change);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_ZONE_CORRECTIONS_H_
