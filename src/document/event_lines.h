// The text of an event as a day shows it: its times on that day and its
// summary and location made safe for each format.
//
// Summaries and locations are the calendar's text, read as they stand: each
// becomes one line of well-formed UTF-8 before any format sees it (control
// characters, line and paragraph separators and runs of blanks become one
// blank; a byte that is not UTF-8 becomes U+FFFD). Then each format keeps
// it from opening markup of its own:
//   markdown  every character that could open markup is escaped (as the day
//             headings are), and a URL (http://, https://, mailto:) becomes
//             an autolink, <https://...>, whose target no escape can break;
//   org       a zero-width space (U+200B, org's own escape) follows every
//             character that could open markup or a timestamp, and stands
//             before a first word a heading would take for a TODO keyword or
//             COMMENT; a URL becomes a bracket link, [[https://...]].
#pragma once

#include <string>
#include <string_view>

#include "document/page.h"

namespace velm {

// Returns the text on one line: control characters (C0, DEL, C1), U+2028,
// U+2029, tabs and runs of them with blanks become one blank, none at either
// end; a byte that does not start a well-formed character becomes U+FFFD.
std::string ControlsAsBlanks(std::string_view text);

// Returns the event's times on the day: "09:30–10:00", "09:30" for an event
// without length, "…–11:00" on a day after its first, "22:00–…" on a day
// before its last, "…–…" between; empty for an all-day event.
std::string EventTimes(const DayEvent& event);

// Returns the markdown list item of the event: "- 09:30–10:00 Dentist (Main
// St)", "- Dentist" for an all-day event.
std::string MarkdownEventItem(const DayEvent& event);

// Returns the text line of the event, the markdown item's words without
// escapes: "09:30–10:00 Dentist (Main St)".
std::string PlainEventLine(const DayEvent& event);

// Returns the org heading's text of the event without its stars: the
// summary, then the active timestamp of its time on the day, whose date
// part (as "<2026-01-05 Mon") the day's own timestamp gives:
// "Dentist <2026-01-05 Mon 09:30-10:00>".
std::string OrgEventHeading(const DayEvent& event, std::string_view day_stamp);

// Returns the org text of a location, for its LOCATION property: a zero-width
// space after each "<", so that no timestamp or diary sexp of its own starts.
std::string OrgLocation(std::string_view location);

}  // namespace velm
