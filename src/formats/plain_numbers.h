// Telling the numbers that consoles print from anything else in their files.
#ifndef KESTAVO_FORMATS_PLAIN_NUMBERS_H_
#define KESTAVO_FORMATS_PLAIN_NUMBERS_H_

#include <string_view>

namespace kestavo::formats {

// An optional sign, digits and at most one decimal point, with at least one digit
// ("511", "-3", "25.5", ".5"); no blanks, no exponent.
bool isPlainNumber(std::string_view text);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_PLAIN_NUMBERS_H_
