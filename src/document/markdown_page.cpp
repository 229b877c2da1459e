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

// What AppendEscaped does with a byte: appends it as it is, escapes it (the
// backslashed ones, those written as character references, and "-" and "."
// after another of their kind), or with collapse folds it into one blank.
enum ByteKind : unsigned char { kPlain, kMarkup, kBlank };
using ByteKinds = std::array<ByteKind, 256>;
constexpr ByteKinds MakeByteKinds(bool collapse) {
  ByteKinds kinds{};
  for (const std::string_view set : {kBackslashed, std::string_view("<&~^$@{-.")}) {
    for (const char c : set) kinds[static_cast<unsigned char>(c)] = kMarkup;
  }
  if (collapse) {
    kinds[' '] = kBlank;
    kinds['\t'] = kBlank;
  }
  return kinds;
}
constexpr ByteKinds kEscaping = MakeByteKinds(false);
constexpr ByteKinds kCollapsing = MakeByteKinds(true);

// Appends the text with every character that could start markup escaped.
// With collapse, its runs of blanks and tabs are one blank first, none at
// either end (CollapseBlanks), in the same pass. Returns false when it
// appended nothing.
bool AppendEscaped(std::string& out, std::string_view text, bool collapse = false) {
  using namespace std::string_view_literals;
  const char* const p = text.data();
  const std::size_t n = text.size();
  const std::size_t start = out.size();
  const ByteKinds& kinds = collapse ? kCollapsing : kEscaping;
  const auto kind_of = [&](char c) { return kinds[static_cast<unsigned char>(c)]; };
  std::size_t plain = 0;  // the start of the run of bytes that need no escape
  for (std::size_t i = 0; i < n; ++i) {
    const ByteKind kind = kind_of(p[i]);
    if (kind == kPlain) continue;
    if (kind == kBlank) {
      // One blank between two other characters stays as it is.
      if (p[i] == ' ' && i > 0 && i + 1 < n && kind_of(p[i - 1]) != kBlank &&
          kind_of(p[i + 1]) != kBlank) {
        continue;
      }
      out.append(p + plain, i - plain);
      std::size_t next = i + 1;
      while (next < n && kind_of(p[next]) == kBlank) ++next;
      if (next < n && out.size() > start) out += ' ';
      plain = next;
      i = next - 1;
      continue;
    }
    const char c = p[i];
    out.append(p + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '<':
        out += "&lt;"sv;
        break;
      case '&':
        out += "&amp;"sv;
        break;
      case '~':  // strikethrough, pandoc's subscript
        out += "&#126;"sv;
        break;
      case '^':  // pandoc's superscript
        out += "&#94;"sv;
        break;
      case '$':  // pandoc's TeX math
        out += "&#36;"sv;
        break;
      case '@':  // pandoc's citations
        out += "&#64;"sv;
        break;
      case '{':  // Liquid's tags; pandoc's and kramdown's attributes
        out += "&#123;"sv;
        break;
      case '-':  // "--" and "..." are dashes and an ellipsis to pandoc
      case '.':
        // A blank or tab before it, folded or not, is no "-" or ".".
        if (i > 0 && p[i - 1] == c) out += '\\';
        out += c;
        break;
      default:
        out += '\\';
        out += c;
    }
  }
  out.append(p + plain, n - plain);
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
  using namespace std::string_view_literals;
  std::string out;
  out.reserve(8192);
  out += "# "sv;
  AppendEscaped(out, MonthTitle(page));
  out += "\n\n"sv;

  // Each day number is a reference link, labelled with the day's date; the
  // labels' definitions follow the table. The texts with a day's date are
  // made once for the page.
  std::string date;
  AppendDate(date, page.year, page.month, 1);
  DayText cell_end;  // after the number: "][2000-01-01]"
  cell_end.Add("]["sv);
  cell_end.AddDate(date);
  cell_end.Add("]"sv);
  DayText definition;  // "[2000-01-01]: #Day-2000-01-01"
  definition.Add("["sv);
  definition.AddDate(date);
  definition.Add("]: #Day-"sv);
  definition.AddDate(date);
  definition.Add("\n"sv);
  DayText heading_start;  // "\n## ", and with HTML anchors the anchor
  heading_start.Add("\n## "sv);
  if (anchors == Anchors::kHtml) {
    heading_start.Add("<a id=\"Day-"sv);
    heading_start.AddDate(date);
    heading_start.Add("\"></a>"sv);
  }
  DayText heading_end;  // with attributes " {#Day-2000-01-01}"; the LF
  if (anchors == Anchors::kAttributes) {
    heading_end.Add(" {#Day-"sv);
    heading_end.AddDate(date);
    heading_end.Add("}"sv);
  }
  heading_end.Add("\n"sv);
  DayText bare_date;
  bare_date.AddDate(date);
  DayHeadings headings(page);

  const auto cell_width = [&](const PageDay& day) { return CellWidth(day, date.size()); };
  const std::vector<int> widths = GridWidths(page, 1, cell_width);
  AppendGridHeader(out, page, widths);
  out += '|';
  for (const int width : widths) {
    out.append(static_cast<std::size_t>(width + 1), '-');
    out += ":|"sv;
  }
  out += '\n';
  for (const PageRow& row : page.rows) {
    AppendGridRow(out, page, row, widths, cell_width, [&](std::string& to, const PageDay& day) {
      // A day with events is bold.
      if (!day.events.empty()) to += "**"sv;
      to += '[';
      AppendDayNumber(to, day.day);
      to += cell_end.For(day.day);
      if (!day.events.empty()) to += "**"sv;
    });
  }
  if (!page.days.empty()) out += '\n';
  for (const PageDay& day : page.days) out += definition.For(day.day);

  for (std::size_t i = 0; i < page.days.size(); ++i) {
    const PageDay& day = page.days[i];
    out += heading_start.For(day.day);
    if (!AppendEscaped(out, headings.Of(day), !headings.on_one_line()))
      out += bare_date.For(day.day);
    out += heading_end.For(day.day);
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
      if (BodyJoinsEventList(day.body)) out += "\n<!-- -->\n"sv;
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
