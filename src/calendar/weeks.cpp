#include "calendar/weeks.h"

namespace velm {

IsoWeek IsoWeekOf(int day_of_year, int weekday, const YearStart& year) {
  // 1. The ISO weekday: 1 = Monday .. 7 = Sunday.
  const int iso_weekday = weekday == 0 ? kWeekdays : weekday;  // [1, 7]
  // 2. The day of the year of the Thursday of the day's week, divided into
  //    weeks: the week number if that Thursday lies in the same year.
  const int week = (day_of_year - iso_weekday + 10) / kWeekdays;  // [0, 53]
  // 3. A Thursday before 1 January: the last week of the year before, whose
  //    1 January lies 365 or 366 days earlier.
  if (week < 1) {
    const int days_before = year.previous_leap ? 366 : 365;
    return {year.year - 1,
            IsoWeeksInYear(WeekdayModulo(year.january_first - days_before), year.previous_leap)};
  }
  // 4. A Thursday after 31 December: week 1 of the year after.
  if (week > IsoWeeksInYear(year.january_first, year.leap)) return {year.year + 1, 1};
  return {year.year, week};
}

}  // namespace velm
