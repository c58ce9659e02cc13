// Small text helpers that every layer uses: C number formats (the console files depend
// on exactly the digits that printf gives), and ASCII case folding.
#ifndef KESTAVO_PLATFORM_TEXT_H_
#define KESTAVO_PLATFORM_TEXT_H_

#include <span>
#include <string>
#include <string_view>

// mingw's C++ library formats with its own C99 printf (%zu and all), not with the
// system's older one that the plain printf check stands for there.
#ifdef __MINGW32__
#define KESTAVO_PRINTF_CHECK(format_at, first_argument) \
  __attribute__((format(gnu_printf, format_at, first_argument)))
#else
#define KESTAVO_PRINTF_CHECK(format_at, first_argument) \
  __attribute__((format(printf, format_at, first_argument)))
#endif

namespace kestavo::platform {

// printf into a string: cformat("%2.0f", 42.4) == "42".
std::string cformat(const char* format, ...) KESTAVO_PRINTF_CHECK(1, 2);

std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// Position of `needle` in `haystack` ignoring case, or npos.
std::size_t findIgnoreCase(std::string_view haystack, std::string_view needle);

// C's atoi / atof: leading white space, an optional sign, as many digits as there are;
// 0 when nothing numeric starts the text. Never throws.
int atoiC(std::string_view text);
double atofC(std::string_view text);

std::string trim(std::string_view text);

// The first row of a table whose `field` equals `name` ignoring ASCII case, or null.
// The format tables are looked up this way: every decision compares the configured
// press format with their names.
template <typename Row, typename Field>
const Row* findIgnoringCase(std::span<const Row> rows, std::string_view name, Field Row::*field) {
  for (const Row& row : rows) {
    if (equalsIgnoreCase(row.*field, name)) return &row;
  }
  return nullptr;
}

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_TEXT_H_
