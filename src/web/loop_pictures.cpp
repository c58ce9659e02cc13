/*
 * Renders the ink zone part of the status page as three figures: the zones of the last job sent,
 * those of the last readback, and the corrections computed from the two. correctionsOf is applied
 * to both stored zone sets. When it gives no answer, the corrections figure says the readback
 * belongs to another job and loopSummaryHtml stays empty. Zone bars and value tables are drawn
 * only for a set that has units.
 */
#include "web/loop_pictures.h"

#include "web/html.h"
#include "web/zone_corrections.h"
#include "web/zone_svg.h"
#include "web/zone_tables.h"

namespace kestavo::web {
namespace {

std::string notes(const ZoneSet& set) {
  std::string html;
  for (const std::string& note : set.notes) html += "<p class=\"note\">" + escapeHtml(note) + "</p>";
  return html;
}

std::string caption(std::string_view what, const ZoneSet& set) {
  // An empty job name shows as "(no name)"; side and time are added only when present.
  std::string text = "<b>" + escapeHtml(set.jobName.empty() ? "(no name)" : set.jobName) + "</b>";
  if (!set.side.empty()) text += " (" + escapeHtml(set.side) + ")";
  if (!set.at.empty()) text += " at " + escapeHtml(set.at);
  return "<figcaption>" + escapeHtml(what) + ": " + text + "</figcaption>";
}

// `id` prefixes the figure id and the ids of its SVG and values, so "sent" yields sent-picture,
// sent-zones and sent-values. It is written unescaped and is given only literals here.
std::string zonesFigure(std::string_view id, std::string_view what, const std::optional<ZoneSet>& set) {
  std::string html = "<figure id=\"" + std::string(id) + "-picture\" class=\"picture\">";
  if (!set) {
    return html + "<figcaption>" + escapeHtml(what) + ": none yet</figcaption></figure>\n";
  }
  html += caption(what, *set) + notes(*set);
  if (!set->units.empty()) {
    html += zoneBarsSvg(*set, std::string(id) + "-zones");
    html += zoneValuesDetails(*set, std::string(id) + "-values");
  }
  return html + "</figure>\n";
}

std::string correctionsFigure(const RunView& run) {
  std::string html = "<figure id=\"corrections-picture\" class=\"picture\"><figcaption>"
                     "The printer's corrections (read back minus sent)";
  // Both sets are needed before anything can be compared; if either is missing, the figure shows
  // the waiting caption.
  if (!run.sentZones || !run.readbackZones) {
    return html + ": they show once a readback of the job last sent comes back.</figcaption></figure>\n";
  }
  const std::optional<ZoneCorrections> corrections = correctionsOf(*run.sentZones, *run.readbackZones);
  // An empty answer from correctionsOf is shown as the readback not being of the sent job, with
  // both job names so the mismatch can be seen.
  if (!corrections) {
    return html + ": the last readback is not of the job last sent (" +
           escapeHtml(run.readbackZones->jobName) + " against " +
           escapeHtml(run.sentZones->jobName) + ").</figcaption></figure>\n";
  }
  html += "</figcaption><p>Largest change: <strong id=\"largest-change\">" +
          escapeHtml(corrections->largestText) +
          "</strong></p><p class=\"hint\">Bars above the line: the key was opened at the press "
          "(more ink); below: closed (less ink). In percentage points of the key opening.</p>";
  if (!corrections->units.empty()) {
    html += correctionsSvg(*corrections, "corrections-zones");
    html += correctionValuesDetails(*corrections, "corrections-values");
  }
  return html + "</figure>\n";
}

}  // namespace

std::string loopSummaryHtml(const RunView& run) {
  // Repeats the checks of correctionsFigure, so the summary appears exactly when that figure shows
  // its largest change, and links to the figure by its id.
  if (!run.sentZones || !run.readbackZones) return {};
  const std::optional<ZoneCorrections> corrections = correctionsOf(*run.sentZones, *run.readbackZones);
  if (!corrections) return {};
  return "<p>The printer's largest change to " + escapeHtml(run.sentZones->jobName) +
         ": <b id=\"largest-change-summary\">" + escapeHtml(corrections->largestText) +
         "</b> (<a href=\"#corrections-picture\">picture</a>)</p>\n";
}

std::string loopPicturesHtml(const RunView& run) {
  return "<section id=\"loop-pictures\"><h2>Ink zones</h2>\n" +
         zonesFigure("sent", "Last job sent", run.sentZones) +
         zonesFigure("readback", "Last readback", run.readbackZones) + correctionsFigure(run) +
         "</section>\n";
}

}  // namespace kestavo::web
