#include "document/markdown_page.h"

#include <array>
#include <span>
#include <vector>

#include "document/event_lines.h"
#include "document/markup.h"
#include "output/print.h"

namespace velm {
namespace {

// Markup characters that CommonMark and Python-Markdown both unescape. "{"
// is not among them: a site generator's template language (Liquid, which
// knows no backslash escapes) would read "{%" or "{{" as its own tag before
// any Markdown reader sees it, so it is written as a character reference.
constexpr std::string_view kBackslashed = "\\`*_[]}#!>";

// True for the bytes EscapeMarkdownText changes: those, the ones written as
// character references, and "-" and "." (after another of their kind).
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (const std::string_view set : {kBackslashed, std::string_view("<&~^$@{-.")}) {
    for (const char c : set) escaped[static_cast<unsigned char>(c)] = true;
  }
  return escaped;
}();

// Appends the text with every character that could start markup escaped.
// With collapse, its runs of blanks and tabs are one blank first, none at
// either end (CollapseBlanks), in the same pass. Returns false when it
// appended nothing.
bool AppendEscaped(std::string& out, std::string_view text, bool collapse = false) {
  const std::size_t start = out.size();
  char previous = 0;
  bool blank = false;     // a blank is due before the next character
  std::size_t plain = 0;  // the start of the run of bytes that need no escape
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (collapse && (c == ' ' || c == '\t')) {
      out.append(text.data() + plain, i - plain);
      plain = i + 1;
      blank = out.size() > start;
      previous = ' ';
      continue;
    }
    if (blank) {
      out += ' ';
      blank = false;
    }
    const char before = previous;
    previous = c;
    if (!kEscaped[static_cast<unsigned char>(c)]) continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '~':  // strikethrough, pandoc's subscript
        out += "&#126;";
        break;
      case '^':  // pandoc's superscript
        out += "&#94;";
        break;
      case '$':  // pandoc's TeX math
        out += "&#36;";
        break;
      case '@':  // pandoc's citations
        out += "&#64;";
        break;
      case '{':  // Liquid's tags; pandoc's and kramdown's attributes
        out += "&#123;";
        break;
      case '-':  // "--" and "..." are dashes and an ellipsis to pandoc
      case '.':
        if (before == c) out += '\\';
        out += c;
        break;
      default:
        out += '\\';
        out += c;
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  return out.size() > start;
}

// The width of a day's cell in the grid: "[1][2000-01-01]", bold
// ("**[1][2000-01-01]**") on a day with events.
int CellWidth(const PageDay& day, std::size_t date_size) {
  const int bold = day.events.empty() ? 0 : 4;
  return bold + (day.day < 10 ? 1 : 2) + 4 + static_cast<int>(date_size);
}

// True when the first line of the body that is not blank would be taken
// into the list of a day's events after the empty line between them: an
// item with the events' "-" marker (0 or 1 blank before it), or a line
// indented as far as the items' text (2 columns) or further, which
// continues the last item.
bool BodyJoinsEventList(std::span<const std::string> body) {
  for (const std::string& line : body) {
    int indent = 0;
    std::size_t i = 0;
    for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) {
      indent += line[i] == '\t' ? 4 - indent % 4 : 1;
    }
    if (i == line.size()) continue;  // blank: the list goes on past it
    if (indent >= 2) return true;
    return line[i] == '-' && (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t');
  }
  return false;
}

}  // namespace

std::string EscapeMarkdownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

std::string DayAnchor(std::int32_t year, int month, int day) {
  std::string id = "Day-";
  AppendDate(id, year, month, day);
  return id;
}

std::string MonthAnchor(std::int32_t year, int month) {
  std::string id = "Month-";
  AppendDate(id, year, month, 1);
  id.resize(id.size() - 3);  // the day
  return id;
}

void WriteMarkdownPage(Runtime& rt, const MonthPage& page, Anchors anchors) {
  std::string out;
  out.reserve(4096);
  out += "# ";
  AppendEscaped(out, MonthTitle(page));
  out += "\n\n";

  // Each day number is a reference link, labelled with the day's date; the
  // labels' definitions follow the table. The dates of a page share all
  // but their last two characters.
  std::string date;
  AppendDate(date, page.year, page.month, 1);
  const std::string_view month_part = std::string_view(date).substr(0, date.size() - 2);
  const auto append_date = [&](int day) {
    out += month_part;
    out += static_cast<char>('0' + day / 10);
    out += static_cast<char>('0' + day % 10);
  };
  const auto cell_width = [&](const PageDay& day) { return CellWidth(day, date.size()); };
  const std::vector<int> widths = GridWidths(page, 1, cell_width);
  AppendGridHeader(out, page, widths);
  out += '|';
  for (const int width : widths) {
    out.append(static_cast<std::size_t>(width + 1), '-');
    out += ":|";
  }
  out += '\n';
  for (const PageRow& row : page.rows) {
    AppendGridRow(out, page, row, widths, cell_width, [&](std::string& to, const PageDay& day) {
      // A day with events is bold.
      if (!day.events.empty()) to += "**";
      to += '[';
      AppendNumber(to, day.day);
      to += "][";
      append_date(day.day);
      to += ']';
      if (!day.events.empty()) to += "**";
    });
  }
  if (!page.days.empty()) out += '\n';
  for (const PageDay& day : page.days) {
    out += '[';
    append_date(day.day);
    out += "]: #Day-";
    append_date(day.day);
    out += '\n';
  }

  for (std::size_t i = 0; i < page.days.size(); ++i) {
    const PageDay& day = page.days[i];
    out += "\n## ";
    if (anchors == Anchors::kHtml) {
      out += "<a id=\"Day-";
      append_date(day.day);
      out += "\"></a>";
    }
    if (!AppendEscaped(out, day.heading, true)) append_date(day.day);
    if (anchors == Anchors::kAttributes) {
      out += " {#Day-";
      append_date(day.day);
      out += '}';
    }
    out += '\n';
    if (const std::string week = WeekLine(page, i); !week.empty()) {
      out += '\n';
      out += week;
      out += '\n';
    }
    if (!day.events.empty()) {
      out += '\n';
      for (const DayEvent& event : day.events) {
        out += MarkdownEventItem(event);
        out += '\n';
      }
      // An HTML comment of its own ends the list, which the body's first
      // item or indented line would otherwise continue.
      if (BodyJoinsEventList(day.body)) out += "\n<!-- -->\n";
    }
    if (!day.body.empty()) {
      out += '\n';
      for (const std::string& body_line : day.body) {
        out += body_line;
        out += '\n';
        FlushLongPart(rt, out);
      }
    }
    FlushLongPart(rt, out);
  }
  out += '\n';
  FlushPart(rt, out);
}

}  // namespace velm
