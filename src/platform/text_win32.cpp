#include <locale.h>

#include <cstdlib>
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

double strtodC(const char* text) {
  return cLocale() ? _strtod_l(text, nullptr, cLocale()) : std::strtod(text, nullptr);
}

}  // namespace kestavo::platform::detail
