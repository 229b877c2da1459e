#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "errors/errors.h"
#include "numbers/numbers.h"

namespace velm {
namespace {

namespace chr = std::chrono;

template <class F>
std::optional<RunTimeError> ErrorOf(F f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e;
  }
  return std::nullopt;
}

// The single just above x.
float Above(float x) { return std::nextafter(x, x + 1); }

// Every month of every year the four-character year prompt can give, against
// the standard library's proleptic Gregorian calendar.
TEST(CalendarArithmetic, AgreesWithCivilCalendarForEveryWholeYear) {
  for (int y = -999; y <= 9999; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      const chr::year_month_day first{chr::year{y}, chr::month{m}, chr::day{1}};
      const unsigned weekday = chr::weekday{chr::sys_days{first}}.c_encoding() + 1;  // Sunday = 1
      const unsigned length = static_cast<unsigned>(
          chr::year_month_day_last{first.year(), chr::month_day_last{first.month()}}.day());
      const float month = static_cast<float>(m);
      const float year = static_cast<float>(y);
      EXPECT_EQ(FirstWeekday(month, year), static_cast<float>(weekday)) << m << "/" << y;
      EXPECT_EQ(DaysInMonth(month, year), static_cast<float>(length)) << m << "/" << y;
    }
    if (HasFailure()) return;  // one year's report is enough
  }
}

TEST(FirstWeekday, EveryStoredStepOfSevenMonths) {
  struct Row {
    float month, year;
    FirstWeekdaySteps want;
  };
  // january shift, shifted year, shifted month, century value, terms: quarter-century,
  // century, year, month; weekday sum, result.
  const Row rows[] = {
      {1, 2000, {1, 1999, 13, 19.99f, 4, 19, 2498, 36, 2519, 7}},
      {3, 2001, {0, 2001, 3, 20.01f, 5, 20, 2501, 10, 2496, 5}},
      {2, 2015, {1, 2014, 14, 20.14f, 5, 20, 2517, 39, 2541, 1}},
      {3, 1900, {0, 1900, 3, 19, 4, 19, 2375, 10, 2370, 5}},
      {2, 2024, {1, 2023, 14, 20.23f, 5, 20, 2528, 39, 2552, 5}},
      {1, -999, {1, -1000, 13, -10, -3, -10, -1250, 36, -1207, 5}},
      {2.5f, 2000, {1, 1999, 14.5f, 19.99f, 4, 19, 2498, 40, 2523, 4}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.month << "/" << r.year);
    const FirstWeekdaySteps got = TraceFirstWeekday(r.month, r.year);
    // Bit patterns, so a century value one unit off cannot pass.
    using Bits = std::array<std::uint32_t, 10>;
    EXPECT_EQ(std::bit_cast<Bits>(got), std::bit_cast<Bits>(r.want));
    EXPECT_EQ(FirstWeekday(r.month, r.year), r.want.result);
  }
  EXPECT_EQ(static_cast<long double>(19.99f), 19.9899997711181640625L);
}

TEST(FirstWeekday, FractionalArgumentsEnterUnrounded) {
  const float year_5_6 = ToSingle(5.6L);  // 5.599999904632568...
  // Its month term (13 x 13.2307692 + 13) / 5 is 37 - 1.9E-07, which a single would round to 37.
  const float month_near_37 = std::bit_cast<float>(0x3F9D89D8u);  // 1.23076916
  struct Row {
    float month, year, january_shift, year_term, month_term, result;
  };
  const Row rows[] = {
      {2, 2000, 1, 2498, 39, 3},              // February 2000 is a Tuesday ...
      {2.5f, 2000, 1, 2498, 40, 4},           // ... and month 2.5 a day later
      {Above(2.5f), 2000, 0, 2500, 9, 3},     // the shift drops to 0 just above 2.5
      {month_near_37, 2000, 1, 2498, 36, 7},  // as January 2000
      {3, year_5_6, 0, 6, 10, 3},             // floor(5 x 5.5999999 / 4) is 6 ...
      {3, 5, 0, 6, 10, 3},                    // ... like year 5 ...
      {3, 6, 0, 7, 10, 4},                    // ... not like year 6
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.month << "/" << r.year);
    const FirstWeekdaySteps got = TraceFirstWeekday(r.month, r.year);
    EXPECT_EQ(got.january_shift, r.january_shift);
    EXPECT_EQ(got.year_term, r.year_term);
    EXPECT_EQ(got.month_term, r.month_term);
    EXPECT_EQ(got.result, r.result);
  }
  // Rounding the product 5 x year to a single first would have reached 7.
  ASSERT_EQ(std::floor(ToSingle(5 * static_cast<long double>(year_5_6)) / 4.0f), 7.0f);
}

TEST(FirstWeekday, MonthZeroIsDivisionByZero) {
  for (float month : {0.0f, -0.0f}) {
    const auto error = ErrorOf([&] { FirstWeekday(month, 2000); });
    ASSERT_TRUE(error.has_value()) << month;
    EXPECT_EQ(error->code(), code::kDivisionByZero);
    EXPECT_EQ(error->site() >> 8, 0x02) << "a calendar site";
  }
}

TEST(LeapYearFlag, DivisibleByFourButNotHundredOrByFourHundredAfterRounding) {
  struct Row {
    float year, flag;
  };
  const Row rows[] = {
      {2000, 1}, {2024, 1}, {0, 1},    {-4, 1},   {-400, 1}, {1900, 0},  {2100, 0},
      {2023, 0}, {-100, 0}, {3.5f, 1}, {0.5f, 1}, {2.5f, 0}, {99.5f, 0}, {-0.5f, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.year);
    EXPECT_EQ(LeapYearFlag(r.year), r.flag);
  }
}

TEST(LeapYearFlag, YearBeyondLongRangeIsOverflow) {
  for (float year : {2147483648.0f, -2147483904.0f, 3e9f}) {
    const auto error = ErrorOf([&] { LeapYearFlag(year); });
    ASSERT_TRUE(error.has_value()) << year;
    EXPECT_EQ(error->code(), code::kOverflow);
  }
  EXPECT_EQ(LeapYearFlag(-2147483648.0f), 1);  // the lowest long is divisible by 400
}

TEST(DaysInMonth, FebruaryAndMonthsThatAreNotWhole) {
  struct Row {
    float month, year, days;
  };
  const Row rows[] = {
      {2, 2000, 29},
      {2, 1900, 28},
      {2, 2024, 29},
      {2, 2100, 28},
      {2, 99.5f, 28},                     // rounded to 100
      {2, 3.5f, 29},                      // rounded to 4
      {ToSingle(2.00000001L), 2000, 29},  // stored as exactly 2
      {Above(2), 2000, 0},
      {std::nextafter(2.0f, 1.0f), 2000, 0},
      {1.5f, 2000, 0},
      {2.5f, 2000, 0},
      {11.5f, 2000, 0},
      {0, 2000, 0},
      {13, 2000, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.month << "/" << r.year);
    EXPECT_EQ(DaysInMonth(r.month, r.year), r.days);
  }
}

TEST(DaysInMonth, LooksAtTheYearOnlyForFebruary) {
  const float huge_year = 3e9f;  // LeapYearFlag of it overflows
  EXPECT_EQ(DaysInMonth(1, huge_year), 31);
  EXPECT_EQ(DaysInMonth(4, huge_year), 30);
  EXPECT_EQ(DaysInMonth(1.5f, huge_year), 0);
  const auto error = ErrorOf([&] { DaysInMonth(2, huge_year); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code(), code::kOverflow);
}

TEST(NameTables, HoldTheMonthNamesAndDayAbbreviations) {
  const char* const months[] = {"January",   "Febuary", "March",    "April",
                                "May",       "June",    "July",     "August",
                                "September", "October", "November", "December"};
  for (std::int16_t i = 1; i <= 12; ++i) {
    EXPECT_EQ(MonthName(i), months[i - 1]) << i;
  }
  const char* const days[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  for (std::int16_t i = 1; i <= 7; ++i) {
    EXPECT_EQ(DayAbbreviation(i), days[i - 1]) << i;
  }
  EXPECT_EQ(MonthName(9).size(), 9u);  // the longest, with no trailing blank
  // The day names line up with the weekday numbers: 1 January 2000 is a Saturday.
  EXPECT_EQ(DayAbbreviation(RoundToInteger(Widen(FirstWeekday(1, 2000)))), "Sa");
}

TEST(NameTablesDeathTest, IndexOutsideTableHasNoEntry) {
#ifdef NDEBUG
  EXPECT_EQ(MonthName(0), "");
  EXPECT_EQ(MonthName(13), "");
  EXPECT_EQ(DayAbbreviation(0), "");
  EXPECT_EQ(DayAbbreviation(8), "");
#else
  EXPECT_DEATH(MonthName(13), "");
  EXPECT_DEATH(DayAbbreviation(0), "");
#endif
}

}  // namespace
}  // namespace velm
