// The part of a note that is velm's: a day's events between two marks.
//
//   markdown  <!-- velm events 2026-01-05 -->      org  # velm events 2026-01-05
//             - 09:30–10:00 Dentist (Main St)           * Dentist <2026-01-05 Mon 09:30-10:00>
//             <!-- velm events end -->                  # velm events end
//
// The marks are an HTML comment and an org comment line: no reader shows
// them. The date in the first names the day whose events stand between
// them, so that a week note holds seven such parts. A later run reads the
// marks back and rewrites the lines between them only; every other byte of
// the note is the user's. A mark is a line of its own, read without the
// blanks and the CR at its end. Marks in the user's code are text: in a
// markdown fenced code block (``` or ~~~; one left open runs to the end of
// the note), or in an org src, example, export, comment or verse block
// that has its end line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "document/notes.h"

namespace velm {

// Returns the lines between the marks for the day: one markdown list item
// per event, or one org heading of the level (its number of stars) per
// event with its location's property drawer; each line ended by LF.
std::string EventLines(const NoteDay& day, NoteFormat format, int org_level,
                       const CalendarNames& names);

// Returns the marks with the day's event lines between them, LF after each
// line.
std::string MarkedEvents(const NoteDay& day, NoteFormat format, int org_level,
                         const CalendarNames& names);

// What rewriting a note's marked parts came to.
struct RewrittenNote {
  enum class Outcome {
    kUnchanged,  // every part already holds its events
    kChanged,    // text is the note with its parts rewritten
    kUnmarked,   // no part, or marks that do not pair up or name another day
  };
  Outcome outcome = Outcome::kUnmarked;
  std::string text;
};

// Rewrites every marked part of the note with lines(date) for the date its
// first mark names ("2026-01-05"); lines gives nullopt for a date that is
// not one of the note's days. In a note whose lines end CR LF the new lines
// do too. Every byte outside the parts stays as it is.
RewrittenNote RewriteMarkedEvents(
    std::string_view note, NoteFormat format,
    const std::function<std::optional<std::string>(std::string_view date)>& lines);

}  // namespace velm
