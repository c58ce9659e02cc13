/*
 * Turns comma-separated key fractions into key rows. keyByte prints the percent with the rule's
 * format, can pull 100 back to 99, and rounds the result into one byte, lifting small openings to
 * 1. binaryKeyRow encodes each key this way and then zeroes the listed broken keys.
 * perrettaFs2200KeyRow scales each key and bounds it to 5..95. The last two helpers turn
 * blank-separated key text into comma form.
 */
#include "formats/key_rows.h"

#include <algorithm>
#include <cctype>

#include "formats/split_trimmed.h"
#include "platform/text.h"

namespace kestavo::formats {

// Examples with "%2.3f": 1.0 prints "100.000", the clamp makes it "99.0", giving 99. 0.997 prints
// "99.700", which is 99.7, at least 99.5, so "%3.f" gives 100. 0.004 gives 0.4, which becomes 1.
std::uint8_t keyByte(double fraction, ByteKeyRule rule) {
  std::string text = platform::cformat(rule.percentFormat, fraction * 100.0);
  if (rule.clampTo99 && platform::atoiC(text) == 100) text = "99.0";
  const double x = platform::atofC(text);
  int value = 0;
  // Any opening above 0 and up to 1 % becomes 1 instead of rounding down to 0.
  if (x > 0.0 && x <= 1.0) {
    value = 1;
  } else if (x < 9.5) {
    value = platform::atoiC(platform::cformat("00%1.f", x));
  } else if (x < 99.5) {
    value = platform::atoiC(platform::cformat("0%2.f", x));
  } else {
    value = platform::atoiC(platform::cformat("%3.f", x));
  }
  // Clamped to 0..255 so the value fits one byte.
  return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

namespace {

// The pieces are 1-based key numbers; empty or out-of-range pieces are ignored.
void zeroUnusedKeys(std::string& row, std::string_view unusedKeys) {
  for (const std::string& piece : splitTrimmed(unusedKeys, ",")) {
    if (piece.empty()) continue;
    const int keyNumber = platform::atoiC(piece);
    if (keyNumber >= 1 && keyNumber <= static_cast<int>(row.size())) row[keyNumber - 1] = 0;
  }
}

}  // namespace

std::string binaryKeyRow(std::string_view keyValues, std::string_view unusedKeys,
                         int keyCount, ByteKeyRule rule) {
  // The row is always keyCount bytes, zero-filled. Keys past the values stay 0 and extra values
  // are dropped.
  std::string row(static_cast<std::size_t>(std::max(keyCount, 0)), '\0');
  if (keyValues.empty()) return row;
  const std::vector<std::string> values = splitTrimmed(keyValues, ",");
  const std::size_t count = std::min(values.size(), row.size());
  for (std::size_t i = 0; i < count; ++i) {
    row[i] = static_cast<char>(keyByte(platform::atofC(values[i]), rule));
  }
  // Zeroing comes after encoding, so a broken key is 0 whatever the job says.
  zeroUnusedKeys(row, unusedKeys);
  return row;
}

bool writeBinaryKeyRow(platform::File& file, std::string_view keyValues,
                       std::string_view unusedKeys, int keyCount, ByteKeyRule rule) {
  return file.write(binaryKeyRow(keyValues, unusedKeys, keyCount, rule));
}

std::string perrettaFs2200KeyRow(std::string_view keyValues, int keyCount, double factor) {
  // Keys without a value keep byte 5, the same as the lower bound below.
  std::string row(static_cast<std::size_t>(std::max(keyCount, 0)), '\5');
  if (keyValues.empty()) return row;
  const std::vector<std::string> values = splitTrimmed(keyValues, ",");
  const std::size_t count = std::min(values.size(), row.size());
  for (std::size_t i = 0; i < count; ++i) {
    const double v = platform::atofC(values[i]);
    const double p = ((v * 100.0 - 9.0) * 0.9780219780219781 + 6.0) * factor;
    std::string text = platform::cformat("%2.0f", p);
    const int whole = platform::atoiC(text);
    // The rounded whole value is bounded: below 5 gives 5, above 95 gives 95.
    if (whole < 5) text = "5";
    if (whole > 95) text = "95.0";
    row[i] = static_cast<char>(std::clamp(platform::atoiC(text), 0, 255));
  }
  return row;
}

// Skips leading commas and whitespace, then turns blanks into commas: " ,10 20" gives "10,20".
std::string leftTrimmedKeyText(std::string_view keysText) {
  std::size_t first = 0;
  while (first < keysText.size() && (keysText[first] == ',' ||
                                     std::isspace(static_cast<unsigned char>(keysText[first])))) {
    ++first;
  }
  std::string text(keysText.substr(first));
  std::replace(text.begin(), text.end(), ' ', ',');
  return text;
}

// Blanks separate pieces just as commas do, so "10 20,30" splits at both the blank and the comma.
std::vector<std::string> keyPieces(std::string_view keysText) {
  std::string commaForm(keysText);
  std::replace(commaForm.begin(), commaForm.end(), ' ', ',');
  return splitTrimmed(commaForm, ",");
}

}  // namespace kestavo::formats
