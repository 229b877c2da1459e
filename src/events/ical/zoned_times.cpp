/*
 * Converts between libical's times, counts of seconds and the times shown. Wall reads a clock face
 * as seconds since 1970, whatever its zone, and FromWall turns such a count back. UtcOf takes a
 * zone's offset off and InZone adds another's, so a change of zone passes through UTC.
 */
#include "events/ical/zoned_times.h"

#include <time.h>

#include <algorithm>
#include <limits>

#include "calendar/civil_days.h"

namespace velm::ical {

// Rounds down for a positive b, where plain division rounds toward zero: -1 over kDay gives day
// -1, so FromWall's seconds of the day are never negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0); }

std::int64_t Wall(const icaltimetype& t) {
  std::int64_t w = DaysFromCivil(t.year, t.month, t.day) * kDay;
  if (!t.is_date) w += t.hour * 3600 + t.minute * 60 + t.second;
  return w;
}

std::int64_t Wall(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kDay + t.hour * 3600 + t.minute * 60 + t.second;
}

icaltimetype FromWall(std::int64_t w, bool is_date, const icaltimezone* zone) {
  icaltimetype t = icaltime_null_time();
  const std::int64_t days = FloorDiv(w, kDay);
  const CivilDate date = CivilFromDays(days);
  t.year = static_cast<int>(date.year);
  t.month = date.month;
  t.day = date.day;
  const auto seconds = static_cast<int>(w - days * kDay);
  if (is_date) {
    t.is_date = 1;
  } else {
    t.hour = seconds / 3600;
    t.minute = seconds / 60 % 60;
    t.second = seconds % 60;
    t.zone = zone;
  }
  return t;
}

bool IsZoned(const icaltimetype& t) { return !t.is_date && t.zone != nullptr; }

int OffsetAt(const icaltimezone* zone, std::int64_t utc) {
  icaltimetype t = FromWall(utc, false, icaltimezone_get_utc_timezone());
  int is_daylight = 0;
  return icaltimezone_get_utc_offset_of_utc_time(const_cast<icaltimezone*>(zone), &t, &is_daylight);
}

std::int64_t UtcOf(const icaltimetype& t) {
  const std::int64_t wall = Wall(t);
  if (t.zone == icaltimezone_get_utc_timezone()) return wall;
  // The offsets a day either side of the time hold on either side of any
  // change near it.
  const int before = OffsetAt(t.zone, wall - kDay);
  const int after = OffsetAt(t.zone, wall + kDay);
  if (before == after) return wall - before;  // no change near it
  std::int64_t first = std::numeric_limits<std::int64_t>::max();
  // An offset counts only if it holds at the UTC it yields. When clocks go back from +2 h to +1 h,
  // 02:30 fits both, and the earlier, 00:30 UTC, wins.
  for (const int offset : {before, after}) {
    const std::int64_t utc = wall - offset;
    if (utc + OffsetAt(t.zone, utc) == wall) first = std::min(first, utc);
  }
  // A time skipped when clocks go forward fits neither: from +1 h to +2 h, 02:30 becomes 01:30
  // UTC, which reads 03:30.
  return first != std::numeric_limits<std::int64_t>::max() ? first : wall - before;
}

icaltimetype InZone(const icaltimetype& t, const icaltimezone* zone) {
  const std::int64_t utc = UtcOf(t);
  return FromWall(utc + OffsetAt(zone, utc), false, zone);
}

std::int64_t InstanceKey(const icaltimetype& t) { return IsZoned(t) ? UtcOf(t) : Wall(t); }

CivilTime ShownTime(const icaltimetype& t) {
  CivilTime c;
  if (IsZoned(t)) {
    const auto utc = static_cast<time_t>(UtcOf(t));
    struct tm local {};
    // localtime_r need not read TZ itself, so GiveOccurrences calls tzset first.
    localtime_r(&utc, &local);
    c.year = local.tm_year + 1900;
    c.month = local.tm_mon + 1;
    c.day = local.tm_mday;
    c.hour = local.tm_hour;
    c.minute = local.tm_min;
    c.second = local.tm_sec;
    return c;
  }
  c.year = t.year;
  c.month = t.month;
  c.day = t.day;
  if (!t.is_date) {
    c.hour = t.hour;
    c.minute = t.minute;
    c.second = t.second;
  }
  return c;
}

}  // namespace velm::ical
