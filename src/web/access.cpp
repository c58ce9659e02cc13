#include "web/access.h"

#include <array>
#include <cstdint>

#include "platform/random_bytes.h"

namespace kestavo::web {

std::string randomToken() {
  std::array<std::uint8_t, 16> bytes{};
  if (!platform::fillWithRandomBytes(bytes)) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const std::uint8_t byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0x0F];
  }
  return token;
}

bool sameToken(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

std::optional<std::string> cookieValue(std::string_view cookieHeader, std::string_view name) {
  std::size_t at = 0;
  while (at < cookieHeader.size()) {
    std::size_t end = cookieHeader.find(';', at);
    if (end == std::string_view::npos) end = cookieHeader.size();
    std::string_view pair = cookieHeader.substr(at, end - at);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return std::string(pair.substr(equals + 1));
    }
    at = end + 1;
  }
  return std::nullopt;
}

std::string tokenCookieName(int port) { return "kestavo_token_" + std::to_string(port); }

std::string tokenCookie(std::string_view token, int port) {
  return tokenCookieName(port) + "=" + std::string(token) +
         "; HttpOnly; SameSite=Strict; Path=/";
}

bool writeTokenFile(platform::FileSystem& files, std::string_view dataFolder,
                    std::string_view token) {
  return files.writeFile(std::string(dataFolder) + "/" + std::string(kTokenFileName), token,
                         platform::FileAccess::kOwnerOnly);
}

std::string PageTokens::issue() {
  std::string token = randomToken();
  std::lock_guard lock(mutex_);
  if (issued_.size() == kKept) issued_.pop_front();
  issued_.push_back(token);
  return token;
}

bool PageTokens::accepts(std::string_view token) const {
  std::lock_guard lock(mutex_);
  bool found = false;
  // Every kept token is compared, so the time says nothing about which one matched.
  for (const std::string& issued : issued_) found = sameToken(issued, token) || found;
  return found;
}

}  // namespace kestavo::web
