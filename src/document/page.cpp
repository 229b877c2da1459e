#include "document/page.h"

#include "calendar/calendar.h"
#include "calendar/weeks.h"
#include "numbers/numbers.h"

namespace velm {
namespace {

// Fills in the day's date, made in place: a long run makes a day for every
// day of every month.
void MakeDay(PageDay& d, int day, int weekday, int first_day_of_year, const YearStart& year) {
  d.day = day;
  d.weekday = weekday;
  d.day_of_year = first_day_of_year + day - 1;
  d.us_week = UsWeekOf(d.day_of_year, weekday, year);
  const IsoWeek iso = IsoWeekOf(d.day_of_year, weekday, year);
  d.iso_week = iso.week;
  d.iso_year = iso.year;
}

}  // namespace

int ColumnOf(int weekday, WeekStart week_start) {
  return week_start == WeekStart::kSunday ? weekday : WeekdayModulo(weekday - 1);
}

int WeekdayOfColumn(int column, WeekStart week_start) {
  return week_start == WeekStart::kSunday ? column : WeekdayModulo(column + 1);
}

int WeekNumber(const PageDay& day, WeekStart week_start) {
  return week_start == WeekStart::kMonday ? day.iso_week : day.us_week;
}

MonthPage BuildMonthPage(float month, float year, WeekStart week_start) {
  MonthPage page;
  page.month_value = month;
  page.year_value = year;
  page.week_start = week_start;
  page.month = RoundToInteger(Widen(month));
  page.first_weekday = static_cast<int>(FirstWeekday(month, year));
  page.length = static_cast<int>(DaysInMonth(month, year));
  page.year = RoundToLong(Widen(year));

  // 1. The day of the year of day 1: the whole months before the named one.
  //    February's length is the leap flag's, read once for the page.
  const bool leap = LeapYearFlag(year) == 1;
  int first_day_of_year = 1;
  for (int m = 1; m < page.month; ++m) {
    first_day_of_year +=
        m == 2 ? (leap ? 29 : 28) : static_cast<int>(DaysInMonth(static_cast<float>(m), year));
  }
  // 2. The weekday of 1 January, counted back from day 1; the leap flags of
  //    the year and of the one before.
  const int first = page.first_weekday - 1;  // [0, 6]
  YearStart facts;
  facts.year = page.year;
  facts.january_first = WeekdayModulo(first - (first_day_of_year - 1));
  facts.leap = leap;
  facts.previous_leap = LeapYearFlag(ToSingle(Widen(year) - 1.0L)) == 1;

  // 3. The days, then the grid: a new row at each week start.
  page.lead = ColumnOf(first, week_start);
  page.days.reserve(static_cast<std::size_t>(page.length));
  for (int d = 1; d <= page.length; ++d) {
    MakeDay(page.days.emplace_back(), d, WeekdayModulo(first + d - 1), first_day_of_year, facts);
  }
  for (const PageDay& d : page.days) {
    const int column = ColumnOf(d.weekday, week_start);
    if (page.rows.empty() || column == 0) page.rows.push_back({WeekNumber(d, week_start), {}});
    page.rows.back().cells[static_cast<std::size_t>(column)] = d.day;
  }

  // 4. The journal: a month without a length still has its first week's lines.
  if (page.length == 0) {
    for (int d = 1; d <= 7 - page.lead; ++d) {
      MakeDay(page.first_week.emplace_back(), d, WeekdayModulo(first + d - 1), first_day_of_year,
              facts);
    }
  }
  return page;
}

}  // namespace velm
