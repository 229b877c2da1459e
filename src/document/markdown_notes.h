// Markdown day and week notes (CommonMark; UTF-8, LF line ends):
//
//   ---
//   date: 2026-01-05
//   weekday: Monday
//   week: 2026-W02
//   ---
//
//   # Monday, 5 January 2026
//
//   ← [2026-01-04](2026-01-04.md) · [2026-W02](../weekly/2026-W02.md) · [2026-01-06](2026-01-06.md)
//   →
//
//   <!-- velm events 2026-01-05 -->
//   - 09:30–10:00 Dentist (Main St)
//   <!-- velm events end -->
//
//   - [ ] the --body lines
//
// The front matter is YAML: the date is a YAML date where it can be one
// (years 1 to 9999), every other value that could be read as something
// else than its text is quoted. A week note has week, start and end in its
// front matter, "# Week 2, 2026", its links, then a "## " section per day
// with a link to the day's note, its marked events and the body lines.
// Relative links are percent-encoded paths; wiki links name the note's
// file without its extension, [[2026-01-04]], with the text after a "|"
// where it differs.
#pragma once

#include "document/notes.h"

namespace velm {

NoteParts MarkdownDayNoteParts(const DayNote& note, LinkStyle links);
NoteParts MarkdownWeekNoteParts(const WeekNote& note, LinkStyle links);

// Returns a link as the style writes it.
std::string MarkdownNoteLink(const NoteLink& link, LinkStyle links);

// Returns the path percent-encoded for a link's destination: every byte but
// ASCII letters, digits and "-._~/" as %XX.
std::string PercentEncodedPath(std::string_view path);

// Returns the text as a YAML scalar: as it stands when a YAML reader would
// take it for that text, else double-quoted.
std::string YamlScalar(std::string_view text);

}  // namespace velm
