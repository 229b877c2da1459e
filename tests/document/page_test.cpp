#include "document/page.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/scratch.h"

namespace velm {
namespace {

using namespace std::chrono;

int IsoWeekByChrono(sys_days day, int& iso_year) {
  const auto iso_weekday = static_cast<int>(weekday(day).iso_encoding());
  const sys_days thursday = day + days(4 - iso_weekday);
  const year y = year_month_day(thursday).year();
  iso_year = static_cast<int>(y);
  return static_cast<int>((thursday - sys_days(y / January / 1)).count() / 7 + 1);
}

// Checks the page of a whole month against chrono: every day's date,
// weekday, day of the year and weeks; the grid's rows hold the days in
// order, each in its weekday's column, a new row at each week start.
void ExpectPageAgreesWithChrono(const MonthPage& page, int y, unsigned m, WeekStart start,
                                int& us_week_of_day_one) {
  const year_month month_of{year(y), month(m)};
  const auto length = static_cast<int>(unsigned((month_of / last).day()));
  ASSERT_EQ(page.month, static_cast<int>(m));
  ASSERT_EQ(page.year, y);
  ASSERT_EQ(page.length, length);
  ASSERT_EQ(page.days.size(), static_cast<std::size_t>(length));
  const sys_days january_first = sys_days(year(y) / January / 1);
  std::size_t row = 0;
  int column_before = -1;
  for (int d = 1; d <= length; ++d) {
    const sys_days date = sys_days(month_of / day(static_cast<unsigned>(d)));
    const PageDay& got = page.days[static_cast<std::size_t>(d - 1)];
    const auto wd = static_cast<int>(weekday(date).c_encoding());
    int iso_year = 0;
    const int iso_week = IsoWeekByChrono(date, iso_year);
    const int day_of_year = static_cast<int>((date - january_first).count()) + 1;
    // US weeks: the weeks from Sunday to Saturday, counted from the one that
    // holds 1 January of the year its Saturday lies in.
    const sys_days sunday = date - days(wd);
    const sys_days new_year = sys_days(year_month_day(sunday + days(6)).year() / January / 1);
    const sys_days first_sunday = new_year - days(weekday(new_year).c_encoding());
    const auto us_week = static_cast<int>((sunday - first_sunday).count() / 7) + 1;
    ASSERT_EQ(got.day, d);
    ASSERT_EQ(got.weekday, wd) << y << "-" << m << "-" << d;
    ASSERT_EQ(got.day_of_year, day_of_year);
    ASSERT_EQ(got.iso_week, iso_week) << y << "-" << m << "-" << d;
    ASSERT_EQ(got.iso_year, iso_year) << y << "-" << m << "-" << d;
    ASSERT_EQ(got.us_week, us_week) << y << "-" << m << "-" << d;
    if (d == 1) us_week_of_day_one = got.us_week;

    const int column = start == WeekStart::kSunday ? wd : (wd + 6) % 7;
    if (d > 1 && column <= column_before) ++row;
    column_before = column;
    ASSERT_LT(row, page.rows.size());
    ASSERT_EQ(page.rows[row].cells[static_cast<std::size_t>(column)], d) << y << "-" << m;
    ASSERT_EQ(page.rows[row].week, start == WeekStart::kMonday ? iso_week : us_week)
        << y << "-" << m << "-" << d;
  }
  ASSERT_EQ(page.rows.size(), row + 1);
  // Every other cell is empty: the cells hold length days in all.
  int filled = 0;
  for (const PageRow& r : page.rows) {
    for (const int cell : r.cells) filled += cell != 0;
  }
  ASSERT_EQ(filled, length);
  ASSERT_TRUE(page.first_week.empty());
}

// Every month of every year the dialogue can name, in both week starts.
TEST(PageTest, EveryMonthOfTheYearRangeAgreesWithChrono) {
  for (const WeekStart start : {WeekStart::kSunday, WeekStart::kMonday}) {
    for (int y = -999; y <= 9999; ++y) {
      for (unsigned m = 1; m <= 12; ++m) {
        const MonthPage page = BuildMonthPage(static_cast<float>(m), static_cast<float>(y), start);
        int us_week = 0;
        ExpectPageAgreesWithChrono(page, y, m, start, us_week);
        if (HasFatalFailure()) {
          ADD_FAILURE() << "at " << y << "-" << m;
          return;
        }
      }
    }
  }
}

// The shapes a page can take: each weekday of the first day, 28 to 31 days,
// the rows a month needs in each week start.
TEST(PageTest, LeadAndRowsOfEachShape) {
  struct Case {
    int y;
    unsigned m;
    int lead_sunday, rows_sunday, lead_monday, rows_monday;
  };
  const Case cases[] = {
      {2015, 2, 0, 4, 6, 5},   // 28 days from a Sunday: four full Sunday rows
      {2021, 2, 1, 5, 0, 4},   // 28 days from a Monday: four full Monday rows
      {2000, 1, 6, 6, 5, 6},   // 31 days from a Saturday
      {2017, 4, 6, 6, 5, 5},   // 30 days from a Saturday
      {2000, 2, 2, 5, 1, 5},   // 29 days from a Tuesday
      {2001, 3, 4, 5, 3, 5},   // 31 days from a Thursday, ends on a Saturday
      {2020, 3, 0, 5, 6, 6},   // 31 days from a Sunday: six Monday rows
      {-1, 12, 3, 5, 2, 5},    // a negative year: 1 December -1 is a Wednesday
      {-999, 1, 4, 5, 3, 5},   // the first month of the range
      {9999, 12, 3, 5, 2, 5},  // the last one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.y << "-" << c.m);
    const auto expected_first = weekday(sys_days(year(c.y) / month(c.m) / 1)).c_encoding();
    ASSERT_EQ(static_cast<unsigned>(c.lead_sunday), expected_first);
    const MonthPage sunday =
        BuildMonthPage(static_cast<float>(c.m), static_cast<float>(c.y), WeekStart::kSunday);
    const MonthPage monday =
        BuildMonthPage(static_cast<float>(c.m), static_cast<float>(c.y), WeekStart::kMonday);
    EXPECT_EQ(sunday.lead, c.lead_sunday);
    EXPECT_EQ(sunday.rows.size(), static_cast<std::size_t>(c.rows_sunday));
    EXPECT_EQ(monday.lead, c.lead_monday);
    EXPECT_EQ(monday.rows.size(), static_cast<std::size_t>(c.rows_monday));
  }
}

// What the text layout has always done with values the dialogue lets
// through: a fractional month names its rounded month and has no days, and
// the journal keeps the first week's lines; month 0 and a year beyond the
// leap-year rule are run-time errors.
TEST(PageTest, ValuesThatAreNotWholeMonths) {
  const MonthPage half = BuildMonthPage(2.5F, 2000, WeekStart::kMonday);
  EXPECT_EQ(half.month, 2);
  EXPECT_EQ(half.length, 0);
  EXPECT_TRUE(half.days.empty());
  EXPECT_TRUE(half.rows.empty());
  EXPECT_EQ(half.first_week.size(), static_cast<std::size_t>(7 - half.lead));
  EXPECT_EQ(testing::ErrorCodeOf([] { BuildMonthPage(0, 2000, WeekStart::kSunday); }), 11);
  EXPECT_EQ(testing::ErrorCodeOf([] { BuildMonthPage(1, 1e30F, WeekStart::kSunday); }), 6);
}

}  // namespace
}  // namespace velm
