// Key texts of the text console files whose key value follows the rule of the binary key
// rows (keyByte with the standard rule: 0 stays 0, an opening up to 1 % shows 1, exactly
// 100 % shows 99, 99.5 % up to below 100 % shows 100) and only the printing differs.
#ifndef KESTAVO_FORMATS_RULE_KEY_TEXTS_H_
#define KESTAVO_FORMATS_RULE_KEY_TEXTS_H_

#include <string>

namespace kestavo::formats {

// "Komori (*.pq0)", "Eltromat(*.elt)": "0%1.f ", "%2.f ", "%3.f " (at least two digits,
// a blank after each): 0.004 gives "01 ", 0.5 "50 ", 0.997 "100 ", 1.0 "99 ".
std::string pq0RuleKeyText(double fraction);
inline constexpr char kPq0UnusedKeyText[] = "00 ";
// "Eltromat(*.db)": "%.0f, ".
std::string eltromatDbRuleKeyText(double fraction);
// "KBA (*.xml)": "%.0f ".
std::string kbaXmlRuleKeyText(double fraction);
// "Goss(*.DAT)", "Goss(*.FDW)", the Harris REC2 files: "%d,".
std::string standardByteKeyText(double fraction);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_RULE_KEY_TEXTS_H_
