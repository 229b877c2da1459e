// Civil dates as day numbers: the days since 1970-01-01 of the proleptic
// Gregorian calendar, and back, for every room that counts days (the
// calendar, the events, the calendar module).
//
// The method counts in eras of 400 years (146,097 days, the cycle of the
// Gregorian leap rule), each year starting on 1 March so that the leap day
// is the era year's last: a date's day of its era is 365 a year, plus a day
// every fourth year but every hundredth, plus the day of its March-based
// year, which (153 * month + 2) / 5 gives for the months from March on.
// Exact for every year an int64 day number can hold.
#pragma once

#include <cstdint>

namespace velm {

struct CivilDate {
  std::int64_t year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

// Returns whether the year has 29 February (every fourth year but every
// hundredth, yet every four hundredth).
constexpr bool IsLeapYear(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Returns the days of month 1..12 of the year.
constexpr int DaysInCivilMonth(std::int64_t year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Returns the day number of a date (month 1..12, day 1..31).
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  const std::int64_t y = year - (month <= 2);                                     // March-based
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;                          // floor
  const auto yoe = static_cast<int>(y - era * 400);                               // [0, 399]
  const int doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;  // [0, 365]
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                          // [0, 146096]
  return era * 146097 + doe - 719468;  // 719,468: the day of 1970-01-01 from 0000-03-01
}

// Returns the date of a day number.
constexpr CivilDate CivilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;                                   // from 0000-03-01
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;            // floor
  const auto doe = static_cast<int>(z - era * 146097);                    // [0, 146096]
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
  const int mp = (5 * doy + 2) / 153;                                     // [0, 11], March 0
  const int day = doy - (153 * mp + 2) / 5 + 1;                           // [1, 31]
  const int month = mp < 10 ? mp + 3 : mp - 9;                            // [1, 12]
  return {.year = yoe + era * 400 + (month <= 2), .month = month, .day = day};
}

}  // namespace velm
