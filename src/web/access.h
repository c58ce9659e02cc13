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

// Browsers send a cookie of 127.0.0.1 to every port of it, whatever program listens
// there, so the page keeps no credential in the browser: the access token is the first
// step of every page's path, and every link and form of the page is relative to it.
inline constexpr std::string_view kTokenPathStart = "/t/";

// "/t/<token>": the path below which the pages of `token` lie.
std::string tokenPathPrefix(std::string_view token);

// "http://127.0.0.1:<port>/t/<token>/": the address that opens the page.
std::string pageAddress(int port, std::string_view token);

// A request path read as "/t/<token><rest>": the token, and the page's own path after it
// ("" for "/t/<token>" alone). A path that does not start with "/t/" has no token and
// stays whole.
struct TokenPath {
  std::optional<std::string> token;
  std::string rest;
};
TokenPath splitTokenPath(std::string_view path);

// Writes the page's address with its token (`address`) to
// "<dataFolder>/operator-page.token", readable by its owner only.
bool writeTokenFile(platform::FileSystem& files, std::string_view dataFolder,
                    std::string_view address);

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
