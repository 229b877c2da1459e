// What a planner of several months says about the whole run: its title (the
// document's, and its overview's), the overview pages' destinations, and the
// moment the document says it was made.
#pragma once

#include <string>
#include <string_view>

#include "document/page.h"

namespace velm::pdf {

// Returns the title of the months from first to last (count of them): the
// one month's title ("January 2026"); the year of a whole year ("2026") or
// the years of whole years ("2026 – 2027"); else the first and the last
// month's titles with an en dash between ("November 2026 – January 2027").
std::string RunTitle(const MonthPage& first, const MonthPage& last, long count);

// Returns the destination of the overview page whose first month is the
// page's: "Overview-2026-01".
std::string OverviewAnchor(const MonthPage& first);

// Returns the document's creation date as the planner takes it, from the
// value of SOURCE_DATE_EPOCH (seconds since 1970-01-01 UTC):
// "2026-01-01T00:00:00Z". Empty, for the moment the planner is drawn, when
// there is no value or it is not a whole number of seconds (decimal digits
// alone) up to the end of 9999.
std::string CreationDateOf(const char* source_date_epoch);

}  // namespace velm::pdf
