// The operator page's answers, as plain data in and out so they can be tried without a
// socket: access, the page tokens of forms, and the routes.
#ifndef KESTAVO_WEB_HANDLERS_H_
#define KESTAVO_WEB_HANDLERS_H_

#include <optional>
#include <string>

#include "web/access.h"
#include "web/html.h"
#include "web/operator_run.h"
#include "web/settings_form.h"

namespace kestavo::web {

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string host;    // the Host header; empty when missing or given twice
  // The page's own path: what follows "/t/<token>" when the path starts so, else all of it.
  std::string path;
  std::optional<std::string> pathToken;   // the <token> of "/t/<token>/..."
  std::optional<std::string> queryToken;  // the "token" query parameter
  std::string tokenHeader;  // X-Kestavo-Token, for programs; no browser sends it by itself
  FormFields form;          // the posted fields
};

struct Response {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  std::string location;  // for 303
  // The Content-Security-Policy; a page with a script names that script's nonce in it.
  std::string securityPolicy = contentSecurityPolicy("");
};

inline constexpr char kAccessRefused[] = "access token required";
inline constexpr char kPageTokenRefused[] = "page token missing or wrong";
inline constexpr char kHostRefused[] = "this page answers at 127.0.0.1 or localhost only";

class OperatorHandlers {
 public:
  // Serves the page of `accessToken` on 127.0.0.1:`port`.
  OperatorHandlers(std::string accessToken, int port, OperatorRun& run);

  // The refusal of a request that comes from a foreign Host or without the access token,
  // decided from its head alone, so that the server can answer it before reading (and
  // holding) any body; none for a request that may go on.
  std::optional<Response> screen(const Request& head) const;
  Response handle(const Request& request);

 private:
  bool carriesAccessToken(const Request& request) const;
  // `base` is where the request's pages lie: "/t/<token>" when it came that way, "" when
  // it brought the token in its header.
  Response route(const Request& request, const std::string& base);

  std::string accessToken_;
  int port_;
  OperatorRun& run_;
  PageTokens pageTokens_;
};

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_HANDLERS_H_
