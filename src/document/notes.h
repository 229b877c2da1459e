// Day and week notes: a note per day or per ISO week for a folder of notes,
// as data. The cli room decides which notes a run writes, their file names
// and the links between them; the writers (markdown_notes.h, org_notes.h)
// turn a note into its bytes, and a template (note_template.h) may lay the
// same parts out as the user likes.
//
// A note's events stand between two marks that velm writes and reads back
// (note_events.h), so that a later run can rewrite them and nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/page.h"
#include "language/names.h"
#include "language/page_words.h"

namespace velm {

enum class NoteFormat { kMarkdown, kOrg };

// How markdown notes link to each other: relative links, [TEXT](PATH), or
// wiki links, [[NAME]] and [[NAME|TEXT]]. Org notes always link with
// [[file:PATH][TEXT]].
enum class LinkStyle { kRelative, kWiki };

struct NoteStyle {
  NoteFormat format = NoteFormat::kMarkdown;
  LinkStyle links = LinkStyle::kRelative;
};

// A link from one note to another note of the folder.
struct NoteLink {
  std::string path;  // relative to the linking note's folder: "../weekly/2026-W02.md"
  std::string name;  // the target's file name without its extension: "2026-W02"
  std::string text;  // what the link shows: "2026-W02"
};

// A day as a note shows it: its date and the page's day (heading, body,
// events, weekday, ISO week).
struct NoteDay {
  std::int32_t year = 0;
  int month = 1;
  const PageDay* day = nullptr;
  std::optional<NoteLink> note;  // the day's own note, for a week note's link to it
};

struct DayNote {
  NoteDay day;
  std::optional<NoteLink> previous;
  std::optional<NoteLink> next;
  std::optional<NoteLink> week;  // the note of the day's ISO week
  const CalendarNames* names = nullptr;
};

struct WeekNote {
  std::int64_t iso_year = 0;
  int week = 1;                 // 1..53
  std::array<NoteDay, 7> days;  // Monday to Sunday
  std::optional<NoteLink> previous;
  std::optional<NoteLink> next;
  const CalendarNames* names = nullptr;
  PageWords words;  // the heading's "Week %d"
  std::vector<std::string> body;
};

// The texts a note is made of; the format's writer lays them out, or a
// template does (note_template.h).
struct NoteParts {
  bool week_note = false;
  std::string date;          // YYYY-MM-DD: the day's, or the week's Monday's
  std::string title;         // the heading's text, on one line, unescaped
  std::string week;          // GGGG-Www
  std::string front_matter;  // markdown's YAML block or org's #+ lines, each line ended
  std::string navigation;    // the line of links to the neighbouring notes, or empty
  std::string previous;      // the link to the previous note, or empty
  std::string next;          // the link to the next note, or empty
  std::string events;        // the marked events (day note) or the days' sections (week note)
  std::string body;          // the --body lines, LF between them
  // For {{date:FORMAT}}: the day the note's date is.
  NoteDay dated;
  const CalendarNames* names = nullptr;
};

// Returns the ISO week's name: "2026-W02", "-044-W11".
std::string IsoWeekName(std::int64_t iso_year, int week);

// Returns the date as notes write it: "2026-01-05", "-044-03-15".
std::string NoteDate(std::int32_t year, int month, int day);

// Returns a day's title in a note: its heading on one line, or its date
// where the heading is blank.
std::string NoteDayTitle(const PageDay& day, const std::string& date);

// Returns a week note's title: "Week 2, 2026" in the page's words.
std::string WeekNoteTitle(const WeekNote& note);

// Returns the line of links to the neighbouring notes, "← PREVIOUS · MIDDLE
// · NEXT →", leaving out the links that are empty; empty when all are.
std::string NoteNavigation(const std::string& previous, const std::string& middle,
                           const std::string& next);

// Returns the lines with LF between them and none after the last.
std::string JoinedLines(std::span<const std::string> lines);

// Returns the parts every format's note shares (date, title, week, body and
// what {{date:FORMAT}} reads); the format's writer adds the rest.
NoteParts CommonDayNoteParts(const DayNote& note);
NoteParts CommonWeekNoteParts(const WeekNote& note);

// Returns the parts of a note in the style's format.
NoteParts DayNoteParts(const DayNote& note, const NoteStyle& style);
NoteParts WeekNoteParts(const WeekNote& note, const NoteStyle& style);

// Returns the note as the format lays it out without a template.
std::string LaidOutNote(const NoteParts& parts, const NoteStyle& style);

}  // namespace velm
