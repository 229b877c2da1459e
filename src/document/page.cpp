#include "document/page.h"

#include "calendar/calendar.h"
#include "numbers/numbers.h"

namespace velm {
namespace {

constexpr int kWednesday = 3;
constexpr int kThursday = 4;

int Modulo7(int n) { return ((n % 7) + 7) % 7; }

// The number of ISO weeks of a year from the weekday of its 1 January and
// its leap flag: 53 when the year starts on a Thursday, or on a Wednesday in
// a leap year.
int IsoWeeksIn(int january_first, bool leap) {
  return january_first == kThursday || (leap && january_first == kWednesday) ? 53 : 52;
}

// The facts of the year a page needs for week numbers.
struct YearFacts {
  int january_first;  // weekday of 1 January, 0 = Sunday
  bool leap;
  int previous_january_first;
  bool previous_leap;
};

PageDay MakeDay(int day, int weekday, int first_day_of_year, const YearFacts& year,
                std::int32_t year_number) {
  PageDay d;
  d.day = day;
  d.weekday = weekday;
  d.day_of_year = first_day_of_year + day - 1;
  d.us_week = (d.day_of_year + year.january_first + 6) / 7;
  // ISO: the week of the Thursday of the day's Monday-to-Sunday week.
  const int iso_weekday = weekday == 0 ? 7 : weekday;
  const int week = (d.day_of_year - iso_weekday + 10) / 7;
  d.iso_year = year_number;
  if (week < 1) {
    d.iso_year = year_number - 1;
    d.iso_week = IsoWeeksIn(year.previous_january_first, year.previous_leap);
  } else if (week > IsoWeeksIn(year.january_first, year.leap)) {
    d.iso_year = year_number + 1;
    d.iso_week = 1;
  } else {
    d.iso_week = week;
  }
  return d;
}

}  // namespace

int ColumnOf(int weekday, WeekStart week_start) {
  return week_start == WeekStart::kSunday ? weekday : Modulo7(weekday - 1);
}

int WeekNumber(const PageDay& day, WeekStart week_start) {
  return week_start == WeekStart::kMonday ? day.iso_week : day.us_week;
}

namespace {

// Fills the days, journal and grid of a page whose first weekday, length,
// week start and year are set.
void FillPage(MonthPage& page, int first_day_of_year, const YearFacts& facts) {
  const int first = page.first_weekday - 1;
  page.lead = ColumnOf(first, page.week_start);
  page.days.reserve(static_cast<std::size_t>(page.length));
  for (int d = 1; d <= page.length; ++d) {
    page.days.push_back(MakeDay(d, Modulo7(first + d - 1), first_day_of_year, facts, page.year));
  }
  if (page.length > 0) {
    page.journal = page.days;
  } else {
    for (int d = 1; d <= 7 - page.lead; ++d) {
      page.journal.push_back(
          MakeDay(d, Modulo7(first + d - 1), first_day_of_year, facts, page.year));
    }
  }
  for (const PageDay& d : page.days) {
    const int column = ColumnOf(d.weekday, page.week_start);
    if (page.rows.empty() || column == 0) {
      page.rows.push_back({WeekNumber(d, page.week_start), {}});
    }
    page.rows.back().cells[static_cast<std::size_t>(column)] = d.day;
  }
}

YearFacts FactsOf(float year, int january_first) {
  YearFacts facts{};
  facts.january_first = january_first;
  facts.leap = LeapYearFlag(year) == 1;
  facts.previous_leap = LeapYearFlag(ToSingle(static_cast<long double>(year) - 1.0L)) == 1;
  facts.previous_january_first = Modulo7(facts.january_first - (facts.previous_leap ? 366 : 365));
  return facts;
}

}  // namespace

MonthPage BuildMonthPage(float month, float year, WeekStart week_start) {
  MonthPage page;
  page.month_value = month;
  page.year_value = year;
  page.week_start = week_start;
  page.month = RoundToInteger(month);
  page.year = RoundToLong(year);
  page.first_weekday = static_cast<int>(FirstWeekday(month, year));
  page.length = static_cast<int>(DaysInMonth(month, year));

  // The day of the year of day 1 counts the whole months before the named
  // one; 1 January's weekday follows from it and the first day's weekday.
  int first_day_of_year = 1;
  for (int m = 1; m < page.month; ++m) {
    first_day_of_year += static_cast<int>(DaysInMonth(static_cast<float>(m), year));
  }
  FillPage(page, first_day_of_year,
           FactsOf(year, Modulo7(page.first_weekday - 1 - (first_day_of_year - 1))));
  return page;
}

MonthPage BuildMonthPageFromParts(float first_weekday, float length, float year) {
  MonthPage page;
  page.month_value = 1;
  page.year_value = year;
  page.month = 1;
  page.year = RoundToLong(year);
  page.first_weekday = static_cast<int>(first_weekday);
  page.length = static_cast<int>(length);
  FillPage(page, 1, FactsOf(year, page.first_weekday - 1));
  return page;
}

}  // namespace velm
