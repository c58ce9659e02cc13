/*
 * Finds a key's value by plain substring search, from the end of the key's first occurrence to the
 * next "$;"; keyValue trims and falls back to a default, keyValueRaw does neither.
 */
#include "config/key_value.h"

#include <optional>

#include "platform/text.h"

namespace kestavo::config {
namespace {

constexpr std::string_view kTerminator = "$;";

// nullopt when the key is missing; empty when it is not terminated.
std::optional<std::string_view> findValue(std::string_view text, std::string_view key) {
  const std::size_t keyAt = text.find(key);
  if (keyAt == std::string_view::npos) return std::nullopt;
  const std::size_t valueAt = keyAt + key.size();
  // The search starts after the key, so any "$;" before it is skipped, and a lone "$" stays in the
  // value: "A=1$B$;" gives "1$B".
  const std::size_t end = text.find(kTerminator, valueAt);
  if (end == std::string_view::npos) return std::string_view();
  return text.substr(valueAt, end - valueAt);
}

}  // namespace

std::string keyValue(std::string_view text, std::string_view key, std::string_view defaultValue) {
  const std::optional<std::string_view> value = findValue(text, key);
  if (!value) return std::string(defaultValue);
  return platform::trim(*value);
}

std::string keyValueRaw(std::string_view text, std::string_view key) {
  return std::string(findValue(text, key).value_or(std::string_view()));
}

}  // namespace kestavo::config
