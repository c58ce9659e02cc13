/*
 * localFields wraps localtime_r, which follows the process time zone. TimeZoneForTests sets TZ for
 * its own lifetime; on destruction it restores the earlier value or removes TZ, calling tzset each
 * time.
 */
#include <ctime>

namespace kestavo::platform::detail {

bool localFields(std::time_t seconds, std::tm* fields) {
  return ::localtime_r(&seconds, fields) != nullptr;
}

}  // namespace kestavo::platform::detail

#include <cstdlib>

#include "platform/time_zone_for_tests.h"

namespace kestavo::platform {

TimeZoneForTests::TimeZoneForTests(const char* zone) {
  if (const char* saved = std::getenv("TZ")) saved_ = saved;
  ::setenv("TZ", zone, 1);
  ::tzset();
}

TimeZoneForTests::~TimeZoneForTests() {
  if (saved_) {
    ::setenv("TZ", saved_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace kestavo::platform
