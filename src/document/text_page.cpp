#include "document/text_page.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/event_lines.h"
#include "document/text_layout.h"
#include "language/utf8.h"
#include "numbers/numbers.h"

namespace velm {
namespace {

constexpr Channel kFile = Channel::kFile1;
constexpr Channel kScreen = Channel::kScreen;
constexpr Separator kContinue = Separator::kContinue;
constexpr Separator kEnd = Separator::kEnd;
constexpr int kGap = 3;        // blanks after each cell
constexpr int kNameWidth = 2;  // the narrowest column: two digits
constexpr std::string_view kJournalTail = "-- ";
constexpr std::string_view kEventMark = "*";     // after a grid day that has events
constexpr std::string_view kEventIndent = "  ";  // before each event line under a day

// What a line ends with: a plain line end, or one that the original line
// ends double with a CR (grid rows that end a week, the journal's lines).
enum class End { kPlain, kDoubled };

// One channel's view of the page: what it is written with and how its lines
// end.
struct Writer {
  Runtime& rt;
  Channel channel;
  const CalendarNames& names;
  const PageWords& words;
  std::string_view title;  // the locale's title of the month; empty: the name and the year
  LineEnds line_ends;
  bool week_numbers;
  int name_width;  // the width of a grid column's names and numbers
  bool marks;      // days with events are marked in the grid (the file, not the screen)

  // The width of the week-number column: two digits, or its header's.
  int WeekWidth() const { return std::max(kNameWidth, DisplayWidth(words.week_header)); }

  void Text(std::string_view text) const { PrintText(rt, channel, text, kContinue); }

  void LineEnd(End end) const {
    switch (line_ends) {
      case LineEnds::kOriginal:
        PrintText(rt, channel, end == End::kDoubled ? "\r" : "", kEnd);
        break;
      case LineEnds::kCrLf:
        PrintText(rt, channel, "", kEnd);
        break;
      case LineEnds::kLf:
        PrintText(rt, channel, "\n", kContinue);
        break;
    }
  }

  void Line(std::string_view text, End end) const {
    Text(text);
    LineEnd(end);
  }

  std::string CellFormat() const {
    return std::string(static_cast<std::size_t>(name_width), '#') + std::string(kGap, ' ');
  }
};

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void WriteGrid(const Writer& w, const MonthPage& page) {
  const auto m = static_cast<std::size_t>(page.month - 1);
  const int week_column = w.week_numbers ? w.WeekWidth() + kGap : 0;
  const int cell = w.name_width + kGap;

  // The title: the month's name, a comma and the year (or the locale's
  // title), centred over the grid (35 columns for velm's names; truncated
  // halves, no blank below column 2).
  const std::string title =
      !w.title.empty() ? std::string(w.title)
                       : TrimTrailingBlanks(w.names.month[m]) + "," + NumberText(page.year_value);
  const int width = kTextTitleWidth + week_column + 7 * (w.name_width - kNameWidth);
  const int column = (width - DisplayWidth(title)) / 2;
  w.Text(std::string(column > 1 ? static_cast<std::size_t>(column - 1) : 0, ' '));
  w.Line(title, End::kPlain);
  w.Line("", End::kPlain);

  // The header: each name right-aligned in its column, three blanks between.
  std::string header = w.week_numbers ? PadLeft(w.words.week_header, w.WeekWidth()) + "   " : "";
  for (int c = 0; c < 7; ++c) {
    if (c > 0) header += "   ";
    header += PadLeft(w.names.header[static_cast<std::size_t>(WeekdayOfColumn(c, page.week_start))],
                      w.name_width);
  }
  w.Line(header, End::kPlain);
  w.Line("", End::kPlain);

  // The rows: a row that ends a week ends at once; the last row, when open,
  // is ended by the journal's first line end.
  const std::string cell_format = w.CellFormat();
  if (page.rows.empty()) w.Text(std::string(static_cast<std::size_t>(page.lead * cell), ' '));
  for (std::size_t r = 0; r < page.rows.size(); ++r) {
    const PageRow& row = page.rows[r];
    if (w.week_numbers) {
      w.Text(std::string(static_cast<std::size_t>(w.WeekWidth() - kNameWidth), ' '));
      PrintFormatted(w.rt, w.channel, kTextCellFormat, static_cast<float>(row.week), kContinue);
    }
    int first = 0;
    if (r == 0) {
      first = page.lead;
      w.Text(std::string(static_cast<std::size_t>(first * cell), ' '));
    }
    int c = first;
    for (; c < 7 && row.cells[static_cast<std::size_t>(c)] != 0; ++c) {
      const int number = row.cells[static_cast<std::size_t>(c)];
      if (w.marks && static_cast<std::size_t>(number) <= page.days.size() &&
          !page.days[static_cast<std::size_t>(number - 1)].events.empty()) {
        // A day with events: kEventMark in the first blank after its number.
        PrintFormatted(w.rt, w.channel, std::string(static_cast<std::size_t>(w.name_width), '#'),
                       static_cast<float>(number), kContinue);
        w.Text(std::string(kEventMark) + std::string(kGap - 1, ' '));
      } else {
        PrintFormatted(w.rt, w.channel, cell_format, static_cast<float>(number), kContinue);
      }
    }
    if (c == 7) w.LineEnd(End::kDoubled);
  }
}

// The journal: its heading, then each day's line and the body lines under
// it, the page's (the file) or velm's default lines alone (the screen's
// first week).
void WriteJournal(const Writer& w, const MonthPage& page, bool screen) {
  const auto m = static_cast<std::size_t>(page.month - 1);
  w.LineEnd(End::kPlain);
  w.LineEnd(End::kPlain);
  if (w.title.empty()) {
    w.Text(kJournalHeading);
    w.Text(w.names.month[m]);
    w.Line(NumberText(page.year_value), End::kPlain);
  } else {
    w.Line(FillPlaceholder(w.words.journal_heading, w.title), End::kPlain);
  }

  const std::vector<PageDay>& days = JournalDays(page);
  for (std::size_t i = 0; i < days.size(); ++i) {
    const PageDay& day = days[i];
    const bool week_starts = i == 0 || ColumnOf(day.weekday, page.week_start) == 0;
    if (screen && i > 0 && week_starts) break;
    if (w.week_numbers && week_starts) {
      w.Line(FillPlaceholder(w.words.week_line, std::to_string(WeekNumber(day, page.week_start))),
             End::kDoubled);
    }
    w.Line(screen ? TextDayLine(day, w.names) : day.heading, End::kDoubled);
    if (!screen) {
      for (const DayEvent& event : day.events) {
        w.Line(std::string(kEventIndent) + PlainEventLine(event), End::kDoubled);
      }
      for (const std::string& line : day.body) w.Line(line, End::kDoubled);
    }
  }
}

// The screen: velm's names and words, its default day lines, plain line
// ends.
Writer ScreenWriter(Runtime& rt) {
  static const PageWords kEnglish;
  return {rt, kScreen, TextNames(), kEnglish, {}, LineEnds::kCrLf, false, kNameWidth, false};
}

int WidestName(const CalendarNames& names) {
  int widest = kNameWidth;
  for (const std::string& name : names.header) widest = std::max(widest, DisplayWidth(name));
  return widest;
}

}  // namespace

LineEnds TextLineEnds(LineEnds asked, bool ascii) {
  return asked == LineEnds::kOriginal && !ascii ? LineEnds::kCrLf : asked;
}

std::string TextDayLine(const PageDay& day, const CalendarNames& names) {
  return names.short_day[static_cast<std::size_t>(day.weekday)] +
         NumberText(static_cast<float>(day.day)) + " " + std::string(kJournalTail);
}

void WriteTextPage(Runtime& rt, const MonthPage& page, LineEnds line_ends) {
  const CalendarNames& names = *page.names;
  const Writer file{
      rt,  kFile, names, page.words, page.title, line_ends, page.week_numbers, WidestName(names),
      true};
  const Writer screen = ScreenWriter(rt);
  if (rt.has_screen) ClearScreen(rt.console);
  WriteGrid(file, page);
  if (rt.has_screen) WriteGrid(screen, page);
  WriteJournal(file, page, false);
  if (rt.has_screen) WriteJournal(screen, page, true);
  file.Line("", End::kDoubled);
}

void WriteTextEcho(Runtime& rt, const MonthPage& page) {
  if (!rt.has_screen) return;
  const Writer screen = ScreenWriter(rt);
  ClearScreen(rt.console);
  WriteGrid(screen, page);
  WriteJournal(screen, page, true);
}

}  // namespace velm
