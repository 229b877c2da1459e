#include "document/markdown_page.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <string_view>
#include <utility>
#include <vector>

#include "document/markup.h"

namespace velm {
namespace {

// The characters that could start markup inside a heading or a table cell.
constexpr std::string_view kMarkupCharacters = "\\`*_[]<>!&~#|";

std::string Escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (kMarkupCharacters.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

void WriteMarkdownPage(Runtime& rt, const MonthPage& page, const PageOptions& options,
                       const CalendarNames& names, HeadingIds& ids) {
  const auto m = static_cast<std::size_t>(page.month - 1);
  // The ids in the order of the headings: the title's, then each day's and
  // those of the body's headings under it.
  ids.StartPage(page.year);
  const std::string title = names.month[m] + " " + std::to_string(page.year);
  ids.Add(title);
  std::vector<std::string> labels;  // each day's date: 2000-01-01
  std::vector<std::string> headings;
  std::vector<std::string> day_ids;
  labels.reserve(page.days.size());
  headings.reserve(page.days.size());
  day_ids.reserve(page.days.size());
  for (const PageDay& day : page.days) {
    labels.push_back(fmt::format(FMT_COMPILE("{:04}-{:02}-{:02}"), page.year, page.month, day.day));
    std::string heading = DayHeadingText(page, day, options, names);
    std::string slug = HeadingSlug(heading);
    // A heading without an id cannot be linked to: one whose text gives
    // none gets the day's date after it.
    if (slug.empty()) {
      heading += (heading.empty() ? "" : " ") + labels.back();
      slug = HeadingSlug(heading);
    }
    day_ids.push_back(ids.AddSlug(slug));
    headings.push_back(std::move(heading));
    for (const std::string& body : ids.body()) ids.AddSlug(body);
  }

  WriteLfLine(rt, "# " + Escape(title));
  WriteLfLine(rt, "");
  // Each day number is a reference link, labelled with the day's date; the
  // labels' definitions follow the table.
  const TextTable table = GridTable(page, options, names, [&](const PageDay& day) {
    return "[" + std::to_string(day.day) + "][" + labels[static_cast<std::size_t>(day.day - 1)] +
           "]";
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
  for (const PageDay& day : page.days) {
    const auto d = static_cast<std::size_t>(day.day - 1);
    WriteLfLine(rt, "[" + labels[d] + "]: #" + day_ids[d]);
  }

  for (std::size_t i = 0; i < page.days.size(); ++i) {
    WriteLfLine(rt, "");
    WriteLfLine(rt, "## " + Escape(headings[i]));
    if (const std::string week = WeekLine(page, i, options); !week.empty()) {
      WriteLfLine(rt, "");
      WriteLfLine(rt, week);
    }
    if (!options.body.empty()) {
      WriteLfLine(rt, "");
      for (const std::string& line : options.body) WriteLfLine(rt, line);
    }
  }
  WriteLfLine(rt, "");
}

}  // namespace velm
