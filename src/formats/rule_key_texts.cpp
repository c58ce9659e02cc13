/*
 * Prints one opening as its standard-rule console byte followed by a comma, so 0 prints "0,".
 */
#include "formats/rule_key_texts.h"

#include "formats/key_rows.h"
#include "platform/text.h"

namespace kestavo::formats {
namespace {

int consoleValue(double fraction) { return keyByte(fraction, kStandardByteRule); }

}  // namespace

std::string standardByteKeyText(double fraction) {
  return platform::cformat("%d,", consoleValue(fraction));
}

}  // namespace kestavo::formats
