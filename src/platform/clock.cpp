/*
 * Converts between time points and broken-down calendar times, and implements both clocks. UTC
 * conversions in both directions use integer day arithmetic on the proleptic Gregorian calendar.
 * Local time goes through the system's rules via detail::localFields. split first cuts a time
 * point into floored seconds and a millisecond remainder. RealClock reads the system and steady
 * clocks, while ManualClock keeps a wall time and an elapsed duration behind one mutex, moved only
 * by set, advance and sleep.
 */
#include "platform/clock.h"

#include <cstdint>
#include <ctime>
#include <thread>
#include <vector>

namespace kestavo::platform {
namespace detail {

// localtime: the system's own time-zone rules (clock_posix.cpp, clock_win32.cpp).
bool localFields(std::time_t seconds, std::tm* fields);

}  // namespace detail

namespace {

using std::chrono::system_clock;

// Whole seconds rounded towards the past, so that times before 1970 keep a
// millisecond field in 0..999.
struct SplitTime {
  std::time_t seconds;
  int millisecond;
};

// Flooring rather than truncating matters below zero: -1 ms gives seconds -1 and millisecond 999,
// not seconds 0 and millisecond -1.
SplitTime split(system_clock::time_point time) {
  const auto sinceEpoch = time.time_since_epoch();
  const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds);
  return {static_cast<std::time_t>(seconds.count()), static_cast<int>(millis.count())};
}

CalendarTime fromTm(const std::tm& tm, int millisecond) {
  CalendarTime result;
  result.year = tm.tm_year + 1900;
  result.month = tm.tm_mon + 1;
  result.day = tm.tm_mday;
  result.hour = tm.tm_hour;
  result.minute = tm.tm_min;
  result.second = tm.tm_sec;
  result.millisecond = millisecond;
  result.weekday = tm.tm_wday;
  return result;
}

// The UTC calendar is plain arithmetic on days (the proleptic Gregorian calendar), the
// same on every system and for every year, 1970 or not.
std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
  // C++ division truncates, so -1/86400 is 0; subtracting one whenever the remainder is non-zero
  // and the signs differ gives -1, rounding towards minus infinity.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March, so the leap day falls at the end of a year; January and February
  // belong to the year before.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floorDivide(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  // Day of that March-based year: January (month 1) gives (153*10+2)/5 = 306, the days from March
  // 1 to January 1.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 146097 is the number of days in 400 Gregorian years. For 1970-01-01, year 1969 gives era 4,
  // yearOfEra 369 and dayOfEra 135080, and 4*146097 + 135080 = 719468, so subtracting 719468 makes
  // that date day 0.
  return era * 146097 + dayOfEra - 719468;
}

// timegm: the fields may lie outside their ranges and count on.
std::int64_t utcSeconds(const std::tm& tm) {
  // Months are summed first so that an out-of-range tm_mon carries into the year: tm_year 124 with
  // tm_mon 13 gives 1501 months, year 2025 and month 2.
  const std::int64_t months = static_cast<std::int64_t>(tm.tm_year) * 12 + tm.tm_mon;
  const std::int64_t year = floorDivide(months, 12) + 1900;
  const int month = static_cast<int>(months - floorDivide(months, 12) * 12) + 1;
  const std::int64_t days = daysFromCivil(year, month, 1) + tm.tm_mday - 1;
  return days * 86400 + static_cast<std::int64_t>(tm.tm_hour) * 3600 +
         static_cast<std::int64_t>(tm.tm_min) * 60 + tm.tm_sec;
}

// gmtime.
std::tm utcFields(std::int64_t seconds) {
  // Floored, so a negative count of seconds still leaves secondOfDay in 0..86399.
  const std::int64_t days = floorDivide(seconds, 86400);
  const std::int64_t secondOfDay = seconds - days * 86400;
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = floorDivide(shifted, 146097);
  const std::int64_t dayOfEra = shifted - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // monthIndex runs from March (0) to February (11), so indices 10 and 11 are January and February
  // of the next calendar year, which the year below adds.
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  std::tm tm{};
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = static_cast<int>(secondOfDay / 3600);
  tm.tm_min = static_cast<int>(secondOfDay / 60 % 60);
  tm.tm_sec = static_cast<int>(secondOfDay % 60);
  const std::int64_t sinceSunday = days + 4;  // 1970-01-01 was a Thursday
  tm.tm_wday = static_cast<int>(sinceSunday - floorDivide(sinceSunday, 7) * 7);
  tm.tm_yday = static_cast<int>(days - daysFromCivil(year, 1, 1));
  return tm;
}

std::tm toTm(const CalendarTime& time) {
  std::tm tm{};
  tm.tm_year = time.year - 1900;
  tm.tm_mon = time.month - 1;
  tm.tm_mday = time.day;
  tm.tm_hour = time.hour;
  tm.tm_min = time.minute;
  tm.tm_sec = time.second;
  tm.tm_wday = time.weekday;
  tm.tm_isdst = -1;
  return tm;
}

}  // namespace

CalendarTime toUtcCalendar(system_clock::time_point time) {
  const SplitTime parts = split(time);
  return fromTm(utcFields(parts.seconds), parts.millisecond);
}

CalendarTime toLocalCalendar(system_clock::time_point time) {
  const SplitTime parts = split(time);
  std::tm tm{};
  // If the system cannot give local fields, the result is the default CalendarTime, 1970-01-01
  // 00:00:00.
  if (!detail::localFields(parts.seconds, &tm)) return CalendarTime{};
  return fromTm(tm, parts.millisecond);
}

system_clock::time_point fromUtcCalendar(const CalendarTime& time) {
  std::tm tm = toTm(time);
  tm.tm_isdst = 0;
  const std::int64_t seconds = utcSeconds(tm);
  // The millisecond is added without a range check, so 1000 or more carries into the next second.
  return system_clock::time_point(std::chrono::seconds(seconds)) +
         std::chrono::milliseconds(time.millisecond);
}

system_clock::time_point utcTimePoint(int year, int month, int day, int hour, int minute,
                                      int second, int millisecond) {
  CalendarTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  time.millisecond = millisecond;
  return fromUtcCalendar(time);
}

std::string formatTime(const char* format, const CalendarTime& time) {
  if (!format || !*format) return {};
  // The weekday field is printed as given, not worked out from the date.
  std::tm tm = toTm(time);
  // Day of the year for "%j" and friends; the fields themselves stay as given.
  tm.tm_yday = utcFields(utcSeconds(tm)).tm_yday;
  std::vector<char> buffer(128);
  // strftime answers 0 both when the buffer is too small and when the result is empty, so the
  // buffer grows fourfold, up to 128*4^7 bytes, before an empty string is taken as the answer.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::size_t written = std::strftime(buffer.data(), buffer.size(), format, &tm);
    if (written > 0) return std::string(buffer.data(), written);
    buffer.resize(buffer.size() * 4);
  }
  // Formats such as "%p" can legitimately print nothing.
  return {};
}

system_clock::time_point RealClock::now() const { return system_clock::now(); }

CalendarTime RealClock::localTime() const { return toLocalCalendar(now()); }

CalendarTime RealClock::utcTime() const { return toUtcCalendar(now()); }

std::chrono::steady_clock::time_point RealClock::monotonic() const {
  return std::chrono::steady_clock::now();
}

void RealClock::sleep(std::chrono::milliseconds duration) {
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

RealClock& RealClock::instance() {
  // One function-local instance, created on first use; C++ makes that creation thread-safe.
  static RealClock clock;
  return clock;
}

ManualClock::ManualClock(system_clock::time_point start, std::chrono::minutes utcOffset)
    : now_(start), utcOffset_(utcOffset) {}

system_clock::time_point ManualClock::now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

CalendarTime ManualClock::localTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Local time is a fixed shift of UTC with no daylight saving.
  return toUtcCalendar(now_ + utcOffset_);
}

CalendarTime ManualClock::utcTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return toUtcCalendar(now_);
}

std::chrono::steady_clock::time_point ManualClock::monotonic() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The steady clock's epoch plus elapsed_, the sum of every advance and sleep, so each
  // ManualClock starts its monotonic time at the same point.
  return std::chrono::steady_clock::time_point(elapsed_);
}

void ManualClock::sleep(std::chrono::milliseconds duration) {
  if (duration.count() > 0) advance(duration);
}

void ManualClock::set(system_clock::time_point time) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ = time;
}

void ManualClock::advance(std::chrono::milliseconds duration) {
  // Non-positive durations are ignored, so monotonic time never goes backwards.
  if (duration.count() <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  now_ += duration;
  elapsed_ += duration;
}

}  // namespace kestavo::platform
