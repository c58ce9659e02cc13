// Time, behind one interface so that everything that waits or compares times can be
// tested with a manual clock instead of sleeping.
#ifndef KESTAVO_PLATFORM_CLOCK_H_
#define KESTAVO_PLATFORM_CLOCK_H_

#include <chrono>
#include <mutex>
#include <string>

namespace kestavo::platform {

// A broken-down calendar time, as the log and the file names print it.
struct CalendarTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 4;  // 0 Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall-clock time (compared with file times).
  virtual std::chrono::system_clock::time_point now() const = 0;
  virtual CalendarTime localTime() const = 0;
  virtual CalendarTime utcTime() const = 0;
  // For measuring waits; never jumps.
  virtual std::chrono::steady_clock::time_point monotonic() const = 0;
  virtual void sleep(std::chrono::milliseconds duration) = 0;
};

class RealClock : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override;
  CalendarTime localTime() const override;
  CalendarTime utcTime() const override;
  std::chrono::steady_clock::time_point monotonic() const override;
  void sleep(std::chrono::milliseconds duration) override;

  static RealClock& instance();
};

// A clock for tests: time moves only when told to, and sleep advances it at once.
// Local time is UTC plus a fixed offset.
class ManualClock : public Clock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point start = {},
                       std::chrono::minutes utcOffset = std::chrono::minutes(0));

  std::chrono::system_clock::time_point now() const override;
  CalendarTime localTime() const override;
  CalendarTime utcTime() const override;
  std::chrono::steady_clock::time_point monotonic() const override;
  void sleep(std::chrono::milliseconds duration) override;

  // Moves the wall clock only; monotonic time never jumps (as with a real clock that is set).
  void set(std::chrono::system_clock::time_point time);
  // Moves wall clock and monotonic time together.
  void advance(std::chrono::milliseconds duration);

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point now_;
  std::chrono::steady_clock::duration elapsed_{};
  std::chrono::minutes utcOffset_;
};

// Broken-down time of a point, in UTC or in the machine's local time zone.
CalendarTime toUtcCalendar(std::chrono::system_clock::time_point time);
CalendarTime toLocalCalendar(std::chrono::system_clock::time_point time);
// A UTC calendar time back to a time point (for building fixed dates in tests).
std::chrono::system_clock::time_point fromUtcCalendar(const CalendarTime& time);
// The same from its parts: utcTimePoint(2024, 1, 31, 7, 5, 3).
std::chrono::system_clock::time_point utcTimePoint(int year, int month, int day, int hour = 0,
                                                   int minute = 0, int second = 0,
                                                   int millisecond = 0);

// strftime-style formatting of a calendar time ("%Y%m%d_%H%M%S", "%Y-%m-%d %H:%M:%S").
std::string formatTime(const char* format, const CalendarTime& time);

}  // namespace kestavo::platform

#endif  // KESTAVO_PLATFORM_CLOCK_H_
