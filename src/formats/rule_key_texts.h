// Key texts of the text console files whose key value follows the rule of the binary key
// rows (keyByte with the standard rule: 0 stays 0, an opening up to 1 % shows 1, exactly
// 100 % shows 99, 99.5 % up to below 100 % shows 100) and only the printing differs.
// The families whose consoles take the plain rounded percent print with key_texts.h.
#ifndef KESTAVO_FORMATS_RULE_KEY_TEXTS_H_
#define KESTAVO_FORMATS_RULE_KEY_TEXTS_H_

#include <string>

namespace kestavo::formats {

// "Goss(*.DAT)", "Goss(*.FDW)", the Harris REC2 files: "%d,".
std::string standardByteKeyText(double fraction);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_RULE_KEY_TEXTS_H_
