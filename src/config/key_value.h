// The value search of the key=value settings files that Kestavo shares with Solvane
// ("config.cfg", "machines.cfg", "currentjob.cfg"). A setting is its key text, which
// includes the "=", followed by the value and the terminator "$;"; line breaks play no
// part.
#ifndef KESTAVO_CONFIG_KEY_VALUE_H_
#define KESTAVO_CONFIG_KEY_VALUE_H_

#include <string>
#include <string_view>

namespace kestavo::config {

// The text from the end of the first occurrence of `key` to the next "$;", trimmed of
// white space; `defaultValue` when `key` does not occur; empty when no "$;" follows.
std::string keyValue(std::string_view text, std::string_view key, std::string_view defaultValue);

// The same search without default and without trimming: empty when `key` does not occur.
std::string keyValueRaw(std::string_view text, std::string_view key);

}  // namespace kestavo::config

#endif  // KESTAVO_CONFIG_KEY_VALUE_H_
