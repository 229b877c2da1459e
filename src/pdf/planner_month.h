// The planner's month: what a month page shows, as the drawing module takes
// it.
#pragma once

#include <string>
#include <string_view>

#include "document/page.h"
#include "language/names.h"
#include "pdf/planner.h"

namespace velm::pdf {

// Returns the planner month of the page (page_writer.h's BuildPage): the
// title "January 2000", the header of the names' abbreviated weekdays ("Wk"
// first with week numbers), each day's heading on one line, its "Week N"
// line on the first day of a week with week numbers, its events' lines and
// its body lines; the grid marks the days that have events.
PlannerMonth PlannerMonthOf(const MonthPage& page);

// Returns the language tag of a locale name ("ja_JP.UTF-8" gives "ja-JP",
// "de_DE@euro" "de-DE"); for the empty name, that of the locale LC_ALL,
// LC_TIME or LANG names. Empty for C and POSIX.
std::string LanguageTagOf(std::string_view locale);

}  // namespace velm::pdf
