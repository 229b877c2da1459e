// What the markdown and org pages share: the grid as rows of cell texts,
// the day headings' texts, and lines written with LF through file channel 1.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "document/names.h"
#include "document/page.h"
#include "document/page_options.h"
#include "document/utf8.h"
#include "output/runtime.h"

namespace velm {

// A table of cells, the header row first, and each column's width in display
// columns (the widest of its cells).
struct TextTable {
  std::vector<std::vector<std::string>> rows;
  std::vector<int> widths;
};

// Returns the table of the grid: the header (with "Wk" first when week
// numbers are asked for), then one row per week, each day's cell the text
// day_cell gives it and an empty text outside the month.
template <typename DayCell>
TextTable GridTable(const MonthPage& page, const PageOptions& options, const CalendarNames& names,
                    DayCell day_cell);

// Returns the format of the day headings: the options' day format, or by
// default "%A, %-d %B %Y" ("Saturday, 1 January 2000").
const DayFormat& DayHeadingFormat(const PageOptions& options);

// Returns the text of the day's heading in its format; every run of blanks
// and tabs becomes one blank, with none at either end.
std::string DayHeadingText(const MonthPage& page, const PageDay& day, const PageOptions& options,
                           const CalendarNames& names);

// Writes the text and an LF to file channel 1. Raises the file channel's
// errors.
void WriteLfLine(Runtime& rt, std::string_view text);

// Writes a row of a table: "| " and " |" around the cells, each padded on
// the left to its column's width, " | " between them.
void WriteTableRow(Runtime& rt, const std::vector<std::string>& cells,
                   const std::vector<int>& widths);

// The "Week N" line of a day that starts a week (or the month), else empty.
std::string WeekLine(const MonthPage& page, std::size_t index, const PageOptions& options);

// --- template definitions ---

template <typename DayCell>
TextTable GridTable(const MonthPage& page, const PageOptions& options, const CalendarNames& names,
                    DayCell day_cell) {
  TextTable table;
  std::vector<std::string> header;
  if (options.week_numbers) header.emplace_back("Wk");
  for (int c = 0; c < 7; ++c) {
    header.push_back(names.header[static_cast<std::size_t>(WeekdayOfColumn(c, page.week_start))]);
  }
  table.rows.push_back(std::move(header));
  for (const PageRow& row : page.rows) {
    std::vector<std::string> cells;
    if (options.week_numbers) cells.push_back(std::to_string(row.week));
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
