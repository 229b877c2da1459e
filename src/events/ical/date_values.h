// The date and time values of a calendar file's text, checked before
// libical is handed them: libical reads a date by its length and its fields
// as numbers as best it can, so a value that names no real day or time, or
// is of a form libical misreads, is found here first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velm::ical {

// Returns true for a date or date-time in a form libical reads (YYYYMMDD,
// YYYY-MM-DD, YYYYMMDDTHHMMSS, YYYY-MM-DDTHH:MM:SS, either time with a Z)
// whose fields name a real day and time. libical reads other forms by
// their length alone and their fields as numbers as best it can
// ("2027062T9999999" is 99:99), so they are refused.
bool RealTime(std::string_view item);

// Returns where the value of a content line's text starts: after the first
// ':' outside quotes (the end when there is none).
std::size_t ValueStart(std::string_view text);

// Returns true for the end of a period that is a duration ("PT1H", "+P2D").
bool IsDurationText(std::string_view text);

// Returns the first date or date-time of a time property's value (the
// property named, its content line's text) that names no real day or time,
// or the empty text.
std::string UnrealTime(const std::string& name, std::string_view text);

// Returns the wall-clock seconds (since 1970-01-01 00:00 of the same
// calendar) of a date or date-time RealTime takes.
std::int64_t WallOf(std::string_view item);

// Returns the shape of a date, a time, a period or a duration: each run of
// digits as one '0' ("20270610T120000/PT2H" -> "0T0/PT0H"). libical reads
// the items of one shape alike, and their digits are checked apart
// (RealTime).
std::string ShapeOf(std::string_view item);

}  // namespace velm::ical
