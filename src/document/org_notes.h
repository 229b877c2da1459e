// Org day and week notes (UTF-8, LF line ends):
//
//   #+TITLE: Monday, 5 January 2026
//   #+DATE: 2026-01-05
//
//   ← [[file:2026-01-04.org][2026-01-04]] · [[file:../weekly/2026-W02.org][2026-W02]] · ...
//
//   the --body lines
//   # velm events 2026-01-05
//   * Dentist <2026-01-05 Mon 09:30-10:00>
//   # velm events end
//
// The events are headings with active timestamps, so that a folder of
// notes among org-agenda-files lists them on their days; they come after
// the body lines, which would otherwise fall under the last of them. A
// week note is titled "Week 2, 2026", links to its neighbours, then has a
// "* " heading per day with a link to the day's note, the body lines and
// the day's events as "** " headings.
#pragma once

#include "document/notes.h"

namespace velm {

NoteParts OrgDayNoteParts(const DayNote& note);
NoteParts OrgWeekNoteParts(const WeekNote& note);

// Returns an org file link: [[file:PATH][TEXT]], with the brackets of the
// path escaped.
std::string OrgNoteLink(const NoteLink& link);

}  // namespace velm
