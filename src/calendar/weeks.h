// Week numbers of a day, from what a calendar page knows of it: its day of
// the year, its weekday and the weekday of its year's 1 January. Weekdays
// here count 0 = Sunday .. 6 = Saturday.
//
//   ISO 8601 (weeks from Monday): week 1 is the week that holds the year's
//   first Thursday (the one that holds 4 January); the days before it belong
//   to the last week of the year before, and the days after the last
//   Thursday's week to week 1 of the year after. A year has 52 or 53 weeks.
//   US (weeks from Sunday): week 1 is the week that holds 1 January, a new
//   week starts on each Sunday. The last days of December that share their
//   week with the next 1 January are in week 1 of the next year; a year has
//   52 or 53 weeks.
#pragma once

#include <cstdint>

namespace velm {

inline constexpr int kWeekdays = 7;

// Returns n modulo 7 in 0..6, for any sign of n.
constexpr int WeekdayModulo(int n) { return ((n % kWeekdays) + kWeekdays) % kWeekdays; }

// Returns 53 for a year whose 1 January (0 = Sunday) is a Thursday, or a
// Wednesday in a leap year, and 52 for every other year.
constexpr int IsoWeeksInYear(int january_first, bool leap) {
  constexpr int kWednesday = 3;
  constexpr int kThursday = 4;
  return january_first == kThursday || (leap && january_first == kWednesday) ? 53 : 52;
}

struct IsoWeek {
  std::int64_t year = 0;  // the year the week belongs to: the day's, or the one before or after
  int week = 0;           // 1..53
};

// The facts of a day's year that its week numbers depend on.
struct YearStart {
  std::int64_t year = 0;
  int january_first = 0;       // weekday of 1 January, 0..6
  bool leap = false;           // the year has 366 days
  bool previous_leap = false;  // the year before has 366 days
};

// Returns the ISO 8601 week of the day of the year (1..366) that falls on
// the weekday (0..6) in the year.
IsoWeek IsoWeekOf(int day_of_year, int weekday, const YearStart& year);

// Returns the US week (1..53) of the day of the year (1..366) that falls on
// the weekday (0..6) in the year.
constexpr int UsWeekOf(int day_of_year, int weekday, const YearStart& year) {
  // The Saturday that ends the day's week lies in the next year: the week
  // holds the next 1 January.
  const int length = year.leap ? 366 : 365;
  if (day_of_year + (kWeekdays - 1 - weekday) > length) return 1;
  // Days from the Sunday that starts week 1, divided into weeks.
  return (day_of_year - 1 + year.january_first) / kWeekdays + 1;  // [1, 53]
}

}  // namespace velm
