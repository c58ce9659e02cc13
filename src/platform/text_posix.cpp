/*
 * Switches a thread to one shared "C" locale and parses doubles in it, using the POSIX per-thread
 * locale calls.
 */
#include <locale.h>

#include <cstdlib>

namespace kestavo::platform::detail {
namespace {

locale_t cLocale() {
  // Made once, on first use. If newlocale fails it stays 0: enterCLocale then changes nothing and
  // strtodC falls back to the process's locale.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

void* enterCLocale() { return cLocale() ? uselocale(cLocale()) : static_cast<locale_t>(0); }

void leaveCLocale(void* previous) {
  if (previous) uselocale(static_cast<locale_t>(previous));
}

double strtodC(const char* text) {
  return cLocale() ? strtod_l(text, nullptr, cLocale()) : std::strtod(text, nullptr);
}

}  // namespace kestavo::platform::detail
