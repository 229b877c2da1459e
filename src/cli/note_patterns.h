// The --split patterns of day and week notes: which kind of file a pattern
// names, whether it can name each file once, and the name of each note.
//
//   a day pattern    holds %d or %j:  one note per day     (daily/%Y-%m-%d.md)
//   a week pattern   holds %V or %G, no day: one note per ISO week (weekly/%G-W%V.md)
//   a month pattern  anything else: a file per month, as the month pages are
//
// The conversions: %Y the year and %G the ISO week's year, as four
// characters (2026, 0005, -005); %m the month, %d the day, %V the ISO week,
// two digits; %j the day of the year, three; %% a "%". A day pattern needs
// %Y, and %m with %d (every year's and every month's days would otherwise
// take the same names); a week pattern needs %G and holds no %Y or %m (a
// week can start in one month or year and end in the next).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/page.h"

namespace velm {

enum class SplitKind { kMonth, kDay, kWeek };

// Returns the kind of file the pattern names. Any pattern has one; only
// the day and week kinds are checked by NotePatternFault.
SplitKind SplitKindOf(std::string_view pattern);

// Returns the usage fault of a day or week pattern (an unknown conversion,
// a conversion the kind cannot use, one it lacks), or the empty text.
std::string NotePatternFault(std::string_view pattern);

// Returns the name of the day's note: the day of the month (1..12) of the
// year.
std::string DayNoteName(std::string_view pattern, const PageDay& day, int month, std::int32_t year);

// Returns the name of the ISO week's note.
std::string WeekNoteName(std::string_view pattern, std::int64_t iso_year, int week);

}  // namespace velm
