// The value search of Kestavo's XML-shaped settings files, which are not read with an
// XML parser.
#ifndef KESTAVO_CONFIG_TAG_VALUE_H_
#define KESTAVO_CONFIG_TAG_VALUE_H_

#include <string>
#include <string_view>

namespace kestavo::config {

// The text between the first "<key>" and the first "</key>" of `text`, found by an
// exact, case-sensitive search: no nesting, no entity decoding, no trimming. Empty when
// either tag is missing or the close tag comes first.
std::string tagValue(std::string_view text, std::string_view key);

// True when `value` holds something shaped like an open or close tag, "<NAME>" or
// "</NAME>" (NAME of letters, digits and '_'). Such a value, stored in a settings file
// that is searched by tags, could carry another key on the next read.
bool holdsTag(std::string_view value);

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_TAG_VALUE_H_
