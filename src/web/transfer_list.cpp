/*
 * Renders the transfer history as an HTML section: a hint naming how many events are kept, then a
 * table with one row per event, newest first. Cell text goes through escapeHtml in cell or
 * resultCell. A failed event gets the extra row class "failed" and a result cell led by the FAILED
 * word. An empty history yields a short paragraph instead of a table.
 */
#include "web/transfer_list.h"

#include "web/html.h"

namespace kestavo::web {
namespace {

// Only the text is escaped; the class is inserted as given, so callers pass fixed class names.
std::string cell(std::string_view cssClass, std::string_view text) {
  return "<td class=\"" + std::string(cssClass) + "\">" + escapeHtml(text) + "</td>";
}

std::string resultCell(const log::TransferEvent& event) {
  if (!event.failed()) return cell("result", event.result);
  // The reason follows after a colon only when it is not empty.
  return "<td class=\"result\"><strong class=\"failed-mark\">" + std::string(kFailedMark) +
         "</strong> " + escapeHtml(event.result) +
         (event.reason.empty() ? std::string() : ": " + escapeHtml(event.reason)) + "</td>";
}

}  // namespace

std::string transferListHtml(const std::vector<log::TransferEvent>& events) {
  std::string html =
      "<section id=\"transfers\"><h2>Recent transfers</h2>\n<p class=\"hint\">Newest first; the "
      "last " + std::to_string(log::kMaxTransferEvents) + " of this run and the runs before it.</p>\n";
  if (events.empty()) return html + "<p id=\"no-transfers\">No transfers yet.</p></section>\n";
  html += "<div class=\"scroll\"><table id=\"transfer-list\"><thead><tr><th>Time</th><th>Job</th>"
          "<th>Side</th><th>Direction</th><th>Format / link</th><th>Result</th><th>File</th>"
          "</tr></thead><tbody>\n";
  // The history holds events oldest first, so walking it backwards lists the newest first.
  for (auto event = events.rbegin(); event != events.rend(); ++event) {
    const bool toPress = event->direction == log::TransferDirection::kToPress;
    html += std::string("<tr class=\"transfer") + (event->failed() ? " failed" : "") + "\">";
    // An empty side or file shows as "-". The direction cell gets a right arrow for transfers to
    // the press and a left arrow otherwise.
    html += cell("time", event->at) + cell("job", event->jobName) +
            cell("side", event->side.empty() ? "-" : event->side) +
            cell("direction", std::string(toPress ? "\u2192 " : "\u2190 ") +
                                  std::string(log::directionText(event->direction))) +
            cell("route", event->route) + resultCell(*event) +
            cell("file", event->file.empty() ? "-" : event->file);
    html += "</tr>\n";
  }
  return html + "</tbody></table></div></section>\n";
}

}  // namespace kestavo::web
