/*
 * Makes the texts that day and week notes share in both formats, sends each note to the markdown
 * or org writer by its style, and joins finished parts into a note when no template does. The
 * common parts come first: they leave front matter, links, navigation and events empty, and the
 * format's writer fills those in before LaidOutNote reads them.
 */
#include "document/notes.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include "document/markdown_notes.h"
#include "document/markdown_page.h"
#include "document/markup.h"
#include "document/org_notes.h"

namespace velm {

std::string IsoWeekName(std::int64_t iso_year, int week) {
  // The width of four counts a minus sign, with the zeros after it: -44 gives "-044".
  return fmt::format(FMT_COMPILE("{:04}-W{:02}"), iso_year, week);
}

std::string NoteDate(std::int32_t year, int month, int day) {
  return fmt::format(FMT_COMPILE("{:04}-{:02}-{:02}"), year, month, day);
}

std::string NoteDayTitle(const PageDay& day, const std::string& date) {
  std::string text = CollapseBlanks(day.heading);
  return text.empty() ? date : text;
}

std::string WeekNoteTitle(const WeekNote& note) {
  return FillPlaceholder(note.words.week_line, std::to_string(note.week)) + ", " +
         std::to_string(note.iso_year);
}

// The parts keep pointers to the page's day and the names, so both must outlive them.
NoteParts CommonDayNoteParts(const DayNote& note) {
  const NoteDay& d = note.day;
  NoteParts parts;
  parts.date = NoteDate(d.year, d.month, d.day->day);
  parts.title = NoteDayTitle(*d.day, parts.date);
  parts.week = IsoWeekName(d.day->iso_year, d.day->iso_week);
  parts.body = JoinedLines(d.day->body);
  parts.dated = d;
  parts.names = note.names;
  return parts;
}

// The date is Monday's but the week and title use the ISO year, which can differ: the week from
// 2025-12-29 is "2026-W01".
NoteParts CommonWeekNoteParts(const WeekNote& note) {
  const NoteDay& monday = note.days.front();
  NoteParts parts;
  parts.week_note = true;
  parts.date = NoteDate(monday.year, monday.month, monday.day->day);
  parts.title = WeekNoteTitle(note);
  parts.week = IsoWeekName(note.iso_year, note.week);
  parts.body = JoinedLines(note.body);
  parts.dated = monday;
  parts.names = note.names;
  return parts;
}

std::string NoteNavigation(const std::string& previous, const std::string& middle,
                           const std::string& next) {
  std::string line;
  const auto add = [&](const std::string& piece) {
    // A skipped piece brings no separator: without a previous link, middle "W" and next "N" give
    // "W · N →".
    if (piece.empty()) return;
    if (!line.empty()) line += " \u00B7 ";
    line += piece;
  };
  if (!previous.empty()) add("\u2190 " + previous);
  add(middle);
  if (!next.empty()) add(next + " \u2192");
  return line;
}

std::string JoinedLines(std::span<const std::string> lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

NoteParts DayNoteParts(const DayNote& note, const NoteStyle& style) {
  return style.format == NoteFormat::kOrg ? OrgDayNoteParts(note)
                                          : MarkdownDayNoteParts(note, style.links);
}

NoteParts WeekNoteParts(const WeekNote& note, const NoteStyle& style) {
  return style.format == NoteFormat::kOrg ? OrgWeekNoteParts(note)
                                          : MarkdownWeekNoteParts(note, style.links);
}

std::string LaidOutNote(const NoteParts& parts, const NoteStyle& style) {
  std::string out = parts.front_matter;
  // The front matter's last line is already ended, so this LF makes a blank line.
  out += "\n";
  if (style.format == NoteFormat::kMarkdown) {
    out += "# " + EscapeMarkdownText(parts.title) + "\n\n";
    if (!parts.navigation.empty()) out += parts.navigation + "\n\n";
    out += parts.events;
    if (!parts.week_note && !parts.body.empty()) out += "\n" + parts.body + "\n";
    return out;
  }
  // Org has no heading line here, since its title stands in the front matter. The body goes before
  // the events because text after an org heading belongs to that heading.
  if (!parts.navigation.empty()) out += parts.navigation + "\n\n";
  if (!parts.week_note && !parts.body.empty()) out += parts.body + "\n";
  out += parts.events;
  return out;
}

}  // namespace velm
