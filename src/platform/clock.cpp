#include "platform/clock.h"

#include <ctime>
#include <thread>
#include <vector>

namespace kestavo::platform {
namespace {

using std::chrono::system_clock;

// Whole seconds rounded towards the past, so that times before 1970 keep a
// millisecond field in 0..999.
struct SplitTime {
  std::time_t seconds;
  int millisecond;
};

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
  std::tm tm{};
  if (!gmtime_r(&parts.seconds, &tm)) return CalendarTime{};
  return fromTm(tm, parts.millisecond);
}

CalendarTime toLocalCalendar(system_clock::time_point time) {
  const SplitTime parts = split(time);
  std::tm tm{};
  if (!localtime_r(&parts.seconds, &tm)) return CalendarTime{};
  return fromTm(tm, parts.millisecond);
}

system_clock::time_point fromUtcCalendar(const CalendarTime& time) {
  std::tm tm = toTm(time);
  tm.tm_isdst = 0;
  const std::time_t seconds = timegm(&tm);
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
  std::tm tm = toTm(time);
  // Day of the year for "%j" and friends; the fields themselves stay as given.
  std::tm normalised = tm;
  if (timegm(&normalised) != static_cast<std::time_t>(-1)) tm.tm_yday = normalised.tm_yday;
  std::vector<char> buffer(128);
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
  return toUtcCalendar(now_ + utcOffset_);
}

CalendarTime ManualClock::utcTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return toUtcCalendar(now_);
}

std::chrono::steady_clock::time_point ManualClock::monotonic() const {
  std::lock_guard<std::mutex> lock(mutex_);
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
  if (duration.count() <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  now_ += duration;
  elapsed_ += duration;
}

}  // namespace kestavo::platform
