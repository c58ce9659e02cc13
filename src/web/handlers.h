// The operator page's answers, as plain data in and out so they can be tried without a
// socket: access, the page tokens of forms, and the routes.
#ifndef KESTAVO_WEB_HANDLERS_H_
#define KESTAVO_WEB_HANDLERS_H_

#include <optional>
#include <string>

#include "web/access.h"
#include "web/operator_run.h"
#include "web/settings_form.h"

namespace kestavo::web {

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;
  std::optional<std::string> queryToken;  // the "token" query parameter
  std::string cookieHeader;
  std::string tokenHeader;  // X-Kestavo-Token
  FormFields form;          // the posted fields
};

struct Response {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  std::string location;   // for 303
  std::string setCookie;  // Set-Cookie value, when not empty
};

inline constexpr char kAccessRefused[] = "access token required";
inline constexpr char kPageTokenRefused[] = "page token missing or wrong";

class OperatorHandlers {
 public:
  OperatorHandlers(std::string accessToken, OperatorRun& run);

  Response handle(const Request& request);

 private:
  bool carriesAccessToken(const Request& request) const;
  Response route(const Request& request);

  std::string accessToken_;
  OperatorRun& run_;
  PageTokens pageTokens_;
};

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_HANDLERS_H_
