#include "formats/rule_key_texts.h"

#include "formats/key_rows.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

int consoleValue(double fraction) { return keyByte(fraction, kStandardByteRule); }

}  // namespace

std::string pq0RuleKeyText(double fraction) {
  const int value = consoleValue(fraction);
  if (value < 10) return platform::cformat("0%d ", value);
  return platform::cformat("%d ", value);
}

std::string eltromatDbRuleKeyText(double fraction) {
  return platform::cformat("%d, ", consoleValue(fraction));
}

std::string kbaXmlRuleKeyText(double fraction) {
  return platform::cformat("%d ", consoleValue(fraction));
}

std::string standardByteKeyText(double fraction) {
  return platform::cformat("%d,", consoleValue(fraction));
}

}  // namespace kestavo::formats
