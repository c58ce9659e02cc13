// The value search of Kestavo's XML-shaped settings files, which are not read with an
// XML parser.
#ifndef KESTAVO_CONFIG_TAG_VALUE_H_
#define KESTAVO_CONFIG_TAG_VALUE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestavo::config {

// The text between the first "<key>" and the first "</key>" of `text`, found by an
// exact, case-sensitive search: no nesting, no entity decoding, no trimming. Empty when
// either tag is missing or the close tag comes first.
std::string tagValue(std::string_view text, std::string_view key);

// True when `value` holds something shaped like an open or close tag, "<NAME>" or
// "</NAME>" (NAME of letters, digits and '_'). Such a value, stored in a settings file
// that is searched by tags, could carry another key on the next read.
bool holdsTag(std::string_view value);

// The first "<name>" and "</name>" of every name in a text, found in one pass, so that
// reading many keys costs one look at the text instead of one search per key.
// value(key) answers what tagValue(text, key) does for a key without '<' or '>' that
// does not start with '/'. Keeps a view of `text`, which must outlive the index.
class TagIndex {
 public:
  explicit TagIndex(std::string_view text);
  std::string value(std::string_view key) const;

 private:
  std::string_view text_;
  std::unordered_map<std::string_view, std::size_t> opens_;
  std::unordered_map<std::string_view, std::size_t> closes_;
};

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_TAG_VALUE_H_
