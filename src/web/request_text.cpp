/*
 * Turns the raw pieces of a request (method, target, header lines, body) into the Request the
 * handlers take, and holds the Host check. splitTarget decodes the path but leaves the query raw,
 * so parseFormText splits a query or form at '&' and '=' first and decodes each name and value
 * afterwards. An encoded '&' or '=' therefore never splits a field. All header name comparisons
 * use an ASCII-only case fold.
 */
#include "web/request_text.h"

#include "web/access.h"

namespace kestavo::web {
namespace {

// -1 marks a byte that is not a hex digit; percentDecode then keeps the '%' as plain text.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool startsIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sameIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie inside the text: "%4" (size 2) fails 0 + 2 < 2 and stays as it is.
    // "%C3" gives 12 * 16 + 3 = 195. Skipping the two digits keeps a decoded '%' from starting
    // another escape, so "%2541" gives "%41".
    if (c == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += plusIsSpace && c == '+' ? ' ' : c;
  }
  return out;
}

FormFields parseFormText(std::string_view text) {
  FormFields fields;
  std::size_t at = 0;
  // Using <= lets the piece after a trailing '&' be looked at; it is empty and skipped, and then
  // `at` passes the end and the loop stops.
  while (at <= text.size()) {
    std::size_t end = text.find('&', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(at, end - at);
    if (!piece.empty()) {
      const std::size_t equals = piece.find('=');
      // Without '=', substr(0, npos) takes the whole piece as the name, and the value stays empty.
      const std::string_view name = piece.substr(0, equals);
      const std::string_view value =
          equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
      fields[percentDecode(name, true)] = percentDecode(value, true);
    }
    at = end + 1;
  }
  return fields;
}

RequestTarget splitTarget(std::string_view target) {
  if (!target.empty() && target.front() != '/') {
    const std::size_t scheme = target.find("://");
    const std::size_t path = scheme == std::string_view::npos
                                 ? std::string_view::npos
                                 : target.find_first_of("/?", scheme + 3);
    target = path == std::string_view::npos ? std::string_view() : target.substr(path);
  }
  const std::size_t question = target.find('?');
  RequestTarget split;
  split.path = percentDecode(target.substr(0, question), false);
  // A query-only target such as "?x" gives an empty path, which then becomes "/".
  if (split.path.empty() || split.path.front() != '/') split.path = "/" + split.path;
  if (question != std::string_view::npos) split.query = std::string(target.substr(question + 1));
  return split;
}

Request requestFrom(std::string_view method, std::string_view target, const HeaderLines& headers,
                    std::string_view body) {
  Request request;
  request.method = std::string(method);
  const RequestTarget split = splitTarget(target);
  TokenPath tokenPath = splitTokenPath(split.path);
  request.path = std::move(tokenPath.rest);
  request.pathToken = std::move(tokenPath.token);
  if (method == "GET" && !split.query.empty()) {
    FormFields query = parseFormText(split.query);
    if (const auto token = query.find("token"); token != query.end()) {
      request.queryToken = std::move(token->second);
    }
  }
  int hosts = 0;
  std::string contentType;
  for (const auto& [name, value] : headers) {
    if (sameIgnoringCase(name, "Host")) {
      // Only the first Host is kept while every Host is counted. The token header and the content
      // type take the last of their names instead.
      if (++hosts == 1) request.host = value;
    } else if (sameIgnoringCase(name, kTokenHeader)) {
      request.tokenHeader = value;
    } else if (sameIgnoringCase(name, "Content-Type")) {
      contentType = value;
    }
  }
  if (hosts > 1) request.host.clear();
  // A prefix match, so parameters such as "; charset=UTF-8" still count as a form.
  if (method == "POST" && startsIgnoringCase(contentType, "application/x-www-form-urlencoded")) {
    request.form = parseFormText(body);
  }
  return request;
}

bool isOwnHost(std::string_view host, int port) {
  const std::string portText = std::to_string(port);
  for (const std::string_view name : {std::string_view("127.0.0.1"), std::string_view("localhost")}) {
    if (sameIgnoringCase(host, std::string(name) + ":" + portText)) return true;
    // The bare name counts only on port 80; for 8087, "LOCALHOST:8087" matches and "localhost"
    // does not.
    if (port == 80 && sameIgnoringCase(host, name)) return true;
  }
  return false;
}

}  // namespace kestavo::web
