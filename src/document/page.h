// What a month page is, apart from how it is written: the named month and
// year, the grid of day cells in weeks from Sunday or Monday, and for every
// day its date, weekday, day of the year and week numbers.
//
// A page is built from the month and year as the dialogue reads them, on the
// number model: the weekday of the first day and of 1 January come from
// FirstWeekday, the month lengths from DaysInMonth. Everything after that is
// integer arithmetic. For whole years -999..9999 the dates, weekdays and week
// numbers are those of the proleptic Gregorian calendar.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velm {

// The first column of the grid.
enum class WeekStart { kSunday, kMonday };

struct PageDay {
  int day = 0;          // 1..31
  int weekday = 0;      // 0 = Sunday .. 6 = Saturday
  int day_of_year = 0;  // 1..366
  int iso_week = 0;     // ISO 8601: weeks from Monday, week 1 holds 4 January (1..53)
  int iso_year = 0;     // the year the ISO week belongs to
  int us_week = 0;      // weeks from Sunday, week 1 holds 1 January (1..54)
};

// One row of the grid: a week of the page's week start.
struct PageRow {
  int week = 0;                // the week number of the row's days (see WeekNumber)
  std::array<int, 7> cells{};  // day numbers by column; 0 for a cell before day 1 or after the last
};

struct MonthPage {
  float month_value = 0;  // the month and year as read: the text layout's numbers
  float year_value = 0;
  int month = 0;        // 1..12: the month the page is named after (rounded, ties to even)
  std::int32_t year = 0;  // the year rounded as the leap-year rule rounds it
  int first_weekday = 1;  // weekday of day 1: 1 = Sunday .. 7 = Saturday
  int length = 0;         // 28..31; 0 for a month that is not a whole number 1..12
  WeekStart week_start = WeekStart::kSunday;
  int lead = 0;  // empty cells before day 1 in the first row
  std::vector<PageDay> days;     // the days of the month, 1 to length
  std::vector<PageRow> rows;     // the grid, one row per week holding a day
  // The days of the text layout's journal: the month's days, or for a month
  // without a length the days of its first week.
  std::vector<PageDay> journal;
};

// Builds the page of the month in the year (both as the dialogue reads
// them: month 1 to 12, possibly fractional; any year of four characters).
// Raises error 11 for month 0 and 6 for a year beyond the leap-year rule.
MonthPage BuildMonthPage(float month, float year, WeekStart week_start);

// The page of a month known only by the weekday of its first day (1 =
// Sunday .. 7), its length (0 for none) and its year, with Sunday weeks: the
// days and the grid for the text layout. Days of the year and week numbers
// count as if the month were January.
MonthPage BuildMonthPageFromParts(float first_weekday, float length, float year);

// The week number a page shows: ISO 8601 for Monday weeks, the US numbering
// for Sunday weeks.
int WeekNumber(const PageDay& day, WeekStart week_start);

// The grid column of a weekday (0 = Sunday) for the week start.
int ColumnOf(int weekday, WeekStart week_start);

}  // namespace velm
