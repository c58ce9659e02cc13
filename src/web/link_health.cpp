/*
 * Derives a health state for each link in use from the state text the run reports, folds those
 * states into one worst-of word, and renders them as a table with the time since the newest
 * successful transfer. linkHealth feeds both overallHealth and linkHealthHtml. When no link is in
 * use, it falls back to a single console-folder entry built from the transfer history. The newest
 * transfer's outcome turns a connected state into failing.
 */
#include "web/link_health.h"

#include <algorithm>

#include "web/html.h"

namespace kestavo::web {
namespace {

bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// A link whose state begins with "not used" or "off" is left out of the health table entirely.
bool inUse(const LinkView& link) {
  return !startsWith(link.state, "not used") && !startsWith(link.state, "off");
}

std::string linkState(const LinkView& link) {
  const std::string& state = link.state;
  // The down words are checked first because "not connected" contains "connected"; a state that
  // matches neither list counts as not connected too.
  const bool down = state.find("not connected") != std::string::npos ||
                    state.find("connecting") != std::string::npos ||
                    state.find("not loaded") != std::string::npos;
  if (down) return kNotConnected;
  if (state.find("connected") != std::string::npos || startsWith(state, "ready")) return kConnected;
  return kNotConnected;
}

// Time, job, direction text and result, then ": reason" and " (file)" only when those are
// non-empty.
std::string eventLine(const log::TransferEvent& event) {
  std::string line = event.at + " " + event.jobName + " " +
                     std::string(log::directionText(event.direction)) + ": " + event.result;
  if (!event.reason.empty()) line += ": " + event.reason;
  if (!event.file.empty()) line += " (" + event.file + ")";
  return line;
}

std::string stateClass(const std::string& state) {
  if (state == kFailing) return "failing";
  if (state == kNotConnected) return "down";
  return "up";
}

}  // namespace

std::vector<LinkHealth> linkHealth(const RunView& run) {
  // Only the newest transfer decides failing: an older failure followed by a success leaves links
  // connected.
  const bool lastFailed = !run.transfers.empty() && run.transfers.back().failed();
  std::vector<LinkHealth> links;
  for (const LinkView& link : run.links) {
    if (!inUse(link)) continue;
    LinkHealth health{link.id, link.name, linkState(link),
                      link.lines.empty() ? std::string("no lines in the current log")
                                         : link.lines.back(),
                      link.warning};
    // Failing only replaces connected; a link that is down stays not connected even when the last
    // transfer failed.
    if (lastFailed && health.state == kConnected) health.state = kFailing;
    links.push_back(std::move(health));
  }
  if (links.empty()) {
    // A console file is the link: it works while the files it writes and reads go through.
    LinkHealth folder{"console-folder", "Console folder (" + run.format + ")", kConnected,
                      "no transfers yet"};
    // With transfers, the newest one's line replaces "no transfers yet", whether it failed or not.
    if (!run.transfers.empty()) folder.line = eventLine(run.transfers.back());
    if (lastFailed) folder.state = kFailing;
    links.push_back(std::move(folder));
  }
  return links;
}

std::string overallHealth(const std::vector<LinkHealth>& links) {
  // Tests for an exact state match; with no links at all overallHealth answers connected.
  const auto any = [&](const char* state) {
    return std::any_of(links.begin(), links.end(),
                       [&](const LinkHealth& link) { return link.state == state; });
  };
  if (any(kFailing)) return kFailing;
  if (any(kNotConnected)) return kNotConnected;
  return kConnected;
}

std::string durationText(std::int64_t seconds) {
  // A negative span, as when an event's time is ahead of the look, prints as "0 s". Each unit
  // shows only with the next smaller one: 200000 s gives 3333 min, 55 h and 2 days, so "2 days 7
  // h".
  seconds = std::max<std::int64_t>(seconds, 0);
  const std::int64_t minutes = seconds / 60;
  const std::int64_t hours = minutes / 60;
  const std::int64_t days = hours / 24;
  if (days > 0) return std::to_string(days) + (days == 1 ? " day " : " days ") +
                       std::to_string(hours % 24) + " h";
  if (hours > 0) return std::to_string(hours) + " h " + std::to_string(minutes % 60) + " min";
  if (minutes > 0) return std::to_string(minutes) + " min " + std::to_string(seconds % 60) + " s";
  return std::to_string(seconds) + " s";
}

std::string linkHealthHtml(const RunView& run) {
  std::string html = "<section id=\"link-health\"><h2>Link health</h2>\n<table class=\"health\">";
  // Every text here comes from the run, so each is escaped, including the id placed inside the
  // row's id attribute.
  for (const LinkHealth& link : linkHealth(run)) {
    html += "<tr id=\"health-" + escapeHtml(link.id) + "\"><th>" + escapeHtml(link.name) +
            "</th><td><span class=\"state-mark " + stateClass(link.state) + "\">" +
            escapeHtml(link.state) + "</span></td><td class=\"health-line\">" +
            escapeHtml(link.line);
    // Kept in view while it holds, whatever the log has said since.
    if (!link.warning.empty()) {
      html += "<br><strong class=\"health-warning\">" + escapeHtml(link.warning) + "</strong>";
    }
    html += "</td></tr>";
  }
  html += "</table>\n<p>Last successful transfer: <span id=\"last-success\">";
  // Searches from the newest end, so the span is measured to the most recent transfer that did not
  // fail.
  const auto success = std::find_if(run.transfers.rbegin(), run.transfers.rend(),
                                    [](const log::TransferEvent& event) { return !event.failed(); });
  if (success == run.transfers.rend()) {
    html += "none yet";
  } else {
    // The whole assembled text is escaped once, since the direction text and time stamp are part
    // of it.
    html += escapeHtml(durationText(run.nowUnixSeconds - success->unixSeconds) + " ago (" +
                       std::string(log::directionText(success->direction)) + ", " + success->at +
                       ")");
  }
  return html + "</span></p></section>\n";
}

}  // namespace kestavo::web
