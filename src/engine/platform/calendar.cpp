#include "engine/platform/calendar.h"

#include <cmath>
#include <ctime>

namespace engine::calendar {

LocalDateTime localDateTime(int64_t epochSeconds) {
  tzset();  // localtime_r need not look at TZ again by itself
  std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm tm{};
  LocalDateTime out;
  if (!localtime_r(&t, &tm)) return out;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.weekday = tm.tm_wday;
  out.yearDay = tm.tm_yday + 1;
  out.isDst = tm.tm_isdst > 0;
  return out;
}

int64_t localEpoch(int year, int month, int day, int hour, int minute, int second) {
  tzset();
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // let the zone decide
  return static_cast<int64_t>(std::mktime(&tm));
}

int64_t localNoonOf(int64_t epochSeconds) {
  LocalDateTime d = localDateTime(epochSeconds);
  return localEpoch(d.year, d.month, d.day, 12, 0, 0);
}

int64_t calendarDaysBetween(int64_t first, int64_t second) {
  // Between two local noons lie whole days, an hour short or long when daylight saving changes
  // in between; rounding to the nearest day absorbs that hour.
  double diff = static_cast<double>(localNoonOf(second) - localNoonOf(first));
  return static_cast<int64_t>(std::llround(diff / 86400.0));
}

}  // namespace engine::calendar
