// The ink-zone pictures of the status page, drawn on the server as inline SVG: no script,
// nothing fetched, so the page's Content-Security-Policy lets them through. Each picture
// scales to the width of the page; its text equivalent is zone_tables.h.
#ifndef KESTAVO_WEB_ZONE_SVG_H_
#define KESTAVO_WEB_ZONE_SVG_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "web/zone_corrections.h"
#include "web/zone_sets.h"

namespace kestavo::web {

// The height of a fully open key's bar, in the picture's own units; a bar is as high as
// its opening's share of it (values outside 0..100 % are drawn at the bound).
inline constexpr double kFullOpening = 40.0;
// The height from the zero line that the largest correction reaches (at least
// kCorrectionScaleFloor percentage points, so small changes look small).
inline constexpr double kCorrectionReach = 28.0;
inline constexpr double kCorrectionScaleFloor = 10.0;

// "#rrggbb" for a unit: the usual process colours by name, else the record's display
// colour, else grey.
std::string inkFill(std::string_view colour, std::uint32_t displayColor);

// One row per unit: its number, colour and side, the key openings as bars across the
// sheet's width (zone 1 at the left), and the ductor beside them. `id` names the <svg>.
std::string zoneBarsSvg(const ZoneSet& set, std::string_view id);

// One row per unit: the changes above (opened) and below (closed) a zero line, the
// largest one marked and written beside its bar.
std::string correctionsSvg(const ZoneCorrections& corrections, std::string_view id);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_ZONE_SVG_H_
