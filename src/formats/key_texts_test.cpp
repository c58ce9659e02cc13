/*
 * Checks every formatter in key_texts.h against fixed texts, including each family's rounding,
 * clamping and zero-padding edges. The cases share one table of family name, formatter, fraction
 * and expected text, and are checked in one loop.
 */
#include "formats/key_texts.h"

#include <gtest/gtest.h>

namespace kestavo::formats {
namespace {

struct TextCase {
  const char* family;
  // A plain function pointer, so any formatter with the signature std::string(double) can sit in
  // the table.
  std::string (*format)(double);
  double fraction;
  const char* expected;
};

TEST(KeyTextsTest, EachFamilyPrintsItsDigits) {
  // Hamada 0.996 shows the clamp reached through rounding ("100" becomes "99.0"), KBA COL 0.9999
  // has a whole part of 99 and is not clamped, and QuickMaster 0.05 keeps the leading blank that
  // "%2.0f" puts before a single digit.
  const TextCase cases[] = {
      {"Hamada", hamadaKeyText, 0.456, "46.0"},
      {"Hamada", hamadaKeyText, 1.0, "99.0"},
      {"Hamada", hamadaKeyText, 0.996, "99.0"},
      {"Hamada", hamadaKeyText, 0.0, "0.0"},
      {"Hamada", hamadaKeyText, 0.05, "5.0"},
      {"KBA COL", kbaColKeyText, 0.12345, "12.345"},
      {"KBA COL", kbaColKeyText, 1.0, "99.0"},
      {"KBA COL", kbaColKeyText, 0.9999, "99.990"},
      {"Mueller Martini", mullerMartiniZoneText, 0.25, "250"},
      {"Mueller Martini", mullerMartiniZoneText, 0.0, "0"},
      {"pq0", pq0KeyText, 0.05, "05 "},
      {"pq0", pq0KeyText, 0.45, "45 "},
      {"pq0", pq0KeyText, 1.0, "100 "},
      {"Epg", epgKeyText, 0.4567, "45.7,"},
      {"Eltromat", eltromatKeyText, 0.4567, "45.670,"},
      {"Eltromat db", eltromatDbKeyText, 0.4567, "46, "},
      {"Sakurai", sakuraiKeyText, 0.075, "007.5,"},
      {"Sakurai", sakuraiKeyText, 0.45, "045.0,"},
      {"Sakurai", sakuraiKeyText, 1.0, "100.0,"},
      {"KBA xml", kbaXmlKeyText, 0.456, "46 "},
      {"Manugraf", manugrafKeyText, 0.456, "46"},
      {"AP Maschinen", apMaschinenKeyText, 0.0, "000,"},
      {"AP Maschinen", apMaschinenKeyText, 0.07, "007,"},
      {"AP Maschinen", apMaschinenKeyText, 0.45, "045,"},
      {"AP Maschinen", apMaschinenKeyText, 1.0, "100,"},
      {"QuickMaster", quickMasterKeyText, 0.05, " 5,"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.format(c.fraction), c.expected) << c.family << ' ' << c.fraction;
  }
}

}  // namespace
}  // namespace kestavo::formats
