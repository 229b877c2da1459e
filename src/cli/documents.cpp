#include "cli/documents.h"

#include <string>

#include "cli/options.h"
#include "numbers/numbers.h"

namespace velm {

void MonthDocuments::Write(Runtime& rt, int month, int year) {
  // The month and the year become singles exactly as the dialogue's answers
  // do: ParseNumber, then ToSingle, of the text the user would have typed.
  const float month_value = ToSingle(Widen(ParseNumber(std::to_string(month))));
  const float year_value = ToSingle(Widen(ParseNumber(FourCharacterYear(year))));
  pages_.Write(rt, pages_.Prepare(month_value, year_value));
}

}  // namespace velm
