/*
 * Formatters for the key texts declared in key_texts.h. Each scales the fraction to percent, or to
 * per mille for Müller Martini, and prints it through cformat with a C format. The families differ
 * in width, zero padding, clamping and the separator that follows. Zero padding is produced by
 * choosing a format from thresholds on the unrounded value.
 */
#include "formats/key_texts.h"

#include <algorithm>

#include "platform/text.h"

namespace kestavo::formats {

using platform::cformat;

// The text is rounded to a whole percent, checked for 100 and printed again with one decimal:
// 0.996 prints "100", which becomes "99.0" and is reprinted as "99.0"; 0.456 prints "46", which is
// reprinted as "46.0".
std::string hamadaKeyText(double fraction) {
  std::string text = cformat("%2.0f", fraction * 100.0);
  if (platform::atoiC(text) == 100) text = "99.0";
  return cformat("%2.1f", platform::atofC(text));
}

std::string kbaColKeyText(double fraction) {
  // atoiC reads only the whole part, so "99.990" stays as it is, while "100.000" turns into "99.0"
  // with one decimal instead of three.
  std::string text = cformat("%2.3f", fraction * 100.0);
  if (platform::atoiC(text) == 100) text = "99.0";
  return text;
}

std::string mullerMartiniZoneText(double fraction) {
  const std::string text = cformat("%2.0f", fraction * 1000.0);
  // "%2.0f" pads a single digit with a blank: 0.0 prints " 0" and comes back as "0". The std::min
  // keeps substr within range if the text held no non-blank character.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string pq0KeyText(double fraction) {
  const double percent = fraction * 100.0;
  // The thresholds are the points where rounding adds a digit: 9.5 would print as "10", so it
  // takes the two-digit format. For example, 0.05 gives 5, which prints as "05 ".
  if (percent < 9.5) return cformat("0%1.f ", percent);
  if (percent < 99.5) return cformat("%2.f ", percent);
  return cformat("%3.f ", percent);
}

std::string epgKeyText(double fraction) { return cformat("%3.1f,", fraction * 100.0); }

std::string eltromatKeyText(double fraction) { return cformat("%3.3f,", fraction * 100.0); }

std::string eltromatDbKeyText(double fraction) { return cformat("%.0f, ", fraction * 100.0); }

std::string sakuraiKeyText(double fraction) {
  const double percent = fraction * 100.0;
  // The cut-offs 9.95 and 99.95 are the points where one-decimal rounding reaches 10.0 and 100.0:
  // 0.075 gives 7.5, which prints as "007.5,".
  if (percent < 9.95) return cformat("00%1.1f,", percent);
  if (percent < 99.95) return cformat("0%2.1f,", percent);
  return cformat("%3.1f,", percent);
}

std::string kbaXmlKeyText(double fraction) { return cformat("%.0f ", fraction * 100.0); }

std::string manugrafKeyText(double fraction) { return cformat("%.0f", fraction * 100.0); }

std::string apMaschinenKeyText(double fraction) {
  const double percent = fraction * 100.0;
  // Zero and any negative opening answer "000," directly, before the padded formats are used.
  if (percent <= 0.0) return "000,";
  if (percent < 9.5) return cformat("00%1.f,", percent);
  if (percent < 99.5) return cformat("0%2.f,", percent);
  return cformat("%3.f,", percent);
}

std::string quickMasterKeyText(double fraction) { return cformat("%2.0f,", fraction * 100.0); }

}  // namespace kestavo::formats
