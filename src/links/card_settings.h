// The card link's own values from the card side-settings file.
#ifndef KESTAVO_LINKS_CARD_SETTINGS_H_
#define KESTAVO_LINKS_CARD_SETTINGS_H_

#include <string_view>

namespace kestavo::links {

inline constexpr int kDefaultReceivePolls = 5;

struct CardSettings {
  // 50 ms polls that one receive of the 100 ms receive pump waits for the card.
  int receivePolls = kDefaultReceivePolls;
};

// From a configcard.cfg text: "RECEIVE TIMEOUT CARD=" read as a decimal integer (leading
// digits; none gives 0); an empty or missing value keeps the default. A value below 1
// would make every receive give up at once, so it keeps the default too.
CardSettings cardSettingsFrom(std::string_view configCardText);

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_CARD_SETTINGS_H_
