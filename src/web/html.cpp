#include "web/html.h"

namespace kestavo::web {

namespace {

constexpr std::string_view kStyle =
    "body{font-family:sans-serif;margin:0;color:#111;background:#fff}"
    "nav{background:#234;padding:.5em 1em}nav a{color:#fff;margin-right:1.5em;text-decoration:none}"
    "main{padding:1em}table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.2em .5em;"
    "text-align:left;vertical-align:top}pre{background:#f4f4f4;padding:.5em;overflow:auto;"
    "max-height:70vh}fieldset{margin-bottom:1em}label{display:inline-block;min-width:18em}"
    ".field{margin:.2em 0}.error{color:#a00}#message{font-weight:bold}"
    "form.inline{display:inline}button{margin-right:.5em}";

}  // namespace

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
  const std::string scripts =
      scriptNonce.empty() ? std::string("'none'") : "'nonce-" + std::string(scriptNonce) + "'";
  return "default-src 'none'; style-src 'unsafe-inline'; script-src " + scripts +
         "; connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
}

std::string pageTokenField(std::string_view pageToken) {
  return "<input type=\"hidden\" name=\"csrf\" value=\"" + escapeHtml(pageToken) + "\">";
}

std::string htmlPage(std::string_view title, std::string_view pageToken, std::string_view body) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
  if (!pageToken.empty()) {
    page += "<meta name=\"csrf\" content=\"" + escapeHtml(pageToken) + "\">";
  }
  page += "<title>Kestavo - " + escapeHtml(title) + "</title><style>";
  page += kStyle;
  page += "</style></head><body><nav><a href=\"/\">Status</a><a href=\"/settings\">Settings</a>"
          "<a href=\"/log\">Log</a><a href=\"/links\">Links</a></nav><main><h1>" +
          escapeHtml(title) + "</h1>\n";
  page += body;
  page += "</main></body></html>\n";
  return page;
}

}  // namespace kestavo::web
