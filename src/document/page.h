// What a month page is, apart from how it is written: the named month and
// year, the grid of day cells in weeks from Sunday or Monday, and for every
// day its date, weekday, day of the year and week numbers.
//
// A page is built from the month and year as the dialogue reads them, on the
// number model: the weekday of the first day comes from FirstWeekday, the
// month lengths from DaysInMonth, the leap years from LeapYearFlag.
// Everything after that is integer arithmetic. For whole years -999..9999
// and months 1..12 the dates, weekdays and week numbers are those of the
// proleptic Gregorian calendar; other values give the page the text layout
// has always written for them (a month that is not a whole number has no
// days).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velm {

// The first column of the grid.
enum class WeekStart { kSunday, kMonday };

struct PageDay {
  int day = 0;                // 1..31
  int weekday = 0;            // 0 = Sunday .. 6 = Saturday
  int day_of_year = 0;        // 1..366
  int iso_week = 0;           // ISO 8601 week, 1..53 (calendar/weeks.h)
  std::int64_t iso_year = 0;  // the year the ISO week belongs to
  int us_week = 0;            // US week, 1..53
};

// One row of the grid: a week from the page's week start.
struct PageRow {
  int week = 0;                // the week number of the row's days (WeekNumber)
  std::array<int, 7> cells{};  // day numbers by column; 0 for a cell outside the month
};

struct MonthPage {
  float month_value = 0;  // the month and year as read, for the text layout's numbers
  float year_value = 0;
  int month = 1;          // 1..12: the month the page is named after (rounded, ties to even)
  std::int32_t year = 0;  // the year rounded as the leap-year rule rounds it
  int first_weekday = 1;  // weekday of day 1: 1 = Sunday .. 7 = Saturday
  int length = 0;         // 28..31; 0 for a month that is not a whole number 1..12
  WeekStart week_start = WeekStart::kSunday;
  int lead = 0;               // empty cells before day 1 in the first row
  std::vector<PageDay> days;  // the days of the month, 1 to length
  std::vector<PageRow> rows;  // the grid, one row per week that holds a day
  // The days of the text layout's journal: the month's days, or for a month
  // without a length the days of its first week.
  std::vector<PageDay> journal;
};

// Builds the page of the month in the year, both as the dialogue reads them
// (month 1..12, possibly fractional; a year of four characters). Raises
// error 11 for month 0 and error 6 for a year outside the leap-year rule's
// range.
MonthPage BuildMonthPage(float month, float year, WeekStart week_start);

// Returns the week number a page shows for the day: ISO 8601 for Monday
// weeks, the US numbering for Sunday weeks.
int WeekNumber(const PageDay& day, WeekStart week_start);

// Returns the grid column (0..6) of a weekday (0 = Sunday) for the week start.
int ColumnOf(int weekday, WeekStart week_start);

// Returns the weekday (0 = Sunday) of a grid column (0..6).
int WeekdayOfColumn(int column, WeekStart week_start);

}  // namespace velm
