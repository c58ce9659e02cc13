/*
 * Makes and checks the operator page's access tokens: random hex tokens, a comparison with no
 * early exit, the /t/<token> path scheme, the owner-only token file, and a bounded list of
 * recently issued form tokens guarded by one mutex.
 */
#include "web/access.h"

#include <algorithm>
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
    // High nibble first, so byte 0x3c gives "3c".
    token += kHex[byte >> 4];
    token += kHex[byte & 0x0F];
  }
  return token;
}

bool sameToken(std::string_view a, std::string_view b) {
  // Two empty texts are not the same token, so an empty token never passes.
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

std::string tokenPathPrefix(std::string_view token) {
  return std::string(kTokenPathStart) + std::string(token);
}

std::string pageAddress(int port, std::string_view token) {
  return "http://127.0.0.1:" + std::to_string(port) + tokenPathPrefix(token) + "/";
}

TokenPath splitTokenPath(std::string_view path) {
  TokenPath split;
  if (path.substr(0, kTokenPathStart.size()) != kTokenPathStart) {
    split.rest = std::string(path);
    return split;
  }
  path.remove_prefix(kTokenPathStart.size());
  // With no further slash the whole remainder is the token: "/t/ab12" gives token "ab12" and rest
  // "", while "/t/ab12/status" gives rest "/status". "/t/" alone gives a token that is present but
  // empty.
  const std::size_t end = std::min(path.find('/'), path.size());
  split.token = std::string(path.substr(0, end));
  split.rest = std::string(path.substr(end));
  return split;
}

bool writeTokenFile(platform::FileSystem& files, std::string_view dataFolder,
                    std::string_view address) {
  return files.writeFile(std::string(dataFolder) + "/" + std::string(kTokenFileName), address,
                         platform::FileAccess::kOwnerOnly);
}

std::string PageTokens::issue() {
  // Made before the lock is taken; an empty token from a failed random source still takes a place,
  // but accepts can never match it.
  std::string token = randomToken();
  std::lock_guard lock(mutex_);
  // Oldest out first: the 257th issue drops the first token.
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
