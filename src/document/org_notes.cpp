/*
 * Fills in the org side of a note's parts, on top of the common ones: the "#+" lines, the links,
 * the navigation line and the marked events. A day note has one marked part; a week note has one
 * under each day's heading.
 */
#include "document/org_notes.h"

#include "document/markup.h"
#include "document/note_events.h"

namespace velm {
namespace {

std::string LinkOrEmpty(const std::optional<NoteLink>& link) {
  // NoteNavigation leaves out an empty link together with its arrow.
  return link ? OrgNoteLink(*link) : std::string();
}

}  // namespace

std::string OrgNoteLink(const NoteLink& link) {
  // In a link's path a bracket is escaped by a backslash, and so is a
  // backslash before a bracket or at the end.
  std::string path;
  for (std::size_t i = 0; i < link.path.size(); ++i) {
    const char c = link.path[i];
    // A backslash at the path's end would otherwise escape the "]" that closes it. The path "a[1]"
    // becomes "a\[1\]".
    const bool before_bracket =
        i + 1 == link.path.size() || link.path[i + 1] == '[' || link.path[i + 1] == ']';
    if (c == '[' || c == ']' || (c == '\\' && before_bracket)) path += '\\';
    path += c;
  }
  std::string text;
  for (const char c : link.text) text += c == '[' || c == ']' ? ' ' : c;
  return "[[file:" + path + "][" + text + "]]";
}

NoteParts OrgDayNoteParts(const DayNote& note) {
  NoteParts parts = CommonDayNoteParts(note);
  parts.front_matter = "#+TITLE: " + parts.title + "\n#+DATE: " + parts.date + "\n";
  parts.previous = LinkOrEmpty(note.previous);
  parts.next = LinkOrEmpty(note.next);
  parts.navigation = NoteNavigation(parts.previous, LinkOrEmpty(note.week), parts.next);
  // Events are top-level headings here; in a week note they take two stars, to fall under their
  // day's "* " heading.
  parts.events = MarkedEvents(note.day, NoteFormat::kOrg, 1, *note.names);
  return parts;
}

NoteParts OrgWeekNoteParts(const WeekNote& note) {
  NoteParts parts = CommonWeekNoteParts(note);
  parts.front_matter = "#+TITLE: " + parts.title + "\n#+DATE: " + parts.date + "\n";
  parts.previous = LinkOrEmpty(note.previous);
  parts.next = LinkOrEmpty(note.next);
  parts.navigation = NoteNavigation(parts.previous, {}, parts.next);
  for (const NoteDay& d : note.days) {
    const PageDay& day = *d.day;
    parts.events += "* " + NoteDayTitle(day, NoteDate(d.year, d.month, day.day)) + "\n";
    if (d.note) parts.events += OrgNoteLink(*d.note) + "\n";
    for (const std::string& line : day.body) parts.events += line + "\n";
    // The marks are written for a day without events too, so a later rewrite finds its place. The
    // heading, link and body stay outside them and are not rewritten.
    parts.events += MarkedEvents(d, NoteFormat::kOrg, 2, *note.names);
  }
  return parts;
}

}  // namespace velm
