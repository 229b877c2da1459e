#include "document/note_events.h"

#include <vector>

#include "document/event_lines.h"
#include "document/org_page.h"

namespace velm {
namespace {

constexpr std::string_view kMarkdownBegin = "<!-- velm events ";
constexpr std::string_view kMarkdownClose = " -->";
constexpr std::string_view kMarkdownEnd = "<!-- velm events end -->";
constexpr std::string_view kOrgBegin = "# velm events ";
constexpr std::string_view kOrgEnd = "# velm events end";

std::string BeginMark(std::string_view date, NoteFormat format) {
  if (format == NoteFormat::kOrg) return std::string(kOrgBegin) + std::string(date);
  return std::string(kMarkdownBegin) + std::string(date) + std::string(kMarkdownClose);
}

std::string_view EndMark(NoteFormat format) {
  return format == NoteFormat::kOrg ? kOrgEnd : kMarkdownEnd;
}

// The date a begin mark names, or nullopt for a line that is none.
std::optional<std::string_view> BeginDate(std::string_view line, NoteFormat format) {
  std::string_view date = line;
  if (format == NoteFormat::kOrg) {
    if (!date.starts_with(kOrgBegin)) return std::nullopt;
    date.remove_prefix(kOrgBegin.size());
  } else {
    if (!date.starts_with(kMarkdownBegin) || !date.ends_with(kMarkdownClose)) return std::nullopt;
    date.remove_prefix(kMarkdownBegin.size());
    date.remove_suffix(kMarkdownClose.size());
  }
  if (date.empty() || date == "end" || date.find(' ') != std::string_view::npos) {
    return std::nullopt;
  }
  return date;
}

// A line of the note: where it starts, its text without the blanks and the
// CR at its end, and where the next one starts.
struct Line {
  std::size_t start = 0;
  std::string_view text;
  std::size_t next = 0;
  bool crlf = false;
};

std::vector<Line> Lines(std::string_view note) {
  std::vector<Line> lines;
  for (std::size_t start = 0; start < note.size();) {
    std::size_t end = note.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? note.size() : end + 1;
    if (end == std::string_view::npos) end = note.size();
    std::string_view text = note.substr(start, end - start);
    const bool crlf = text.ends_with('\r') && next > end;
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
      text.remove_suffix(1);
    }
    lines.push_back({start, text, next, crlf});
    start = next;
  }
  return lines;
}

}  // namespace

std::string EventLines(const NoteDay& note_day, NoteFormat format, int org_level,
                       const CalendarNames& names) {
  std::string out;
  const PageDay& day = *note_day.day;
  if (format == NoteFormat::kMarkdown) {
    for (const DayEvent& event : day.events) out += MarkdownEventItem(event) + "\n";
    return out;
  }
  const std::string stamp = OrgTimestamp(day, note_day.month, note_day.year, names);
  const std::string stars(static_cast<std::size_t>(org_level), '*');
  for (const DayEvent& event : day.events) {
    out += stars + " " + OrgEventHeading(event, stamp) + "\n";
    if (const std::string location = OrgLocation(event.location); !location.empty()) {
      out += ":PROPERTIES:\n:LOCATION: " + location + "\n:END:\n";
    }
  }
  return out;
}

std::string MarkedEvents(const NoteDay& day, NoteFormat format, int org_level,
                         const CalendarNames& names) {
  return BeginMark(NoteDate(day.year, day.month, day.day->day), format) + "\n" +
         EventLines(day, format, org_level, names) + std::string(EndMark(format)) + "\n";
}

RewrittenNote RewriteMarkedEvents(
    std::string_view note, NoteFormat format,
    const std::function<std::optional<std::string>(std::string_view date)>& lines) {
  const std::vector<Line> all = Lines(note);
  RewrittenNote result;
  std::string out;
  std::size_t copied = 0;  // the bytes of note already in out
  bool any = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].text == EndMark(format)) return {};  // an end without its begin
    const std::optional<std::string_view> date = BeginDate(all[i].text, format);
    if (!date) continue;
    std::size_t end = i + 1;
    while (end < all.size() && all[end].text != EndMark(format)) {
      if (BeginDate(all[end].text, format)) return {};  // a begin inside a part
      ++end;
    }
    if (end == all.size()) return {};  // a begin without its end
    std::optional<std::string> wanted = lines(*date);
    if (!wanted) return {};
    if (all[i].crlf) {
      std::string crlf;
      for (const char c : *wanted) {
        if (c == '\n') crlf += '\r';
        crlf += c;
      }
      wanted = std::move(crlf);
    }
    // The lines between the marks, and the begin mark's line end as they stand.
    const std::size_t from = all[i].next;
    const std::size_t to = all[end].start;
    if (note.substr(from, to - from) != *wanted) {
      out.append(note.substr(copied, from - copied));
      out += *wanted;
      copied = to;
    }
    any = true;
    i = end;
  }
  if (!any) return {};
  if (copied == 0) {
    result.outcome = RewrittenNote::Outcome::kUnchanged;
    return result;
  }
  out.append(note.substr(copied));
  result.outcome = RewrittenNote::Outcome::kChanged;
  result.text = std::move(out);
  return result;
}

}  // namespace velm
