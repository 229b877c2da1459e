#include "document/note_events.h"

#include <algorithm>
#include <map>
#include <vector>

#include "document/event_lines.h"
#include "document/markdown_body.h"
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
    // "<!-- velm events -->" starts and ends as a mark does, the blank
    // shared: no date.
    if (date.size() < kMarkdownBegin.size() + kMarkdownClose.size() ||
        !date.starts_with(kMarkdownBegin) || !date.ends_with(kMarkdownClose)) {
      return std::nullopt;
    }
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

// A markdown fence at the start of text (three or more "`", with no "`"
// after them, or "~"), after at most three blanks: its length, or 0.
std::size_t FenceAt(std::string_view text, char& fence) {
  const std::size_t indent = text.find_first_not_of(' ');
  if (indent == std::string_view::npos || indent > 3) return 0;
  return MarkdownFenceLength(text.substr(indent), fence);
}

// The name of an org block that a line begins ("#+begin_src emacs-lisp")
// or ends ("#+END_SRC"), lower case; empty for any other line. Only the
// blocks whose lines org shows as they stand, or not at all, count.
std::string OrgBlockName(std::string_view text, std::string_view which) {
  const std::size_t indent = text.find_first_not_of(" \t");
  if (indent == std::string_view::npos) return {};
  text.remove_prefix(indent);
  if (text.size() < which.size()) return {};
  for (std::size_t i = 0; i < which.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != which[i]) return {};
  }
  text.remove_prefix(which.size());
  std::string name;
  for (const char c : text.substr(0, text.find_first_of(" \t"))) {
    name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  static constexpr std::string_view kVerbatim[] = {"src", "example", "export", "comment", "verse"};
  return std::find(std::begin(kVerbatim), std::end(kVerbatim), name) != std::end(kVerbatim)
             ? name
             : std::string();
}

// The user's code in a note, followed line by line outside velm's parts:
// a markdown fenced code block (one left open runs to the end of the
// note), or an org block shown verbatim (one without its end is no block).
// Marks there are the user's text, not velm's.
class CodeBlocks {
 public:
  CodeBlocks(const std::vector<Line>& lines, NoteFormat format) : lines_(lines), format_(format) {
    if (format != NoteFormat::kOrg) return;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (std::string name = OrgBlockName(lines[i].text, "#+end_"); !name.empty()) {
        ends_[name].push_back(i);
      }
    }
  }

  // Returns whether line i is code or a code block's own line; asked of the
  // lines outside velm's parts, in order.
  bool IsCode(std::size_t i) {
    const std::string_view text = lines_[i].text;
    if (format_ == NoteFormat::kOrg) {
      if (block_end_ && i <= *block_end_) return true;
      const std::string name = OrgBlockName(text, "#+begin_");
      if (name.empty()) return false;
      const std::vector<std::size_t>& at = ends_[name];
      const auto end = std::upper_bound(at.begin(), at.end(), i);
      if (end == at.end()) return false;
      block_end_ = *end;
      return true;
    }
    if (fence_length_ == 0) {
      fence_length_ = FenceAt(text, fence_);
      return fence_length_ > 0;
    }
    // A closing fence is a run at least as long, with nothing after it.
    char closing = 0;
    const std::size_t n = FenceAt(text, closing);
    if (n >= fence_length_ && closing == fence_ && text.size() == text.find(fence_) + n) {
      fence_length_ = 0;
    }
    return true;
  }

 private:
  const std::vector<Line>& lines_;
  NoteFormat format_;
  char fence_ = 0;
  std::size_t fence_length_ = 0;                          // of the open fence; 0: none open
  std::map<std::string, std::vector<std::size_t>> ends_;  // each verbatim block's end lines
  std::optional<std::size_t> block_end_;                  // of the last org block met
};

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
  CodeBlocks code(all, format);
  RewrittenNote result;
  std::string out;
  std::size_t copied = 0;  // the bytes of note already in out
  bool any = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (code.IsCode(i)) continue;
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
