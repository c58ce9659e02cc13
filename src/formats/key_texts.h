// Key openings as the text console files print them, one formatter per family. Each
// takes the opening as the job holds it, a fraction from 0 to 1, and answers the text
// that stands for one key, with the separator the family puts after it.
#ifndef KESTAVO_FORMATS_KEY_TEXTS_H_
#define KESTAVO_FORMATS_KEY_TEXTS_H_

#include <string>
#include <string_view>

namespace kestavo::formats {

// "Hamada": percent rounded to whole ("%2.0f"), a printed 100 becomes 99, then shown
// with one decimal ("%2.1f"): 0.456 gives "46.0", 1.0 gives "99.0", 0 gives "0.0".
std::string hamadaKeyText(double fraction);
// KBA COL and GRO: percent with three decimals ("%2.3f"); a whole part of 100 gives "99.0".
std::string kbaColKeyText(double fraction);
// "Müller Martini": per mille, rounded ("%2.0f"), without leading blanks.
std::string mullerMartiniZoneText(double fraction);
// "Komori (*.pq0)", "Eltromat(*.elt)": rounded percent, at least two digits, then a blank.
// Nothing is clamped: 1.0 gives "100 ", 0.004 gives "00 ".
std::string pq0KeyText(double fraction);
inline constexpr char kPq0UnusedKeyText[] = "00 ";
// "Epg(*.epg)", "Manugraf (*.ink)": "%3.1f,".
std::string epgKeyText(double fraction);
// "Eltromat(*.eltromat)": "%3.3f,".
std::string eltromatKeyText(double fraction);
inline constexpr std::string_view kEltromatUnusedKeyText = "0.000,";
// "Eltromat(*.db)": "%.0f, ".
std::string eltromatDbKeyText(double fraction);
inline constexpr std::string_view kEltromatDbUnusedKeyText = "0, ";
// "Sakurai (*.sc3)": five characters with one decimal ("007.5,", "045.0,", "100.0,").
std::string sakuraiKeyText(double fraction);
inline constexpr std::string_view kSakuraiUnusedKeyText = "000.0,";
// "KBA (*.xml)": "%.0f ".
std::string kbaXmlKeyText(double fraction);
// "Manugraf (*.ink)", second kind: "%.0f".
std::string manugrafKeyText(double fraction);
// "AP Maschinen(*.iap)": three digits and ",": "000,", "007,", "045,", "100,".
std::string apMaschinenKeyText(double fraction);
// "QuickMaster DI": "%2.0f,".
std::string quickMasterKeyText(double fraction);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_KEY_TEXTS_H_
