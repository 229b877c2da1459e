// What the markdown and org pages share: the grid as rows of cell texts,
// the day headings' texts, and lines written with LF through file channel 1.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "document/day_format.h"
#include "document/page.h"
#include "language/utf8.h"
#include "output/runtime.h"

namespace velm {

// The day headings' format when the user gives none: "Saturday, 1 January
// 2000".
inline constexpr std::string_view kMarkupDayFormat = "%A, %-d %B %Y";

// A table of cells, the header row first, and each column's width in display
// columns (the widest of its cells).
struct TextTable {
  std::vector<std::vector<std::string>> rows;
  std::vector<int> widths;
};

// Returns the table of the grid: the header (with "Wk" first when the page
// shows week numbers), then one row per week, each day's cell the text
// day_cell gives it and an empty text outside the month.
template <typename DayCell>
TextTable GridTable(const MonthPage& page, DayCell day_cell);

// Returns the heading text on one line: every run of blanks and tabs becomes
// one blank, with none at either end.
std::string CollapseBlanks(std::string_view text);

// Writes the text and an LF to file channel 1. Raises the file channel's
// errors.
void WriteLfLine(Runtime& rt, std::string_view text);

// Writes a row of a table: "| " and " |" around the cells, each padded on
// the left to its column's width, " | " between them.
void WriteTableRow(Runtime& rt, const std::vector<std::string>& cells,
                   const std::vector<int>& widths);

// The "Week N" line of a day that starts a week (or the month) on a page
// with week numbers, else empty.
std::string WeekLine(const MonthPage& page, std::size_t index);

// --- template definitions ---

template <typename DayCell>
TextTable GridTable(const MonthPage& page, DayCell day_cell) {
  TextTable table;
  std::vector<std::string> header;
  if (page.week_numbers) header.push_back(page.words.week_header);
  for (int c = 0; c < 7; ++c) {
    header.push_back(
        page.names->header[static_cast<std::size_t>(WeekdayOfColumn(c, page.week_start))]);
  }
  table.rows.push_back(std::move(header));
  for (const PageRow& row : page.rows) {
    std::vector<std::string> cells;
    if (page.week_numbers) cells.push_back(std::to_string(row.week));
    for (const int day : row.cells) {
      cells.push_back(day == 0 ? std::string()
                               : day_cell(page.days[static_cast<std::size_t>(day - 1)]));
    }
    table.rows.push_back(std::move(cells));
  }
  table.widths.assign(table.rows.front().size(), 1);
  for (const auto& cells : table.rows) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      table.widths[c] = std::max(table.widths[c], DisplayWidth(cells[c]));
    }
  }
  return table;
}

}  // namespace velm
