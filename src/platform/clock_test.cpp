/*
 * Checks the manual clock's wall and monotonic time, UTC conversion across month, year and epoch
 * boundaries, local time under a fixed test zone, and strftime formatting. The ManualClock tests
 * never really sleep; only the last test reads the real clock.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>
#include <vector>

#include "platform/time_zone_for_tests.h"

namespace kestavo::platform {
namespace {

using namespace std::chrono_literals;

// weekday stays at its default of 4; formatTime prints it as given, and no format here uses it.
CalendarTime date(int year, int month, int day, int hour, int minute, int second,
                  int millisecond = 0) {
  CalendarTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.millisecond = millisecond;
  return t;
}

TEST(ManualClockTest, SleepAdvancesWallAndMonotonicTimeAtOnce) {
  // 23:59:59.500 plus 1500 ms is exactly 00:00:01.000 on 1 March, crossing the 2024 leap day and
  // leaving millisecond 0.
  const auto start = fromUtcCalendar(date(2024, 2, 29, 23, 59, 59, 500));
  ManualClock clock(start);
  const auto steadyStart = clock.monotonic();
  clock.sleep(1500ms);
  EXPECT_EQ(clock.now(), start + 1500ms);
  EXPECT_EQ(clock.monotonic() - steadyStart, 1500ms);
  const CalendarTime utc = clock.utcTime();
  EXPECT_EQ(formatTime("%Y%m%d_%H%M%S", utc), "20240301_000001");
  EXPECT_EQ(utc.millisecond, 0);
}

TEST(ManualClockTest, SetMovesOnlyTheWallClock) {
  ManualClock clock;
  clock.advance(2s);
  const auto steady = clock.monotonic();
  clock.set(fromUtcCalendar(date(2001, 1, 1, 0, 0, 0)));
  EXPECT_EQ(clock.monotonic(), steady);
  EXPECT_EQ(clock.utcTime().year, 2001);
}

TEST(ManualClockTest, LocalTimeIsUtcPlusTheOffset) {
  // A 60-minute offset moves 23:30 on 31 December into the next year.
  ManualClock clock(fromUtcCalendar(date(2023, 12, 31, 23, 30, 0)), std::chrono::minutes(60));
  EXPECT_EQ(formatTime("%Y-%m-%d %H:%M:%S", clock.localTime()), "2024-01-01 00:30:00");
  EXPECT_EQ(formatTime("%Y-%m-%d %H:%M:%S", clock.utcTime()), "2023-12-31 23:30:00");
}

TEST(ManualClockTest, SleepsFromManyThreadsAllCount) {
  ManualClock clock;
  const auto start = clock.monotonic();
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&clock] {
      // 4 threads times 1000 sleeps of 1 ms must add up to 4000 ms; the mutex keeps any advance
      // from being lost.
      for (int j = 0; j < 1000; ++j) clock.sleep(1ms);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(clock.monotonic() - start, 4000ms);
}

TEST(CalendarTest, UtcRoundTripKeepsEveryField) {
  const CalendarTime original = date(2019, 7, 14, 8, 5, 3, 250);
  const CalendarTime back = toUtcCalendar(fromUtcCalendar(original));
  EXPECT_EQ(back.year, 2019);
  EXPECT_EQ(back.month, 7);
  EXPECT_EQ(back.day, 14);
  EXPECT_EQ(back.hour, 8);
  EXPECT_EQ(back.minute, 5);
  EXPECT_EQ(back.second, 3);
  EXPECT_EQ(back.millisecond, 250);
  // The weekday comes from the day count, not from the input, which left it at 4.
  EXPECT_EQ(back.weekday, 0);  // a Sunday
}

TEST(CalendarTest, TimesBeforeTheEpochKeepAMillisecondFieldInRange) {
  const CalendarTime t = toUtcCalendar(std::chrono::system_clock::time_point(-1ms));
  EXPECT_EQ(formatTime("%Y-%m-%d %H:%M:%S", t), "1969-12-31 23:59:59");
  EXPECT_EQ(t.millisecond, 999);
}

TEST(CalendarTest, LocalCalendarFollowsTheMachineTimeZone) {
  CalendarTime local;
  {
    // In POSIX TZ syntax west is positive, so -2 means UTC+2; the zone's scope ends before the
    // checks, restoring TZ.
    TimeZoneForTests zone("XST-2");  // two hours east of UTC, no daylight saving
    local = toLocalCalendar(fromUtcCalendar(date(2022, 5, 1, 23, 0, 0, 7)));
  }
  EXPECT_EQ(formatTime("%Y-%m-%d %H:%M:%S", local), "2022-05-02 01:00:00");
  EXPECT_EQ(local.millisecond, 7);
}

TEST(FormatTimeTest, PrintsTheGivenFields) {
  CalendarTime t = date(2024, 3, 5, 7, 8, 9);
  EXPECT_EQ(formatTime("%Y%m%d_%H%M%S", t), "20240305_070809");
  // 31 + 29 + 5 = 65 in the leap year 2024.
  EXPECT_EQ(formatTime("%j", t), "065");  // day of the year is worked out from the date
  EXPECT_EQ(formatTime("", t), "");
}

TEST(RealClockTest, CalendarsDescribeTheSameMoment) {
  RealClock& clock = RealClock::instance();
  const auto before = clock.now();
  const CalendarTime utc = clock.utcTime();
  const auto after = clock.now();
  const auto back = fromUtcCalendar(utc);
  // utcTime keeps only whole milliseconds, so the earlier reading is floored to milliseconds
  // before comparing.
  EXPECT_LE(std::chrono::floor<std::chrono::milliseconds>(before), back);
  EXPECT_LE(back, after);
}

}  // namespace
}  // namespace kestavo::platform
