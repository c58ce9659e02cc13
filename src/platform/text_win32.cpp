#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace kestavo::platform::detail {
namespace {

_locale_t cLocale() {
  static const _locale_t locale = _create_locale(LC_ALL, "C");
  return locale;
}

// What enterCLocale changed, to put back.
struct PreviousLocale {
  int threadSetting;
  std::string numeric;
};

}  // namespace

// The C runtime keeps one locale per process unless a thread asks for its own.
void* enterCLocale() {
  auto* previous = new PreviousLocale{_configthreadlocale(_ENABLE_PER_THREAD_LOCALE), {}};
  if (const char* numeric = setlocale(LC_NUMERIC, nullptr)) previous->numeric = numeric;
  setlocale(LC_NUMERIC, "C");
  return previous;
}

void leaveCLocale(void* token) {
  auto* previous = static_cast<PreviousLocale*>(token);
  if (!previous->numeric.empty()) setlocale(LC_NUMERIC, previous->numeric.c_str());
  if (previous->threadSetting > 0) _configthreadlocale(previous->threadSetting);
  delete previous;
}

// The system's C runtime (msvcrt) reads "inf" and "nan" as no number at all; C reads
// them as infinity and not-a-number, and callers rely on seeing those to refuse them.
double strtodC(const char* text) {
  const char* at = text;
  while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
  const bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  if (_strnicmp(at, "inf", 3) == 0) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (_strnicmp(at, "nan", 3) == 0) return std::numeric_limits<double>::quiet_NaN();
  return cLocale() ? _strtod_l(text, nullptr, cLocale()) : std::strtod(text, nullptr);
}

}  // namespace kestavo::platform::detail
