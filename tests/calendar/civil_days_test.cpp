// Day numbers against std::chrono's calendar, every day of years -1000 to
// 10000, and both ends of the int32 years the events may carry.
#include "calendar/civil_days.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velm {
namespace {

namespace chrono = std::chrono;

// Checked while compiling, so both functions must stay constexpr. Day -1 is the last of December
// 1969, which a division rounding toward zero could get wrong.
static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(CivilFromDays(-1).year == 1969 && CivilFromDays(-1).day == 31);

TEST(CivilDays, EveryDayMatchesChronoBothWays) {
  const chrono::sys_days first = chrono::year{-1000} / 1 / 1;
  const chrono::sys_days last = chrono::year{10000} / 12 / 31;
  int failures = 0;
  // The range holds about four million days, so the loop stops after five failures instead of
  // flooding the report.
  for (chrono::sys_days d = first; d <= last && failures < 5; d += chrono::days{1}) {
    const chrono::year_month_day ymd{d};
    const auto year = static_cast<int>(ymd.year());
    const auto month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const auto day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // sys_days counts from 1970-01-01, the same day 0 as DaysFromCivil, so the numbers compare
    // directly.
    const std::int64_t number = d.time_since_epoch().count();
    const CivilDate back = CivilFromDays(number);
    if (DaysFromCivil(year, month, day) != number || back.year != year || back.month != month ||
        back.day != day) {
      ADD_FAILURE() << year << "-" << month << "-" << day << " is day " << number << ", not "
                    << DaysFromCivil(year, month, day) << "; back: " << back.year << "-"
                    << back.month << "-" << back.day;
      ++failures;
    }
  }
}

TEST(CivilDays, LeapYearsAndMonthLengthsMatchChrono) {
  for (int y = -1000; y <= 10000; ++y) {
    SCOPED_TRACE(y);
    // ASSERT ends the test at the first wrong year, which the trace names.
    ASSERT_EQ(IsLeapYear(y), chrono::year{y}.is_leap());
    for (unsigned m = 1; m <= 12; ++m) {
      const chrono::year_month_day_last end{chrono::year{y} / chrono::month{m} / chrono::last};
      ASSERT_EQ(DaysInCivilMonth(y, static_cast<int>(m)), static_cast<unsigned>(end.day()));
    }
  }
}

// A chrono year ends at 32767, so there is no calendar to compare with here, only the way there
// and back. The day numbers reach about 784 billion, far beyond 32 bits.
TEST(CivilDays, TheInt32YearsAtBothEndsRoundTrip) {
  for (const std::int64_t year : {-2147483648LL, 2147483647LL}) {
    for (const int month : {1, 2, 3, 12}) {
      SCOPED_TRACE(year);
      // Day 28 exists in every month, so no leap year rule is needed to choose it.
      const CivilDate back = CivilFromDays(DaysFromCivil(year, month, 28));
      EXPECT_EQ(back.year, year);
      EXPECT_EQ(back.month, month);
      EXPECT_EQ(back.day, 28);
    }
  }
}

}  // namespace
}  // namespace velm
