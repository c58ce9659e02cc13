// A request to the operator page as it arrives from a browser or anyone else on the
// machine: request line, header lines, body. It is cut as the server library cuts it and
// then read by our own code (target, query, cookies, form), screened and answered by the
// handlers, and its form taken as the settings page's Save takes it. Any crash, leak or
// undefined behaviour is a finding, and so is a decoded text longer than what it came from
// or a path that does not start with '/'.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/configuration.h"
#include "web/access.h"
#include "web/fake_run_for_tests.h"
#include "web/handlers.h"
#include "web/request_text.h"
#include "web/settings_form.h"

using namespace kestavo;

namespace {

constexpr int kPort = 8087;
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

std::string_view lineOf(std::string_view& text) {
  const std::size_t end = text.find("\r\n");
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view requestLine = lineOf(text);
  const std::size_t space = requestLine.find(' ');
  const std::string_view method = requestLine.substr(0, space);
  std::string_view target =
      space == std::string_view::npos ? std::string_view() : requestLine.substr(space + 1);
  target = target.substr(0, target.find(' '));
  web::HeaderLines headers;
  for (std::string_view line = lineOf(text); !line.empty(); line = lineOf(text)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }

  if (web::percentDecode(target, true).size() > target.size()) __builtin_trap();
  const web::Request request = web::requestFrom(method, target, headers, text);
  // The page's own path follows the token whole: empty only right after it.
  if (!request.path.empty() && request.path.front() != '/') __builtin_trap();
  if (request.path.empty() && !request.pathToken) __builtin_trap();
  if (request.pathToken && request.pathToken->find('/') != std::string::npos) __builtin_trap();
  web::isOwnHost(request.host, kPort);

  web::FakeRun run;
  web::OperatorHandlers handlers(kToken, kPort, run);
  handlers.screen(request);
  handlers.handle(request);

  config::Configuration settings;
  // One allowed tree, so that posted folders meet both the accepting and the refusing side.
  web::applySettingsForm(request.form, settings, platform::ClearingRoots{"/olvar/press1"});
  return 0;
}
