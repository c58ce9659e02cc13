// The English texts that every caption and message falls back to when the language
// file has none.
#ifndef KESTAVO_LOG_BUILT_IN_TEXTS_H_
#define KESTAVO_LOG_BUILT_IN_TEXTS_H_

#include <span>
#include <string_view>

namespace kestavo::log {

struct BuiltInText {
  std::string_view key;
  std::string_view text;
};

std::span<const BuiltInText> builtInTexts();

// The built-in text of `key`, the key compared ignoring letter case; empty when unknown.
std::string_view builtInText(std::string_view key);

}  // namespace kestavo::log

#endif  // KESTAVO_LOG_BUILT_IN_TEXTS_H_
