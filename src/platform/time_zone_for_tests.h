// Sets the process's time zone (the TZ variable, "XST-2" = two hours east of UTC) for
// as long as it lives, and puts back the one before.
#ifndef KESTAVO_PLATFORM_TIME_ZONE_FOR_TESTS_H_
#define KESTAVO_PLATFORM_TIME_ZONE_FOR_TESTS_H_

#include <optional>
#include <string>

namespace kestavo::platform {

class TimeZoneForTests {
 public:
  explicit TimeZoneForTests(const char* zone);
  ~TimeZoneForTests();
  TimeZoneForTests(const TimeZoneForTests&) = delete;
  TimeZoneForTests& operator=(const TimeZoneForTests&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_TIME_ZONE_FOR_TESTS_H_
