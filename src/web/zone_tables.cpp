/*
 * Builds each picture's values as an HTML table folded inside a details element. head writes the
 * opening tags and a header row of fixed columns followed by zone numbers 1..n. Each public
 * function then adds one row per unit and closes with kTail. All cell and header text passes
 * through escapeHtml.
 */
#include "web/zone_tables.h"

#include <algorithm>
#include <vector>

#include "platform/text.h"
#include "web/html.h"

namespace kestavo::web {
namespace {

std::string cell(std::string_view text) { return "<td>" + escapeHtml(text) + "</td>"; }

// The last fixed column name heads an empty cell in every row, so the zone cells fall under the
// numbered headings that follow it.
std::string head(std::string_view id, const std::vector<std::string>& columns, std::size_t zones) {
  std::string html = "<details><summary>values</summary><div class=\"scroll\"><table id=\"" +
                     escapeHtml(id) + "\" class=\"values\"><thead><tr>";
  for (const std::string& column : columns) html += "<th>" + escapeHtml(column) + "</th>";
  for (std::size_t z = 1; z <= zones; ++z) html += "<th>" + std::to_string(z) + "</th>";
  return html + "</tr></thead><tbody>";
}

constexpr std::string_view kTail = "</tbody></table></div></details>";

}  // namespace

std::string zoneValuesDetails(const ZoneSet& set, std::string_view id) {
  // The header counts the widest unit's zones, so a shorter unit's row simply ends early.
  std::string html = head(id, {"unit", "colour", "side", "ductor", "zones in %:"}, set.zoneCount());
  for (const ZoneUnit& unit : set.units) {
    html += "<tr>" + cell(std::to_string(unit.number)) + cell(unit.colour) + cell(unit.side) +
            cell(platform::cformat("%.0f", unit.ductor)) + "<td></td>";
    for (const double zone : unit.zones) html += cell(openingText(zone));
    html += "</tr>";
  }
  return html + std::string(kTail);
}

std::string correctionValuesDetails(const ZoneCorrections& corrections, std::string_view id) {
  // Starts from 0, so with no units the header has only the fixed columns.
  std::size_t zones = 0;
  for (const UnitCorrection& unit : corrections.units) zones = std::max(zones, unit.changes.size());
  std::string html = head(id, {"unit", "colour", "side", "changes in % points:"}, zones);
  for (const UnitCorrection& unit : corrections.units) {
    html += "<tr>" + cell(std::to_string(unit.unitNumber)) + cell(unit.colour) + cell(unit.side) +
            "<td></td>";
    for (const double change : unit.changes) html += cell(changeText(change));
    html += "</tr>";
  }
  return html + std::string(kTail);
}

}  // namespace kestavo::web
