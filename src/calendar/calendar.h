// Calendar arithmetic on singles: the weekday of a month's first day, the
// leap-year flag, the month length, and the month and day name tables.
// The calendar is the proleptic Gregorian one with astronomical year numbers
// (the year before year 1 is year 0).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velm {

// The months' names in English as people spell them, January first: the
// markdown and org pages' names and the command line's month words (velm's
// own spelling, for the text layout, is MonthName's).
inline constexpr std::array<std::string_view, 12> kEnglishMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The values FirstWeekday stores on its way to the weekday, one per step,
// each rounded to a single when stored.
struct FirstWeekdaySteps {
  float january_shift;
  float shifted_year;
  float shifted_month;
  float century_value;
  float quarter_century_term;
  float century_term;
  float year_term;
  float month_term;
  float weekday_sum;
  float result;  // the weekday number, 1 = Sunday to 7 = Saturday
};

// Computes every stored value of FirstWeekday for the first day of a month.
// Raises error 11 when month is 0.
FirstWeekdaySteps TraceFirstWeekday(float month, float year);

// Returns the weekday number (1 = Sunday to 7 = Saturday) of the first day of
// the month in the year. Month and year need not be whole numbers.
// Raises error 11 when month is 0.
float FirstWeekday(float month, float year);

// Returns 1 when the year, rounded to the nearest integer (ties to even), is
// a leap year, else 0. Raises error 6 when the rounded year is outside the
// signed 32-bit range.
float LeapYearFlag(float year);

// Returns the number of days of the month in the year: 31, 30, 29 or 28, and
// 0 when the month is not one of the whole numbers 1 to 12. The year is only
// looked at for month 2, which raises error 6 as LeapYearFlag does.
float DaysInMonth(float month, float year);

// Returns the name of month index (1 to 12). The caller keeps the index in
// range; an index outside it asserts in a debug build and gives the empty
// text otherwise.
std::string_view MonthName(std::int16_t index);

// Returns the two-letter abbreviation of weekday index (1 = Sunday to
// 7 = Saturday). The caller keeps the index in range; an index outside it
// asserts in a debug build and gives the empty text otherwise.
std::string_view DayAbbreviation(std::int16_t index);

}  // namespace velm
