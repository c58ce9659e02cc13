/*
 * Turns a parsed request into a response. screen refuses a foreign Host with 421 or a missing
 * access token with 403, using the head alone. handle repeats that screen, sends the query-token
 * and slash-less addresses to the token path with a 303, checks a page token on every POST, and
 * passes the rest to route. route maps POST paths to run actions or a settings save, and GET and
 * HEAD paths to the pages, turning the run's busy and ending answers into 503s. Page tokens issued
 * into forms and checked on POST share one PageTokens member, so both must go through the same
 * OperatorHandlers.
 */
#include "web/handlers.h"

#include <utility>

#include "web/pages.h"
#include "web/request_text.h"

namespace kestavo::web {
namespace {

// Overrides Response's HTML content type, so refusals and the log tail go out as text rather than
// markup.
Response plain(int status, std::string body) {
  Response response;
  response.status = status;
  response.contentType = "text/plain; charset=utf-8";
  response.body = std::move(body);
  return response;
}

// Keeps Response's defaults: status 200, the HTML content type and the policy built with an empty
// nonce, which allows no script.
Response html(std::string body) {
  Response response;
  response.body = std::move(body);
  return response;
}

// Under HTTP, a 303 makes the browser follow location with a GET, so reloading after a posted
// button does not post it again.
Response seeOther(std::string location) {
  Response response;
  response.status = 303;
  response.location = std::move(location);
  return response;
}

// Used whenever the run reports it is ending, for GET views, actions and saves alike.
Response programEnding() { return plain(503, "the program is ending"); }

// The action was withdrawn: nothing happened, and asking again later is safe.
Response busy() { return plain(503, kBusyText); }

}  // namespace

OperatorHandlers::OperatorHandlers(std::string accessToken, int port, OperatorRun& run)
    : accessToken_(std::move(accessToken)), port_(port), run_(run) {}

// A path token, when present, is the only one checked, so a wrong path token fails even with the
// right header. A query token counts only for GET; on POST it is ignored and the header decides.
// An empty header is refused before any comparison.
bool OperatorHandlers::carriesAccessToken(const Request& request) const {
  if (request.pathToken) return sameToken(*request.pathToken, accessToken_);
  if (request.method == "GET" && request.queryToken) {
    return sameToken(*request.queryToken, accessToken_);
  }
  return !request.tokenHeader.empty() && sameToken(request.tokenHeader, accessToken_);
}

// Reads only host and the three token fields, never form, so it gives the same answer before the
// body is read and again when handle calls it.
std::optional<Response> OperatorHandlers::screen(const Request& head) const {
  // A page of another site, loaded under a name that was made to point at 127.0.0.1,
  // sends its own name: it gets nothing, not even the refusal of the token.
  if (!isOwnHost(head.host, port_)) return plain(421, kHostRefused);
  if (!carriesAccessToken(head)) return plain(403, kAccessRefused);
  return std::nullopt;
}

Response OperatorHandlers::handle(const Request& request) {
  // Repeats screen, so handle refuses the same requests whether or not the server screened the
  // head first.
  if (std::optional<Response> refusal = screen(request)) return std::move(*refusal);
  // The test's redirects show this as "/t/<token>", to which "/" is added for the status page.
  const std::string base = tokenPathPrefix(accessToken_);
  // An address of the earlier form ("/?token=...") leads to the page's own, and nothing
  // of it stays in the browser.
  if (!request.pathToken && request.method == "GET" && request.queryToken) {
    // Only when there is no path token: a request with both a path token and a query token is
    // routed as usual.
    return seeOther(base + "/");
  }
  // The relative links of the pages need the address to end in '/'.
  if (request.pathToken && request.path.empty()) return seeOther(base + "/");
  if (request.method == "POST") {
    const auto pageToken = request.form.find("csrf");
    // Checked after host and access token, and only for POST. A missing "csrf" field and a value
    // PageTokens does not accept give the same 403, before the run is asked for anything.
    if (pageToken == request.form.end() || !pageTokens_.accepts(pageToken->second)) {
      return plain(403, kPageTokenRefused);
    }
  }
  // A request that brought the token in its header gets an empty base, so its redirects go to
  // plain "/".
  return route(request, request.pathToken ? base : std::string());
}

Response OperatorHandlers::route(const Request& request, const std::string& base) {
  const std::string& path = request.path;
  if (request.method == "POST") {
    if (path == "/start" || path == "/stop" || path == "/quit") {
      const Action action = path == "/start" ? Action::kStart
                            : path == "/stop" ? Action::kStop
                                              : Action::kQuit;
      // kEnding breaks out to the shared 503 after the switch, which also covers any value outside
      // the three cases.
      switch (run_.act(action)) {
        case ActionAnswer::kDone:
          return seeOther(base + "/");
        case ActionAnswer::kBusy:
          return busy();
        case ActionAnswer::kEnding:
          break;
      }
      return programEnding();
    }
    if (path == "/settings") {
      const FormFields form = request.form;
      // The callback returns applySettingsForm's refusals; the fake run in the tests keeps the
      // edited values only when that list is empty.
      const std::optional<SaveOutcome> outcome = run_.saveSettings(
          [&form](config::Configuration& settings, const platform::ClearingRoots& clearable) {
            return applySettingsForm(form, settings, clearable);
          });
      // No outcome means the run is ending, and busy means it did not take the save. Otherwise the
      // settings page is drawn again with a new page token, the run's settings, and its message or
      // the refused fields.
      if (!outcome) return programEnding();
      if (outcome->busy) return busy();
      return html(settingsPage(outcome->settings, pageTokens_.issue(), outcome->message,
                               outcome->refused));
    }
    // Any other POST path is 404, even one that GET serves, such as "/log".
    return plain(404, "not found");
  }
  // Methods other than GET, HEAD and POST get 405 before the path is looked at.
  if (request.method != "GET" && request.method != "HEAD") return plain(405, "not allowed");
  // Unknown paths are answered 404 before the run is asked for a view, so an ending program still
  // answers 404 for them.
  if (path != "/" && path != "/settings" && path != "/log" && path != "/log/tail" &&
      path != "/links") {
    return plain(404, "not found");
  }
  const std::optional<RunView> view = run_.view();
  if (!view) return programEnding();
  // The status and settings pages each issue a new page token for their forms.
  if (path == "/") return html(statusPage(*view, pageTokens_.issue()));
  if (path == "/settings") return html(settingsPage(view->settings, pageTokens_.issue(), "", {}));
  if (path == "/log") {
    // A new random nonce for each response is written both into the log page and into its policy,
    // so only that page's own script tag may run.
    const std::string scriptNonce = randomToken();
    Response response = html(logPage(*view, scriptNonce));
    response.securityPolicy = contentSecurityPolicy(scriptNonce);
    return response;
  }
  // Sent raw as text, for the log page's script to fetch by its relative address "log/tail".
  if (path == "/log/tail") return plain(200, logTailText(*view));
  // "/links" is the only path that reaches this line.
  return html(linksPage(*view));
}

}  // namespace kestavo::web
