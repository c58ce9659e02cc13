#include "config/tag_value.h"

#include <cctype>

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

bool holdsTag(std::string_view value) {
  for (std::size_t at = value.find('<'); at != std::string_view::npos;
       at = value.find('<', at + 1)) {
    std::size_t name = at + 1;
    if (name < value.size() && value[name] == '/') ++name;
    std::size_t end = name;
    while (end < value.size() && (std::isalnum(static_cast<unsigned char>(value[end])) != 0 ||
                                  value[end] == '_')) {
      ++end;
    }
    if (end > name && end < value.size() && value[end] == '>') return true;
  }
  return false;
}

TagIndex::TagIndex(std::string_view text) : text_(text) {
  std::size_t close = 0;
  for (std::size_t open = text.find('<'); open != std::string_view::npos;
       open = text.find('<', open + 1)) {
    // A name runs to the first '>' after its '<'; without one no tag starts here or later.
    // Every '<' before that '>' shares it, so a long run of '<' is not searched anew each
    // time (which made a file of many '<' and one late '>' take quadratic time).
    if (close <= open) close = text.find('>', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    if (!name.empty() && name.front() == '/') {
      closes_.try_emplace(name.substr(1), open);
    } else {
      opens_.try_emplace(name, open);
    }
  }
}

std::string TagIndex::value(std::string_view key) const {
  const auto open = opens_.find(key);
  const auto close = closes_.find(key);
  if (open == opens_.end() || close == closes_.end()) return {};
  const std::size_t valueStart = open->second + key.size() + 2;
  if (close->second < valueStart) return {};
  return std::string(text_.substr(valueStart, close->second - valueStart));
}

}  // namespace kestavo::config
