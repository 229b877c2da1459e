#include "calendar/weeks.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velm {
namespace {

using namespace std::chrono;

// The ISO week as chrono gives it: the week of the Thursday of the day's
// Monday-to-Sunday week, counted from that Thursday's 1 January.
IsoWeek ChronoIsoWeek(sys_days day) {
  const auto iso_weekday = static_cast<int>(weekday(day).iso_encoding());  // 1..7
  const sys_days thursday = day + days(4 - iso_weekday);
  const year thursday_year = year_month_day(thursday).year();
  const auto week = (thursday - sys_days(thursday_year / January / 1)).count() / 7 + 1;
  return {static_cast<int>(thursday_year), static_cast<int>(week)};
}

YearStart StartOf(int y) {
  YearStart start;
  start.year = y;
  start.january_first = static_cast<int>(weekday(sys_days(year(y) / January / 1)).c_encoding());
  start.leap = year(y).is_leap();
  start.previous_leap = year(y - 1).is_leap();
  return start;
}

// Every day of the years -999..9999: the ISO week against chrono, the US
// week against a count over the days in a row, which goes up on every
// Sunday and starts again at 1 on the Sunday whose week holds a 1 January.
TEST(WeeksTest, EveryDayOfTheYearRangeAgreesWithChronoAndACountOfSundays) {
  const sys_days first = sys_days(year(-999) / January / 1);
  const sys_days last = sys_days(year(9999) / December / 31);
  // The count starts on the Sunday on or before the first day, whose week
  // holds 1 January -999.
  int us_week = 0;
  int mismatches = 0;
  for (sys_days t = first - days(weekday(first).c_encoding()); t <= last && mismatches < 10;
       t += days(1)) {
    const auto wd = static_cast<int>(weekday(t).c_encoding());
    if (wd == 0) {
      const year_month_day saturday(t + days(6));
      const bool holds_new_year = saturday.month() == January && saturday.day() <= day(7);
      us_week = holds_new_year ? 1 : us_week + 1;
    }
    if (t < first) continue;
    const year_month_day date(t);
    const int y = static_cast<int>(date.year());
    const YearStart start = StartOf(y);
    const int day_of_year = static_cast<int>((t - sys_days(date.year() / January / 1)).count()) + 1;
    const IsoWeek expected = ChronoIsoWeek(t);
    const IsoWeek got = IsoWeekOf(day_of_year, wd, start);
    const int got_us = UsWeekOf(day_of_year, wd, start);
    if (got.year != expected.year || got.week != expected.week || got_us != us_week) {
      ++mismatches;
      ADD_FAILURE() << "year " << y << " day " << day_of_year << ": ISO " << got.year << "-W"
                    << got.week << " (chrono " << expected.year << "-W" << expected.week << "), US "
                    << got_us << " (count " << us_week << ")";
    }
  }
}

// Days whose weeks are known from almanacs: week 53, weeks that cross the
// year end. A US week that holds 1 January is week 1, also for the days of
// December in it.
TEST(WeeksTest, WeeksAtTheYearEnds) {
  struct Case {
    int y, m, d;
    std::int64_t iso_year;
    int iso_week, us_week;
  };
  const Case cases[] = {
      {2004, 12, 31, 2004, 53, 1}, {2005, 1, 1, 2004, 53, 1},    {2005, 1, 2, 2004, 53, 2},
      {2005, 1, 3, 2005, 1, 2},    {2008, 12, 29, 2009, 1, 1},   {2020, 12, 31, 2020, 53, 1},
      {2021, 1, 3, 2020, 53, 2},   {2000, 12, 31, 2000, 52, 1},  {2000, 12, 30, 2000, 52, 53},
      {2000, 1, 1, 1999, 52, 1},   {2000, 1, 2, 1999, 52, 2},    {2026, 1, 1, 2026, 1, 1},
      {0, 1, 1, -1, 52, 1},        {-1, 12, 31, -1, 52, 1},      {2021, 12, 25, 2021, 51, 52},
      {2021, 12, 26, 2021, 51, 1}, {2022, 12, 31, 2022, 52, 53}, {2023, 1, 1, 2022, 52, 1},
      {2023, 12, 31, 2023, 52, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.y << "-" << c.m << "-" << c.d);
    const year_month_day date{year(c.y), month(static_cast<unsigned>(c.m)),
                              day(static_cast<unsigned>(c.d))};
    const sys_days day_value(date);
    const int day_of_year =
        static_cast<int>((day_value - sys_days(year(c.y) / January / 1)).count()) + 1;
    const auto wd = static_cast<int>(weekday(day_value).c_encoding());
    const IsoWeek iso = IsoWeekOf(day_of_year, wd, StartOf(c.y));
    EXPECT_EQ(iso.year, c.iso_year);
    EXPECT_EQ(iso.week, c.iso_week);
    EXPECT_EQ(UsWeekOf(day_of_year, wd, StartOf(c.y)), c.us_week);
  }
}

TEST(WeeksTest, YearsOfFiftyThreeIsoWeeks) {
  // 2015 starts on a Thursday, 2020 (leap) on a Wednesday, 2021 on a Friday,
  // 2008 (leap) on a Tuesday.
  for (const auto& [y, weeks] : {std::pair{2015, 53},
                                 {2020, 53},
                                 {2021, 52},
                                 {2008, 52},
                                 {2009, 53},
                                 {1992, 53},
                                 {1993, 52}}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(IsoWeeksInYear(StartOf(y).january_first, StartOf(y).leap), weeks);
  }
}

}  // namespace
}  // namespace velm
