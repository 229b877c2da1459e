// A month page as data, apart from the bytes it is written in: the named
// month and year, the names it is written with, the grid of day cells in
// weeks from Sunday or Monday, and for every day its date, weekday, day of
// the year and week numbers, the text of its line or heading, the body lines
// under it and its events. Writers (text_page.h, markdown_page.h,
// org_page.h) turn a page into bytes; page_writer.h fills the texts from the
// options.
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
#include <span>
#include <string>
#include <vector>

#include "events/events.h"
#include "language/names.h"
#include "language/page_words.h"

namespace velm {

class DayFormat;

// The first column of the grid.
enum class WeekStart { kSunday, kMonday };

// One event of a day, as a page shows it (--events).
struct DayEvent {
  std::string summary;   // the calendar's text, unchecked: each writer guards it
  std::string location;  // empty when the event has none
  CivilTime start;       // in the shown zone
  CivilTime end;         // exclusive; the start for an event without length
  bool all_day = false;
  bool from_before = false;  // it began on an earlier day
  bool into_after = false;   // it goes on into a later day
};

struct PageDay {
  int day = 0;                // 1..31
  int weekday = 0;            // 0 = Sunday .. 6 = Saturday
  int day_of_year = 0;        // 1..366
  int iso_week = 0;           // ISO 8601 week, 1..53 (calendar/weeks.h)
  std::int64_t iso_year = 0;  // the year the ISO week belongs to
  int us_week = 0;            // US week, 1..53
  // The day's line (text layout) or heading (markdown, org) as its format
  // gives it, before a writer escapes it.
  std::string heading;
  std::span<const std::string> body;  // the lines under the day, as the user wrote them
  std::vector<DayEvent> events;       // the day's events, in the order they are shown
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
  // A month without a length: the days of its first week, which the text
  // layout's journal still has lines for. Empty for the others.
  std::vector<PageDay> first_week;
  // The names the page is written with (the title, the header, %A...), and
  // whether it shows week numbers (a "Wk" column, a "Week N" line under
  // each week's first day).
  const CalendarNames* names = nullptr;
  bool week_numbers = false;
  // The month's title in the locale's words and order ("Januar 2026", with
  // --locale); empty: each format writes the month's name and the year.
  std::string title;
  // velm's words on the page, in English or the locale's language.
  PageWords words;
  // When set, the days' headings are left empty: each is this format's text
  // of its day (DayHeading in markup.h), made as the page is written, so
  // that a long run keeps no text a day.
  const DayFormat* heading_format = nullptr;
};

// Returns the page's title as markdown, org and the planner write it: the
// locale's, or the month's name, a blank and the year ("January 2000").
inline std::string MonthTitle(const MonthPage& page) {
  if (!page.title.empty()) return page.title;
  return page.names->month[static_cast<std::size_t>(page.month - 1)] + " " +
         std::to_string(page.year);
}

// Returns the days of the text layout's journal: the month's days, or the
// first week's of a month without a length.
inline const std::vector<PageDay>& JournalDays(const MonthPage& page) {
  return page.length > 0 ? page.days : page.first_week;
}
inline std::vector<PageDay>& JournalDays(MonthPage& page) {
  return page.length > 0 ? page.days : page.first_week;
}

// Builds the dates of the page of the month in the year, both as the
// dialogue reads them (month 1..12, possibly fractional; a year of four
// characters), without names or texts. Raises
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
