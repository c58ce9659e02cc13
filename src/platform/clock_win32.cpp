#include <ctime>

namespace kestavo::platform::detail {

// The C runtime's localtime_s follows the Windows time-zone settings; it refuses times
// before 1970, which then read as an empty calendar, as a failed localtime_r does.
bool localFields(std::time_t seconds, std::tm* fields) {
  return ::localtime_s(fields, &seconds) == 0;
}

}  // namespace kestavo::platform::detail

#include <cstdlib>

#include "platform/time_zone_for_tests.h"

namespace kestavo::platform {

// The C runtime reads TZ in the same "XST-2" form.
TimeZoneForTests::TimeZoneForTests(const char* zone) {
  if (const char* saved = std::getenv("TZ")) saved_ = saved;
  ::_putenv_s("TZ", zone);
  ::_tzset();
}

TimeZoneForTests::~TimeZoneForTests() {
  ::_putenv_s("TZ", saved_ ? saved_->c_str() : "");
  ::_tzset();
}

}  // namespace kestavo::platform
