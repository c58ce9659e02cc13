/*
 * Renders each operator page as one HTML string from a RunView or the configuration, and leaves
 * the shared page frame to htmlPage. Every text from the run passes through escapeHtml before it
 * lands in markup, except the fixed ids and the log tail text served to the refresh script. The
 * status page adds the start, stop and quit forms, each carrying the page token, and pulls its
 * link health, loop and transfer sections from their own builders. The log page holds a script
 * that fetches "log/tail" again every kLogRefreshMs and replaces the block's text.
 */
#include "web/pages.h"

#include "platform/text.h"
#include "web/html.h"
#include "web/link_health.h"
#include "web/loop_pictures.h"
#include "web/transfer_list.h"
#include "web/settings_form.h"

namespace kestavo::web {
namespace {

// One table row. `id` goes into the attribute unescaped, so every caller here passes a fixed
// literal; label and value are escaped.
std::string row(std::string_view label, std::string_view id, std::string_view value) {
  return "<tr><th>" + escapeHtml(label) + "</th><td id=\"" + std::string(id) + "\">" +
         escapeHtml(value) + "</td></tr>\n";
}

// Only both empty gives "none yet"; ("job", "") gives "job", and an empty `what` with a time gives
// just " at " plus the time.
std::string withTime(std::string_view what, std::string_view at) {
  if (what.empty() && at.empty()) return "none yet";
  return std::string(what) + (at.empty() ? "" : " at " + std::string(at));
}

// A one-button form that posts to the relative address `id` ("start" posts to "start"), with the
// page token field, so each action is sent as its own POST.
std::string actionButton(std::string_view id, std::string_view label, std::string_view pageToken) {
  return "<form class=\"inline\" method=\"post\" action=\"" + std::string(id) + "\">" +
         pageTokenField(pageToken) + "<button id=\"" + std::string(id) + "\" type=\"submit\">" +
         escapeHtml(label) + "</button></form>";
}

// The escaped form of the lines, for a pre block; logTailText builds the same lines unescaped.
std::string linesBlock(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += escapeHtml(line) + "\n";
  return text;
}

}  // namespace

std::string statusPage(const RunView& run, std::string_view pageToken) {
  std::string body = "<div class=\"overview\"><div><h2>Run</h2><table>\n";
  body += row("State", "state", run.running ? "Running" : "Stopped");
  body += row("Working on", "activity", run.loopActivity.empty() ? "nothing, waiting for work" : run.loopActivity);
  body += row("Cycle timer", "timer", run.timerOn ? "on" : "off");
  body += row("Press format", "format", run.format);
  body += row("Connection", "connection", run.connection.empty() ? "-" : run.connection);
  std::string entries;
  // Two entries a=1 and b=x become a="1", b="x"; row escapes the joined text afterwards, so the
  // quotes reach the page as entities.
  for (const auto& [name, value] : run.statusEntries) {
    if (!entries.empty()) entries += ", ";
    entries += name + "=\"" + value + "\"";
  }
  body += row("Status file entries", "status-entries", entries.empty() ? "none yet" : entries);
  body += row("Status file", "status-file", run.statusFile);
  std::string lastTransfer = withTime(run.lastJob, run.lastJobAt);
  // A refusal reason is appended after the job name and time, so both show in one cell.
  if (!run.lastJobRefusal.empty()) lastTransfer += " not transfered: " + run.lastJobRefusal;
  body += row("Last transfer", "last-job", lastTransfer);
  body += row("Last readback", "last-readback", withTime(run.lastReadback, run.lastReadbackAt));
  body += row("Log file", "log-file", run.logFile.empty() ? "logging is off" : run.logFile);
  body += "</table>\n<p>";
  body += actionButton("start", "Start", pageToken);
  body += actionButton("stop", "Stop", pageToken);
  body += actionButton("quit", "Quit", pageToken);
  body += "</p></div>\n<div>" + linkHealthHtml(run) + loopSummaryHtml(run) + "</div></div>\n";
  body += loopPicturesHtml(run);
  body += transferListHtml(run.transfers);
  // Only the failing state is upper-cased in the text given to htmlPage, together with the run
  // state, such as "Running, " followed by the health.
  std::string health = overallHealth(linkHealth(run));
  if (health == kFailing) health = platform::toUpper(health);
  return htmlPage("Status", pageToken, body,
                  std::string(run.running ? "Running" : "Stopped") + ", " + health);
}

std::string settingsPage(const config::Configuration& settings, std::string_view pageToken,
                         std::string_view message, const std::vector<std::string>& refused) {
  std::string body;
  // Refused values take precedence over `message`; with any refused value the message is not shown
  // at all.
  if (!refused.empty()) {
    body += "<p id=\"message\" class=\"error\">Not saved; these values were refused:";
    for (const std::string& line : refused) body += "<br>" + escapeHtml(line);
    body += "</p>\n";
  } else if (!message.empty()) {
    // Only this exact text is shown without the error class; any other message is styled as an
    // error.
    const bool saved = message == "Configuration saved";
    body += std::string(saved ? "<p id=\"message\">" : "<p id=\"message\" class=\"error\">") +
            escapeHtml(message) + "</p>\n";
  }
  body += settingsFormHtml(settings, pageToken);
  return htmlPage("Settings", pageToken, body);
}

// Plain text, not HTML: the script puts it into textContent, so it needs no escaping here.
std::string logTailText(const RunView& run) {
  std::string text;
  for (const std::string& line : run.logTail) text += line + "\n";
  return text;
}

std::string logPage(const RunView& run, std::string_view scriptNonce) {
  std::string body = "<p>Log file: <span id=\"log-file\">" +
                     escapeHtml(run.logFile.empty() ? "logging is off" : run.logFile) +
                     "</span></p>\n<pre id=\"log-tail\">" + linesBlock(run.logTail) + "</pre>\n";
  // The script replaces the block with textContent, which keeps the tail from being read as
  // markup, and then scrolls to the bottom. A response that is not ok or a failed fetch leaves the
  // block as it was. The nonce is escaped because it lands in an attribute.
  body += "<script nonce=\"" + escapeHtml(scriptNonce) + "\">\n"
          "setInterval(function(){fetch('log/tail',{credentials:'same-origin'})"
          ".then(function(r){return r.ok?r.text():null})"
          ".then(function(t){if(t!==null){var p=document.getElementById('log-tail');"
          "p.textContent=t;p.scrollTop=p.scrollHeight;}}).catch(function(){});}," +
          std::to_string(kLogRefreshMs) + ");\n</script>\n";
  return htmlPage("Log", "", body);
}

std::string linksPage(const RunView& run) {
  std::string body;
  for (const LinkView& link : run.links) {
    // The link id is escaped as well, since it ends up inside the section's id attribute.
    body += "<section id=\"link-" + escapeHtml(link.id) + "\"><h2>" + escapeHtml(link.name) +
            "</h2><p>State: <span class=\"link-state\">" + escapeHtml(link.state) +
            "</span></p><pre class=\"link-lines\">" +
            (link.lines.empty() ? std::string("no lines in the current log") : linesBlock(link.lines)) +
            "</pre></section>\n";
  }
  return htmlPage("Links", "", body);
}

}  // namespace kestavo::web
