#include "document/markdown_page.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <iterator>

#include "document/event_lines.h"
#include "document/markup.h"

namespace velm {
namespace {

// Markup characters that CommonMark and Python-Markdown both unescape.
constexpr std::string_view kBackslashed = "\\`*_[]{}#!>";

// The day's date: 2000-01-01, -044-03-15.
void AppendDate(std::string& out, std::int32_t year, int month, int day) {
  fmt::format_to(std::back_inserter(out), FMT_COMPILE("{:04}-{:02}-{:02}"), year, month, day);
}

}  // namespace

std::string EscapeMarkdownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char previous = 0;
  for (const char c : text) {
    const char before = previous;
    previous = c;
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
      case '-':  // "--" and "..." are dashes and an ellipsis to pandoc
      case '.':
        if (before == c) out += '\\';
        out += c;
        break;
      default:
        if (kBackslashed.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
  }
  return out;
}

std::string DayAnchor(std::int32_t year, int month, int day) {
  std::string id = "Day-";
  AppendDate(id, year, month, day);
  return id;
}

std::string MonthAnchor(std::int32_t year, int month) {
  std::string id = "Month-";
  fmt::format_to(std::back_inserter(id), FMT_COMPILE("{:04}-{:02}"), year, month);
  return id;
}

void WriteMarkdownPage(Runtime& rt, const MonthPage& page) {
  WriteLfLine(rt, "# " + EscapeMarkdownText(MonthTitle(page)));
  WriteLfLine(rt, "");
  // Each day number is a reference link, labelled with the day's date; the
  // labels' definitions follow the table.
  std::string label;
  const TextTable table = GridTable(page, [&](const PageDay& day) {
    label.clear();
    AppendDate(label, page.year, page.month, day.day);
    // A day with events is bold.
    const char* bold = day.events.empty() ? "" : "**";
    return bold + ("[" + std::to_string(day.day) + "][" + label + "]") + bold;
  });
  WriteTableRow(rt, table.rows.front(), table.widths);
  std::string rule = "|";
  for (const int width : table.widths) {
    rule += std::string(static_cast<std::size_t>(width + 1), '-') + ":|";
  }
  WriteLfLine(rt, rule);
  for (std::size_t r = 1; r < table.rows.size(); ++r)
    WriteTableRow(rt, table.rows[r], table.widths);
  if (!page.days.empty()) WriteLfLine(rt, "");
  std::string line;
  for (const PageDay& day : page.days) {
    line = "[";
    AppendDate(line, page.year, page.month, day.day);
    line += "]: #" + DayAnchor(page.year, page.month, day.day);
    WriteLfLine(rt, line);
  }

  for (std::size_t i = 0; i < page.days.size(); ++i) {
    const PageDay& day = page.days[i];
    std::string text = CollapseBlanks(day.heading);
    if (text.empty()) AppendDate(text, page.year, page.month, day.day);
    WriteLfLine(rt, "");
    WriteLfLine(rt, "## <a id=\"" + DayAnchor(page.year, page.month, day.day) + "\"></a>" +
                        EscapeMarkdownText(text));
    if (const std::string week = WeekLine(page, i); !week.empty()) {
      WriteLfLine(rt, "");
      WriteLfLine(rt, week);
    }
    if (!day.events.empty()) {
      WriteLfLine(rt, "");
      for (const DayEvent& event : day.events) WriteLfLine(rt, MarkdownEventItem(event));
    }
    if (!day.body.empty()) {
      WriteLfLine(rt, "");
      for (const std::string& body_line : day.body) WriteLfLine(rt, body_line);
    }
  }
  WriteLfLine(rt, "");
}

}  // namespace velm
