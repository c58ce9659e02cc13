/*
 * Builds the status page's ink-zone pictures as SVG text on the server. zoneBarsSvg and
 * correctionsSvg follow the same path: svgOpen sizes the picture from the unit count, then for
 * each unit unitRowOpen starts a group (pointer title, sheet background, label), the bars are
 * added, and the group is closed. zoneAxis numbers the zones under the last row. Every row shares
 * one horizontal layout: the span kBarsLeft..kBarsRight split evenly into zones, with labels to
 * its left and ductor or largest-change text to its right.
 */
#include "web/zone_svg.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"
#include "web/html.h"

namespace kestavo::web {
namespace {

// The picture's own coordinates; the browser scales them to the page's width.
constexpr double kWidth = 1000.0;
// The bars span 690 units. With 10 zones each zone is 69 wide, and its bar is 55.2 wide, starting
// 6.9 into the zone.
constexpr double kBarsLeft = 200.0;
constexpr double kBarsRight = 890.0;
constexpr double kTop = 8.0;
constexpr double kBarsRowHeight = kFullOpening + 12.0;
constexpr double kCorrectionRowHeight = 2 * kCorrectionReach + 12.0;
// Room under the last row for the axis numbers, which sit 10 below it.
constexpr double kAxisHeight = 24.0;
// Up to this many zones every zone is numbered and every change written beside its bar;
// wider presses get the numbers a printer counts by and the largest change only.
constexpr std::size_t kZonesLabelledOneByOne = 24;

// Coordinates are written to one decimal place, e.g. "55.2".
std::string number(double value) { return platform::cformat("%.1f", value); }

// Long spot colour names are cut so the label stays left of the bars; the row's title
// keeps the whole name.
constexpr std::size_t kShownColourBytes = 15;

// Keeps the first 14 bytes and adds an ellipsis. The cut steps back over UTF-8 continuation bytes
// (10xxxxxx), so a multi-byte character is never split.
std::string shortColour(std::string_view colour) {
  if (colour.size() <= kShownColourBytes) return std::string(colour);
  std::size_t cut = kShownColourBytes - 1;
  while (cut > 0 && (static_cast<unsigned char>(colour[cut]) & 0xC0) == 0x80) --cut;
  return std::string(colour.substr(0, cut)) + "\u2026";
}

// The unit's number and colour, with its side on a line below, left of its row's middle
// line at `middle`.
std::string drawnUnitLabel(int unitNumber, std::string_view colour, std::string_view side,
                           double middle);

// The uncut name for the pointer title, e.g. "3 Pantone 286 (front)".
std::string unitLabel(int unitNumber, std::string_view colour, std::string_view side) {
  std::string label = std::to_string(unitNumber);
  if (!colour.empty()) label += " " + std::string(colour);
  if (!side.empty()) label += " (" + std::string(side) + ")";
  return label;
}

// The viewBox is 1000 wide and `height` high. "xMinYMin meet" scales it to the page's width and
// anchors it at the top left. The id and label are escaped.
std::string svgOpen(std::string_view id, double height, std::string_view label) {
  return "<svg id=\"" + escapeHtml(id) + "\" class=\"zones\" role=\"img\" aria-label=\"" +
         escapeHtml(label) + "\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         number(kWidth) + " " + number(height) + "\" preserveAspectRatio=\"xMinYMin meet\">";
}

// Only `content` is escaped. The anchor and class go in as they stand, so callers pass fixed words
// there.
std::string text(double x, double y, std::string_view anchor, std::string_view content,
                 std::string_view cssClass = "") {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" +
         std::string(anchor) + "\"" +
         (cssClass.empty() ? std::string() : " class=\"" + std::string(cssClass) + "\"") + ">" +
         escapeHtml(content) + "</text>";
}

std::string drawnUnitLabel(int unitNumber, std::string_view colour, std::string_view side,
                           double middle) {
  std::string name = std::to_string(unitNumber);
  if (!colour.empty()) name += " " + shortColour(colour);
  // Without a side, the single line's baseline sits 6 below the middle so that the text looks
  // centred. With a side, there are two lines, at middle − 2 and middle + 16.
  if (side.empty()) return text(4, middle + 6, "start", name, "unit-name");
  return text(4, middle - 2, "start", name, "unit-name") +
         text(4, middle + 16, "start", side, "side-name");
}

// Zone numbers under the last row: each one, or on a wide press 1, every fifth and the last.
std::string zoneAxis(std::size_t zones, double y) {
  std::string axis;
  // Uses the same zone width as the rows, so each number sits at the centre of its zone's column.
  const double zoneWidth = (kBarsRight - kBarsLeft) / static_cast<double>(zones);
  for (std::size_t z = 1; z <= zones; ++z) {
    // With more than 24 zones, e.g. 32, only 1, 5, 10, 15, 20, 25, 30 and 32 are written.
    if (zones > kZonesLabelledOneByOne && z != 1 && z % 5 != 0 && z != zones) continue;
    axis += text(kBarsLeft + (static_cast<double>(z) - 0.5) * zoneWidth, y, "middle",
                 std::to_string(z), "axis");
  }
  return axis + text(kBarsLeft - 8, y, "end", "zone", "axis");
}

// Opens a unit's row: its group with the text a pointer shows, the sheet's width behind
// the bars (so that closed keys show as empty places, not as nothing) and the unit's
// label, centred on `labelY`. The caller closes the group.
std::string unitRowOpen(int unitNumber, std::string_view colour, std::string_view side,
                        const std::string& title, double top, double sheetHeight, double labelY) {
  return "<g class=\"unit-row\" data-unit=\"" + std::to_string(unitNumber) + "\"><title>" +
         escapeHtml("unit " + unitLabel(unitNumber, colour, side) + title) + "</title>" +
         "<rect class=\"sheet\" x=\"" + number(kBarsLeft) + "\" y=\"" + number(top) +
         "\" width=\"" + number(kBarsRight - kBarsLeft) + "\" height=\"" + number(sheetHeight) +
         "\"/>" + drawnUnitLabel(unitNumber, colour, side, labelY);
}

}  // namespace

// Names are compared trimmed and in lower case. For other colours the display colour's low byte is
// red: 0x3366CC gives "#cc6633".
std::string inkFill(std::string_view colour, std::uint32_t displayColor) {
  const std::string name = platform::toLower(platform::trim(colour));
  if (name == "cyan" || name == "cyn" || name == "c") return "#00a0e0";
  if (name == "magenta" || name == "mag" || name == "m") return "#e0007a";
  if (name == "yellow" || name == "yel" || name == "y") return "#f2d600";
  if (name == "black" || name == "blk" || name == "k") return "#222222";
  if (displayColor != 0) {
    return platform::cformat("#%02x%02x%02x", displayColor & 0xFF, (displayColor >> 8) & 0xFF,
                             (displayColor >> 16) & 0xFF);
  }
  return "#8a8a8a";
}

std::string zoneBarsSvg(const ZoneSet& set, std::string_view id) {
  // At least one zone, so the width never divides by zero when there are no units or no zones.
  const std::size_t zones = std::max<std::size_t>(set.zoneCount(), 1);
  const double zoneWidth = (kBarsRight - kBarsLeft) / static_cast<double>(zones);
  // Four units give 8 + 4 × 52 + 24 = 240.
  const double height = kTop + static_cast<double>(set.units.size()) * kBarsRowHeight + kAxisHeight;
  std::string svg = svgOpen(id, height, "key openings of " + set.jobName + ", one row per unit");
  for (std::size_t i = 0; i < set.units.size(); ++i) {
    const ZoneUnit& unit = set.units[i];
    const double top = kTop + static_cast<double>(i) * kBarsRowHeight;
    // Bars grow upward from this bottom line of the row.
    const double base = top + kFullOpening;
    std::string values;
    for (const double zone : unit.zones) values += " " + openingText(zone);
    // The pointer title ends like ", ductor 45, zones in %: 25 12.5".
    svg += unitRowOpen(unit.number, unit.colour, unit.side,
                       ", ductor " + platform::cformat("%.0f", unit.ductor) + ", zones in %:" + values,
                       top, kFullOpening, top + kFullOpening / 2);
    // One fill for all of the unit's bars.
    svg += "<g fill=\"" + inkFill(unit.colour, unit.displayColor) + "\">";
    for (std::size_t z = 0; z < unit.zones.size(); ++z) {
      // A 50 % opening gives a bar 20 high, drawn from base − 20.
      const double bar = std::clamp(unit.zones[z], 0.0, 100.0) / 100.0 * kFullOpening;
      svg += "<rect class=\"bar\" x=\"" + number(kBarsLeft + (static_cast<double>(z) + 0.1) * zoneWidth) +
             "\" y=\"" + number(base - bar) + "\" width=\"" + number(zoneWidth * 0.8) +
             "\" height=\"" + number(bar) + "\"/>";
    }
    svg += "</g>";
    // End-anchored at the right edge of the picture, level with the row's middle.
    svg += text(kWidth - 4, top + kFullOpening / 2 + 6, "end",
                "ductor " + platform::cformat("%.0f", unit.ductor), "ductor");
    // Closes the group that unitRowOpen opened.
    svg += "</g>";
  }
  svg += zoneAxis(zones, kTop + static_cast<double>(set.units.size()) * kBarsRowHeight + 10);
  return svg + "</svg>";
}

std::string correctionsSvg(const ZoneCorrections& corrections, std::string_view id) {
  std::size_t zones = 1;
  // The scale is the largest absolute change, but at least 10. With that floor a change of 2
  // reaches 5.6 of the 28; if the largest change is 40, that change reaches the full 28.
  double largest = kCorrectionScaleFloor;
  for (const UnitCorrection& unit : corrections.units) {
    zones = std::max(zones, unit.changes.size());
    for (const double change : unit.changes) largest = std::max(largest, std::fabs(change));
  }
  const double zoneWidth = (kBarsRight - kBarsLeft) / static_cast<double>(zones);
  const double height =
      kTop + static_cast<double>(corrections.units.size()) * kCorrectionRowHeight + kAxisHeight;
  std::string svg = svgOpen(id, height, "the printer's corrections: " + corrections.largestText);
  for (std::size_t i = 0; i < corrections.units.size(); ++i) {
    const UnitCorrection& unit = corrections.units[i];
    const double top = kTop + static_cast<double>(i) * kCorrectionRowHeight;
    // Opened keys draw upward from this line, closed keys downward.
    const double zero = top + kCorrectionReach;
    std::string values;
    for (const double change : unit.changes) values += " " + changeText(change);
    svg += unitRowOpen(unit.unitNumber, unit.colour, unit.side, ", changes in %:" + values, top,
                       2 * kCorrectionReach, zero);
    svg += "<line class=\"zero\" x1=\"" + number(kBarsLeft) + "\" y1=\"" + number(zero) +
           "\" x2=\"" + number(kBarsRight) + "\" y2=\"" + number(zero) + "\"/>";
    for (std::size_t z = 0; z < unit.changes.size(); ++z) {
      const double change = unit.changes[z];
      const double bar = std::fabs(change) / largest * kCorrectionReach;
      // The mark is matched against the row's position in `units` and the zone's index, not
      // against unitNumber.
      const bool isLargest = corrections.largest && corrections.largest->unit == i &&
                             corrections.largest->zone == z;
      std::string cssClass = change >= 0 ? "bar up" : "bar down";
      if (isLargest) cssClass += " largest";
      const double x = kBarsLeft + (static_cast<double>(z) + 0.1) * zoneWidth;
      svg += "<rect class=\"" + cssClass + "\" x=\"" + number(x) + "\" y=\"" +
             number(change >= 0 ? zero - bar : zero) + "\" width=\"" + number(zoneWidth * 0.8) +
             "\" height=\"" + number(bar) + "\"/>";
      if (isLargest) {
        // Written just right of the bar, but never further right than 4 past the bars' end, so a
        // change in the last zone stays inside the picture.
        const double labelX = std::min(x + zoneWidth * 0.85, kBarsRight + 4);
        svg += text(labelX, change >= 0 ? zero - bar / 2 + 6 : zero + bar / 2 + 6, "start",
                    changeText(change) + " %", "largest-label");
      } else if (zones <= kZonesLabelledOneByOne && changeText(change) != "0") {
        svg += text(x + zoneWidth * 0.4, change >= 0 ? zero + 17 : zero - 5, "middle",
                    changeText(change), "change-label");
      }
    }
    svg += "</g>";
  }
  // The axis uses the same zone count as the bars, so its numbers line up with them.
  svg += zoneAxis(zones, kTop + static_cast<double>(corrections.units.size()) * kCorrectionRowHeight + 10);
  return svg + "</svg>";
}

}  // namespace kestavo::web
