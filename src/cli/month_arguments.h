// The months a command-line document covers: the MONTH and YEAR arguments,
// the count of -n, and the index that runs over every month velm can write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velm {

// The years a command-line document may name, and the most months a run can
// cover (every month of those years).
inline constexpr int kFirstYear = -999;
inline constexpr int kLastYear = 9999;
inline constexpr long kMostMonths = (kLastYear - kFirstYear + 1) * 12L;  // 131,988

// A month the documents may cover: a month (1..12) of a year
// (kFirstYear..kLastYear).
struct CalendarMonth {
  int month = 1;
  int year = 0;
};

// Returns the month at index, counted from January of kFirstYear (0) to
// December of kLastYear (kMostMonths - 1).
constexpr CalendarMonth MonthAtIndex(long index) {
  return {.month = static_cast<int>(index % 12) + 1,
          .year = static_cast<int>(index / 12) + kFirstYear};
}

// Returns the month 1..12 of a MONTH argument (1-12 with an optional '+' and
// any leading zeros, as a YEAR may have them; an English month name or its
// first three letters in any letter case, "Febuary" too), or 0 when it is
// none of them.
int ParseMonthArgument(std::string_view text);

// Returns true and sets year for a YEAR argument: a whole number from -999 to
// 9999 with an optional sign and any leading zeros.
bool ParseYearArgument(std::string_view text, int& year);

// Returns the year as the dialogue's four-character answer gives it: 2000,
// 0005, 0000, -005.
std::string FourCharacterYear(int year);

// Returns "February 2000": a month and year in messages.
std::string MonthYearText(int month, int year);

// Returns whether an element starts like a negative number: an argument,
// not options.
bool LooksNegative(std::string_view element);

// Returns a whole number with an optional sign and any leading zeros, within
// limit; nullopt for anything else.
std::optional<long> WholeNumber(std::string_view text, long limit);

// Returns a count of months: a whole number from 1 on, with an optional '+'
// and any leading zeros; nullopt for anything else. A count above every
// run's length is kept as kMostMonths + 1, however long, so that the range
// check can say from which month it runs past December 9999; digits receives
// the count as that message shows it (no sign, no leading zeros).
std::optional<long> MonthCount(std::string_view text, std::string& digits);

}  // namespace velm
