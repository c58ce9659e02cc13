#include <ctime>

namespace kestavo::platform::detail {

// The C runtime's localtime_s follows the Windows time-zone settings; it refuses times
// before 1970, which then read as an empty calendar, as a failed localtime_r does.
bool localFields(std::time_t seconds, std::tm* fields) {
  return ::localtime_s(fields, &seconds) == 0;
}

}  // namespace kestavo::platform::detail
