#include "config/tag_value.h"

namespace kestavo::config {

std::string tagValue(std::string_view text, std::string_view key) {
  const std::string openTag = "<" + std::string(key) + ">";
  const std::string closeTag = "</" + std::string(key) + ">";
  const std::size_t open = text.find(openTag);
  const std::size_t close = text.find(closeTag);
  if (open == std::string_view::npos || close == std::string_view::npos) return {};
  const std::size_t valueStart = open + openTag.size();
  if (close < valueStart) return {};
  return std::string(text.substr(valueStart, close - valueStart));
}

}  // namespace kestavo::config
