// Calendar arithmetic: first weekday, leap-year flag, month length, names.
#include "calendar/calendar.h"

#include <array>
#include <bit>
#include <cassert>

#include "errors/errors.h"
#include "numbers/numbers.h"

namespace velm {
namespace {

constexpr Site kSiteFirstWeekdayMonthZero = 0x0201;

// The single nearest 0.6 (0.60000002384185791015625), added to 1 / month to
// form the January shift.
constexpr float kJanuaryShiftBias = std::bit_cast<float>(0x3F19999Au);

// The month names, January first ("Febuary" as the dialogue has always
// written it), and the two-letter weekday abbreviations, Sunday first.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "Febuary", "March",     "April",   "May",      "June",
    "July",    "August",  "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kDayAbbreviations = {"Su", "Mo", "Tu", "We",
                                                               "Th", "Fr", "Sa"};

}  // namespace

// The weekday of day 1 by a form of Zeller's congruence, counting January and
// February as months 13 and 14 of the previous year so that the leap day ends
// the counted year. Each step is one stored single; inside a step the
// arithmetic runs in the intermediate precision (Widen), left to right, and Floor sees the
// unrounded intermediate value. Ranges hold for whole years -999..9999 and months 1..12; there
// every stored value is a whole number below 2^24, hence exact, except the century value.
//   1. day = 1
//   2. january shift = Floor(1 / month + 0.6)            // 1 for months 1, 2; else 0
//   3. shifted year = year - january shift               // [-1000, 9999]
//   4. shifted month = january shift * 12 + month        // [3, 14]
//   5. century value = shifted year / 100                // [-10, 99.99]
//   6. quarter-century term = Floor(century value / 4)   // [-3, 24]
//   7. century term = Floor(century value)               // [-10, 99]
//   8. year term = Floor(shifted year * 5 / 4)           // [-1250, 12498]
//   9. month term = Floor((shifted month * 13 + 13) / 5) // [10, 39]
//  10. weekday sum = year term - century term + month term
//                    + quarter-century term + (day + (-1))  // [-1232, 12461]
//  11. result = weekday sum - Floor(weekday sum / 7) * 7 + 1  // [1, 7], 1 = Sunday
// A fractional month or year enters unrounded: the shift is 1 up to a month
// of 2.5, and step 8 keeps the product's low bits (year 5.6 gives 6, not 7).
FirstWeekdaySteps TraceFirstWeekday(float month, float year) {
  // 1 / month in floating point would give an infinity, not a failure.
  if (month == 0.0f) RaiseRunTimeError(code::kDivisionByZero, kSiteFirstWeekdayMonthZero);
  FirstWeekdaySteps s{};
  const float day = 1.0f;                                                          // 1
  s.january_shift = ToSingle(Floor(1 / Widen(month) + Widen(kJanuaryShiftBias)));  // 2
  s.shifted_year = ToSingle(Widen(year) - Widen(s.january_shift));                 // 3
  s.shifted_month = ToSingle(Widen(s.january_shift) * 12 + Widen(month));          // 4
  s.century_value = ToSingle(Widen(s.shifted_year) / 100);                         // 5
  s.quarter_century_term = ToSingle(Floor(Widen(s.century_value) / 4));            // 6
  s.century_term = ToSingle(Floor(Widen(s.century_value)));                        // 7
  s.year_term = ToSingle(Floor(Widen(s.shifted_year) * 5 / 4));                    // 8
  s.month_term = ToSingle(Floor((Widen(s.shifted_month) * 13 + 13) / 5));          // 9
  s.weekday_sum =
      ToSingle(Widen(s.year_term) - Widen(s.century_term) +  // 10
               Widen(s.month_term) + Widen(s.quarter_century_term) + (Widen(day) + (-1)));
  s.result = ToSingle(Widen(s.weekday_sum) - Floor(Widen(s.weekday_sum) / 7) * 7 + 1);  // 11
  return s;
}

float FirstWeekday(float month, float year) { return TraceFirstWeekday(month, year).result; }

// Divisible by 4 and not by 100, or divisible by 400, after rounding the year
// to a long integer (ties to even: 2.5 gives 2, 3.5 gives 4).
float LeapYearFlag(float year) {
  const std::int32_t n = RoundToLong(Widen(year));
  const bool leap =
      (LongRemainder(n, 4) == 0 && LongRemainder(n, 100) != 0) || LongRemainder(n, 400) == 0;
  return leap ? 1.0f : 0.0f;
}

// Exact comparisons: a fractional month matches none and has 0 days.
float DaysInMonth(float month, float year) {
  if (month == 1 || month == 3 || month == 5 || month == 7 || month == 8 || month == 10 ||
      month == 12) {
    return 31;
  }
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  if (month == 2) return LeapYearFlag(year) == 1 ? 29.0f : 28.0f;
  return 0;
}

std::string_view MonthName(std::int16_t index) {
  assert(index >= 1 && index <= 12);
  if (index < 1 || index > 12) return {};
  return kMonthNames[static_cast<std::size_t>(index - 1)];
}

std::string_view DayAbbreviation(std::int16_t index) {
  assert(index >= 1 && index <= 7);
  if (index < 1 || index > 7) return {};
  return kDayAbbreviations[static_cast<std::size_t>(index - 1)];
}

}  // namespace velm
