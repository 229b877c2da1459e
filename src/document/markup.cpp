#include "document/markup.h"

#include "output/print.h"

namespace velm {

const DayFormat& DayHeadingFormat(const PageOptions& options) {
  static const DayFormat kDefault = DayFormat::Parse("%A, %-d %B %Y");
  return options.day ? *options.day : kDefault;
}

std::string DayHeadingText(const MonthPage& page, const PageDay& day, const PageOptions& options,
                           const CalendarNames& names) {
  const std::string text = DayHeadingFormat(options).Render(day, page.month, page.year, names);
  std::string collapsed;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
    } else {
      collapsed += c;
    }
  }
  if (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  return collapsed;
}

void WriteLfLine(Runtime& rt, std::string_view text) {
  PrintText(rt, Channel::kFile1, text, Separator::kContinue);
  PrintText(rt, Channel::kFile1, "\n", Separator::kContinue);
}

void WriteTableRow(Runtime& rt, const std::vector<std::string>& cells,
                   const std::vector<int>& widths) {
  std::string line = "|";
  for (std::size_t c = 0; c < cells.size(); ++c) line += " " + PadLeft(cells[c], widths[c]) + " |";
  WriteLfLine(rt, line);
}

std::string WeekLine(const MonthPage& page, std::size_t index, const PageOptions& options) {
  const PageDay& day = page.days[index];
  if (!options.week_numbers || (index > 0 && ColumnOf(day.weekday, page.week_start) != 0)) {
    return {};
  }
  return "Week " + std::to_string(WeekNumber(day, page.week_start));
}

}  // namespace velm
