#include "cli/documents.h"

#include <string>

#include "calendar/calendar.h"
#include "cli/options.h"
#include "numbers/numbers.h"

namespace velm {

void MonthDocuments::Write(Runtime& rt, int month, int year) {
  // The month and the year become singles exactly as the dialogue's answers
  // do: ParseNumber, then ToSingle, of the text the user would have typed.
  const float month_value = ToSingle(Widen(ParseNumber(std::to_string(month))));
  const float year_value = ToSingle(Widen(ParseNumber(FourCharacterYear(year))));
  if (!IsDefault(pages_.options())) {
    pages_.Write(rt, BuildMonthPage(month_value, year_value, pages_.options().week_start));
    return;
  }
  const std::string month_name(MonthName(RoundToInteger(Widen(month_value))));
  const float first_weekday = FirstWeekday(month_value, year_value);
  const float month_length = DaysInMonth(month_value, year_value);
  writer_.Write(rt, month_name, first_weekday, month_length, year_value);
}

}  // namespace velm
