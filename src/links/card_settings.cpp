/*
 * Reads the card link's receive poll count from card side-settings text: the key's value goes
 * through atoiC and replaces the default only when it is positive.
 */
#include "links/card_settings.h"

#include "links/card_side_settings.h"
#include "platform/text.h"

namespace kestavo::links {

CardSettings cardSettingsFrom(std::string_view configCardText) {
  CardSettings settings;
  const std::string value = cardSideSettingValue(configCardText, "RECEIVE TIMEOUT CARD=");
  if (value.empty()) return settings;
  const int polls = platform::atoiC(value);
  if (polls > 0) settings.receivePolls = polls;
  return settings;
}

}  // namespace kestavo::links
