#include "document/notes.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include "document/markdown_notes.h"
#include "document/markdown_page.h"
#include "document/org_notes.h"

namespace velm {

std::string IsoWeekName(std::int64_t iso_year, int week) {
  return fmt::format(FMT_COMPILE("{:04}-W{:02}"), iso_year, week);
}

std::string NoteDate(std::int32_t year, int month, int day) {
  return fmt::format(FMT_COMPILE("{:04}-{:02}-{:02}"), year, month, day);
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
  out += "\n";
  if (style.format == NoteFormat::kMarkdown) {
    out += "# " + EscapeMarkdownText(parts.title) + "\n\n";
    if (!parts.navigation.empty()) out += parts.navigation + "\n\n";
    out += parts.events;
    if (!parts.week_note && !parts.body.empty()) out += "\n" + parts.body + "\n";
    return out;
  }
  if (!parts.navigation.empty()) out += parts.navigation + "\n\n";
  if (!parts.week_note && !parts.body.empty()) out += parts.body + "\n";
  out += parts.events;
  return out;
}

}  // namespace velm
