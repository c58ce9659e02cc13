// What a request brings in as text, read into a Request: the target's path and query, the
// header lines the page looks at, and a posted form. Everything the server library hands
// over reaches the handlers through here, so the reading of outside bytes is ours, tried
// without a socket and fuzzed.
#ifndef KESTAVO_WEB_REQUEST_TEXT_H_
#define KESTAVO_WEB_REQUEST_TEXT_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/handlers.h"
#include "web/settings_form.h"

namespace kestavo::web {

// %XX as the byte it names; `plusIsSpace` also turns '+' into a space, as forms and
// queries write it. A '%' without two hex digits after it stays as it is.
std::string percentDecode(std::string_view text, bool plusIsSpace);

// The fields of "a=1&b=x+y&c" (form or query text), decoded; a field without '=' has an
// empty value, empty pieces are skipped, and the last of a name wins.
FormFields parseFormText(std::string_view text);

// The path (decoded, without the query) and the raw query of a request target such as
// "/settings?token=ab". A target that does not start with '/' keeps only what follows
// its authority ("http://h:1/x?y" is path "/x", query "y"); one without any ("*") is "/".
struct RequestTarget {
  std::string path;
  std::string query;
};
RequestTarget splitTarget(std::string_view target);

using HeaderLines = std::vector<std::pair<std::string, std::string>>;

// The request as the handlers take it. Header names are matched ignoring case; a Host
// header given more than once leaves `host` empty (so it is refused). A path of the form
// "/t/<token>/..." gives its token and the rest as the path. The query token is taken for
// GET only, and `body` is read as a form only when the content type says it is one.
Request requestFrom(std::string_view method, std::string_view target, const HeaderLines& headers,
                    std::string_view body);

// True when `host` names this page as a browser that opened http://127.0.0.1:<port>/ or
// http://localhost:<port>/ sends it (without the port when it is 80). Any other name is
// a page of another site that a rebound name points at us.
bool isOwnHost(std::string_view host, int port);

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_REQUEST_TEXT_H_
