// Who may use the operator page: the access token made at each start, and the page
// tokens that every form carries so that another site cannot post to the page.
#ifndef KESTAVO_WEB_ACCESS_H_
#define KESTAVO_WEB_ACCESS_H_

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kestavo::web {

inline constexpr std::string_view kTokenHeader = "X-Kestavo-Token";
inline constexpr std::string_view kTokenFileName = "operator-page.token";

// 32 lower-case hex digits from the kernel's random source; empty when it gives none.
std::string randomToken();

// Compares in time that depends on the lengths only, never on where the texts differ.
bool sameToken(std::string_view a, std::string_view b);

// The value of cookie `name` in a Cookie header ("a=1; kestavo_token=..."), or none.
std::optional<std::string> cookieValue(std::string_view cookieHeader, std::string_view name);

// The name of the cookie that keeps the access token of the page on `port`
// ("kestavo_token_8087"). Browsers send a cookie of 127.0.0.1 to every port of it, so one
// name for all would hand the token to whatever listens on another port and let two
// installations overwrite each other's.
std::string tokenCookieName(int port);

// The Set-Cookie value that keeps the access token of the page on `port` in the browser.
std::string tokenCookie(std::string_view token, int port);

// Writes `token` to "<dataFolder>/operator-page.token", readable by its owner only.
bool writeTokenFile(platform::FileSystem& files, std::string_view dataFolder,
                    std::string_view token);

// The page tokens handed out with forms; a posted form must bring back one of the
// last kKept. Safe to use from several threads.
class PageTokens {
 public:
  static constexpr std::size_t kKept = 256;
  std::string issue();
  bool accepts(std::string_view token) const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> issued_;
};

}  // namespace kestavo::web

#endif  // KESTAVO_WEB_ACCESS_H_
