// Local calendar conversions through the C library (localtime_r, mktime). The time zone is the
// process's TZ, re-read on every call, so a changed TZ takes effect at once.
#pragma once

#include <cstdint>

namespace engine::calendar {

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0, minute = 0, second = 0;
  int weekday = 4;  // 0 = Sunday
  int yearDay = 1;  // 1..366
  bool isDst = false;
};

// The local date and time fields of a moment (seconds since the epoch).
LocalDateTime localDateTime(int64_t epochSeconds);

// The moment of a local date and time. Out-of-range fields are normalised as mktime does
// (day 32 is the first of the next month); daylight saving is decided by the zone.
int64_t localEpoch(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// 12:00 local time on the local calendar date of the moment. Noon is never inside a
// daylight-saving jump, so two such moments differ by whole days give or take an hour.
int64_t localNoonOf(int64_t epochSeconds);

// Calendar days from the local date of `first` to the local date of `second` (negative when
// `second` is on an earlier date), correct across daylight-saving changes.
int64_t calendarDaysBetween(int64_t first, int64_t second);

}  // namespace engine::calendar
