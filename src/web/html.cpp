/*
 * Builds the parts shared by the operator pages: HTML escaping, the Content-Security-Policy text,
 * the hidden page-token field, and the frame of every page with its style, navigation and title.
 * htmlPage escapes only the title, tab state and page token; the body it is given must already be
 * HTML. The style sheet is written inline into each page, which the policy allows through
 * style-src 'unsafe-inline'.
 */
#include "web/html.h"

namespace kestavo::web {

namespace {

// Inlined into every page because the policy's default-src 'none' with only 'unsafe-inline' for
// styles would refuse a separate style sheet.
constexpr std::string_view kStyle =
    "body{font-family:sans-serif;margin:0;color:#111;background:#fff}"
    "nav{background:#234;padding:.5em 1em}nav a{color:#fff;margin-right:1.5em;text-decoration:none}"
    "main{padding:1em}table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.2em .5em;"
    "text-align:left;vertical-align:top}pre{background:#f4f4f4;padding:.5em;overflow:auto;"
    "max-height:70vh}fieldset{margin-bottom:1em}label{display:inline-block;min-width:18em}"
    ".field{margin:.2em 0}.error{color:#a00}#message{font-weight:bold}"
    "form.inline{display:inline}button{margin-right:.5em}"
    "h2{font-size:1.2em;margin:1.2em 0 .4em}.scroll{overflow-x:auto;max-width:100%}"
    ".overview{display:flex;flex-wrap:wrap;gap:.5em 2em;align-items:flex-start}"
    ".overview h2{margin-top:0}.overview>div{flex:1 1 520px;min-width:0}"
    "#status-file,#log-file,.health-line{overflow-wrap:anywhere}"
    "figure.picture{margin:0 0 1.5em 0;max-width:1150px}figcaption{margin-bottom:.3em}"
    "svg.zones{display:block;width:100%;height:auto;border:1px solid #ddd;background:#fff}"
    "svg.zones .sheet{fill:#f2f2f2;stroke:#ccc;stroke-width:.5}"
    "svg.zones .bar{stroke:#333;stroke-width:.6}svg.zones .up{fill:#1f5fbf}"
    "svg.zones .down{fill:#d9730d}svg.zones .largest{stroke:#c00000;stroke-width:3}"
    "svg.zones .zero{stroke:#111;stroke-width:1.2}svg.zones text{font-size:18px;fill:#111}"
    "svg.zones .axis{font-size:15px;fill:#555}svg.zones .change-label{font-size:15px;fill:#333}"
    "svg.zones .side-name{font-size:14px;fill:#555}"
    "svg.zones .largest-label{font-weight:bold;fill:#c00000}"
    ".state-mark{display:inline-block;padding:.1em .6em;border-radius:.8em;font-weight:bold;"
    "white-space:nowrap}"
    ".state-mark.up{background:#d6f0d6;color:#0f4d0f}.state-mark.down{background:#e6e6e6;color:#333}"
    ".state-mark.failing{background:#c00000;color:#fff}"
    "tr.failed td{background:#fde4e4}.failed-mark{color:#a00000}"
    ".hint,.note{color:#555;font-size:.9em;margin:.2em 0}.note{color:#8a4b00}"
    "details{margin:.4em 0}summary{cursor:pointer;color:#234}"
    "table.values td,table.values th{padding:.1em .35em;font-size:.85em;text-align:right}"
    ".health-line{font-family:monospace;font-size:.85em}"
    "@media (max-width:900px){main{padding:.5em}td,th{padding:.15em .3em}}";

}  // namespace

// Replaces the five characters that could close an element or either kind of quoted attribute; for
// example, "Job <7>" becomes "Job &lt;7&gt;".
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control bytes other than tab, newline and carriage return, and DEL, are dropped. Bytes
        // from 0x80 up are unsigned here and pass untouched, so UTF-8 sequences stay whole.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
            c == 0x7F) {
          break;
        }
        out += c;
    }
  }
  return out;
}

std::string contentSecurityPolicy(std::string_view scriptNonce) {
  // An empty nonce gives script-src 'none'; any other nonce allows only a script tag that carries
  // it. connect-src 'self' lets the log page fetch its tail, and form-action 'self' keeps forms
  // posting to this server.
  const std::string scripts =
      scriptNonce.empty() ? std::string("'none'") : "'nonce-" + std::string(scriptNonce) + "'";
  return "default-src 'none'; style-src 'unsafe-inline'; script-src " + scripts +
         "; connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
}

std::string pageTokenField(std::string_view pageToken) {
  // The handler tests read the token back by matching this exact name-then-value shape.
  return "<input type=\"hidden\" name=\"csrf\" value=\"" + escapeHtml(pageToken) + "\">";
}

std::string htmlPage(std::string_view title, std::string_view pageToken, std::string_view body,
                     std::string_view tabState) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                     "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  // An empty token adds no csrf meta tag.
  if (!pageToken.empty()) {
    page += "<meta name=\"csrf\" content=\"" + escapeHtml(pageToken) + "\">";
  }
  // A non-empty tab state is escaped and placed before the rest of the title, separated by " - ".
  page += "<title>" + (tabState.empty() ? std::string() : escapeHtml(tabState) + " - ") +
          "Kestavo - " + escapeHtml(title) + "</title><style>";
  page += kStyle;
  // Relative, so that every link stays below the "/t/<token>/" the page was opened at.
  page += "</style></head><body><nav><a href=\"./\">Status</a><a href=\"settings\">Settings</a>"
          "<a href=\"log\">Log</a><a href=\"links\">Links</a></nav><main><h1>" +
          escapeHtml(title) + "</h1>\n";
  // Added unescaped; any text taken from the run must already have gone through escapeHtml.
  page += body;
  page += "</main></body></html>\n";
  return page;
}

}  // namespace kestavo::web
