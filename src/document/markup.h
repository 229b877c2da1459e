// What the markdown and org pages share: the grid's widths and rows, the
// day headings' texts, and pages handed to file channel 1 in parts.
#pragma once

#include <algorithm>
#include <cstdint>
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

// Returns the heading text on one line: every run of blanks and tabs becomes
// one blank, with none at either end.
std::string CollapseBlanks(std::string_view text);

// The "Week N" line of a day that starts a week (or the month) on a page
// with week numbers, else empty.
std::string WeekLine(const MonthPage& page, std::size_t index);

// --- the page as one text, written at once ---
//
// The writers build a whole page in a text of their own and hand it to the
// file channel in one piece: a long run writes hundreds of megabytes, and a
// print statement per line or a text per cell would cost more than the
// bytes.

// Hands the text to file channel 1 and empties it once it holds more than
// 64 KiB, so that a page of long body lines costs no more memory than its
// longest line and this. Raises the file channel's errors.
void FlushLongPart(Runtime& rt, std::string& out);

// Hands the rest of the text to file channel 1. Raises the file channel's
// errors.
void FlushPart(Runtime& rt, std::string& out);

// The days' headings of a page: their own, or the texts the page's heading
// format gives them (MonthPage::heading_format), made one at a time.
class DayHeadings {
 public:
  explicit DayHeadings(const MonthPage& page);
  // Returns the day's heading, valid until the next call.
  std::string_view Of(const PageDay& day);
  // Appends the day's heading with its blanks collapsed (CollapseBlanks).
  void AppendCollapsed(std::string& out, const PageDay& day);
  // True when every heading is on one line as CollapseBlanks makes it.
  bool on_one_line() const { return on_one_line_; }

 private:
  const MonthPage& page_;
  DayFormat format_;  // the heading format for the page's month
  std::size_t most_bytes_ = 0;
  bool on_one_line_ = false;  // DayFormat::OnOneLine
  std::string text_;
};

// Appends the text with its blanks collapsed, as CollapseBlanks returns it.
void AppendCollapsedBlanks(std::string& out, std::string_view text);

// Appends the date as markdown's labels and org's timestamps write it:
// "2000-01-01", "-044-03-15" (the year in four places, a sign taking one).
void AppendDate(std::string& out, std::int32_t year, int month, int day);

// Appends the number in decimal.
void AppendNumber(std::string& out, std::int64_t value);

// Appends a day of the month, 1..31, in decimal.
inline void AppendDayNumber(std::string& out, int day) {
  if (day >= 10) out += static_cast<char>('0' + day / 10);
  out += static_cast<char>('0' + day % 10);
}

// A text that holds a page's date ("2000-01-01", AppendDate) in one or two
// places, its day rewritten for each day: the dates of a page share all but
// their last two characters, and a page writes a few such texts a day.
class DayText {
 public:
  void Add(std::string_view text) { text_ += text; }
  // Adds the page's date: once or twice.
  void AddDate(std::string_view date) {
    text_ += date;
    if (dates_ < 2) day_at_[dates_++] = text_.size() - 2;
  }
  // Returns the text with the day's date, valid until the next call.
  std::string_view For(int day) {
    for (std::size_t i = 0; i < dates_; ++i) {
      text_[day_at_[i]] = static_cast<char>('0' + day / 10);
      text_[day_at_[i] + 1] = static_cast<char>('0' + day % 10);
    }
    return text_;
  }

 private:
  std::string text_;
  std::size_t day_at_[2] = {0, 0};
  std::size_t dates_ = 0;
};

// Appends blanks up to width display columns, then the text (PadLeft).
void AppendPadded(std::string& out, std::string_view text, int width);

// Returns the widths of the grid's columns in display columns, the week's
// first when the page shows week numbers: the widest of the column's header
// name, its cells (cell_width of each day, the week's number) and least.
template <typename CellWidth>
std::vector<int> GridWidths(const MonthPage& page, int least, CellWidth cell_width);

// Appends the grid's header row: "| " and " |" around the names, each padded
// on the left to its column's width, " | " between them, and an LF.
void AppendGridHeader(std::string& out, const MonthPage& page, const std::vector<int>& widths);

// Appends one row of the grid as the header is written, each day's cell the
// text append_cell appends (cell_width columns wide), empty outside the
// month.
template <typename CellWidth, typename AppendCell>
void AppendGridRow(std::string& out, const MonthPage& page, const PageRow& row,
                   const std::vector<int>& widths, CellWidth cell_width, AppendCell append_cell);

// --- template definitions ---

template <typename CellWidth>
std::vector<int> GridWidths(const MonthPage& page, int least, CellWidth cell_width) {
  const std::size_t first = page.week_numbers ? 1 : 0;
  std::vector<int> widths(first + 7, least);
  if (page.week_numbers) {
    widths[0] = std::max(least, DisplayWidth(page.words.week_header));
    for (const PageRow& row : page.rows) {
      widths[0] = std::max(widths[0], static_cast<int>(std::to_string(row.week).size()));
    }
  }
  for (int c = 0; c < 7; ++c) {
    const std::string& name =
        page.names->header[static_cast<std::size_t>(WeekdayOfColumn(c, page.week_start))];
    int& width = widths[first + static_cast<std::size_t>(c)];
    width = std::max(width, DisplayWidth(name));
    for (const PageRow& row : page.rows) {
      const int day = row.cells[static_cast<std::size_t>(c)];
      if (day != 0)
        width = std::max(width, cell_width(page.days[static_cast<std::size_t>(day - 1)]));
    }
  }
  return widths;
}

template <typename CellWidth, typename AppendCell>
void AppendGridRow(std::string& out, const MonthPage& page, const PageRow& row,
                   const std::vector<int>& widths, CellWidth cell_width, AppendCell append_cell) {
  out += '|';
  std::size_t column = 0;
  if (page.week_numbers) {
    const std::string week = std::to_string(row.week);
    out += ' ';
    out.append(static_cast<std::size_t>(std::max(0, widths[0] - static_cast<int>(week.size()))),
               ' ');
    out += week;
    out += " |";
    column = 1;
  }
  for (const int day : row.cells) {
    const int width = widths[column++];
    out += ' ';
    if (day == 0) {
      out.append(static_cast<std::size_t>(width), ' ');
    } else {
      const PageDay& page_day = page.days[static_cast<std::size_t>(day - 1)];
      out.append(static_cast<std::size_t>(std::max(0, width - cell_width(page_day))), ' ');
      append_cell(out, page_day);
    }
    out += " |";
  }
  out += '\n';
}

}  // namespace velm
