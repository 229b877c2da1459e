#include "document/markup.h"

#include "output/print.h"

namespace velm {

std::string CollapseBlanks(std::string_view text) {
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

std::string WeekLine(const MonthPage& page, std::size_t index) {
  const PageDay& day = page.days[index];
  if (!page.week_numbers || (index > 0 && ColumnOf(day.weekday, page.week_start) != 0)) {
    return {};
  }
  return FillPlaceholder(page.words.week_line, std::to_string(WeekNumber(day, page.week_start)));
}

}  // namespace velm
