#include "document/markdown_notes.h"

#include <algorithm>
#include <array>

#include "document/markdown_page.h"
#include "document/markup.h"
#include "document/note_events.h"

namespace velm {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The plain words YAML 1.1 readers take for booleans or null.
constexpr std::array<std::string_view, 13> kYamlWords = {
    "y", "n", "yes", "no", "on", "off", "true", "false", "null", "nul", "none", "~", ""};

std::string LinkOrEmpty(const std::optional<NoteLink>& link, LinkStyle links) {
  return link ? MarkdownNoteLink(*link, links) : std::string();
}

std::string YamlDate(std::int32_t year, int month, int day) {
  const std::string date = NoteDate(year, month, day);
  // A YAML reader makes a date of it only for years 1 to 9999; the others
  // stay text, quoted so that no reader tries.
  return year >= 1 && year <= 9999 ? date : YamlScalar(date);
}

// The ISO week's name stands as it is for years 0 to 9999 ("2026-W02" is no
// number, date or boolean to YAML); a negative year's is quoted.
std::string YamlWeek(std::int64_t iso_year, const std::string& week) {
  return iso_year >= 0 && iso_year <= 9999 ? week : YamlScalar(week);
}

}  // namespace

std::string PercentEncodedPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
        c == '~' || c == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string YamlScalar(std::string_view text) {
  // Letters alone (any non-ASCII byte counts as one) are text to every
  // reader, but for the words of booleans and null.
  const bool letters = std::all_of(text.begin(), text.end(), [](char c) {
    return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80;
  });
  std::string lower;
  for (const char c : text) lower += Lower(c);
  if (letters && std::find(kYamlWords.begin(), kYamlWords.end(), lower) == kYamlWords.end()) {
    return std::string(text);
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string MarkdownNoteLink(const NoteLink& link, LinkStyle links) {
  if (links == LinkStyle::kWiki) {
    // A wiki link's text cannot hold "]]" or "|" of its own.
    std::string text;
    for (const char c : link.text) text += c == '|' || c == ']' || c == '[' ? ' ' : c;
    if (text == link.name) return "[[" + link.name + "]]";
    return "[[" + link.name + "|" + text + "]]";
  }
  return "[" + EscapeMarkdownText(link.text) + "](" + PercentEncodedPath(link.path) + ")";
}

NoteParts MarkdownDayNoteParts(const DayNote& note, LinkStyle links) {
  const NoteDay& d = note.day;
  const PageDay& day = *d.day;
  NoteParts parts = CommonDayNoteParts(note);
  parts.front_matter = "---\ndate: " + YamlDate(d.year, d.month, day.day) + "\nweekday: " +
                       YamlScalar(note.names->day[static_cast<std::size_t>(day.weekday)]) +
                       "\nweek: " + YamlWeek(day.iso_year, parts.week) + "\n---\n";
  parts.previous = LinkOrEmpty(note.previous, links);
  parts.next = LinkOrEmpty(note.next, links);
  parts.navigation = NoteNavigation(parts.previous, LinkOrEmpty(note.week, links), parts.next);
  parts.events = MarkedEvents(d, NoteFormat::kMarkdown, 0, *note.names);
  return parts;
}

NoteParts MarkdownWeekNoteParts(const WeekNote& note, LinkStyle links) {
  const NoteDay& monday = note.days.front();
  const NoteDay& sunday = note.days.back();
  NoteParts parts = CommonWeekNoteParts(note);
  parts.front_matter = "---\nweek: " + YamlWeek(note.iso_year, parts.week) +
                       "\nstart: " + YamlDate(monday.year, monday.month, monday.day->day) +
                       "\nend: " + YamlDate(sunday.year, sunday.month, sunday.day->day) + "\n---\n";
  parts.previous = LinkOrEmpty(note.previous, links);
  parts.next = LinkOrEmpty(note.next, links);
  parts.navigation = NoteNavigation(parts.previous, {}, parts.next);
  for (const NoteDay& d : note.days) {
    const PageDay& day = *d.day;
    if (!parts.events.empty()) parts.events += "\n";
    parts.events +=
        "## " + EscapeMarkdownText(NoteDayTitle(day, NoteDate(d.year, d.month, day.day))) + "\n\n";
    if (d.note) parts.events += MarkdownNoteLink(*d.note, links) + "\n\n";
    parts.events += MarkedEvents(d, NoteFormat::kMarkdown, 0, *note.names);
    if (!day.body.empty()) {
      parts.events += "\n" + JoinedLines(day.body) + "\n";
    }
  }
  return parts;
}

}  // namespace velm
