/*
 * Builds the pieces of a month's page by appending them to the caller's string, and hands that
 * string to file channel 1 when it grows long or the page ends. Headings come from DayHeadings,
 * which uses the day's own text or formats one, and AppendCollapsed folds their blanks, skipping
 * the work when a scan finds none to fold. The grid's header needs column widths computed
 * beforehand, since it only pads to them.
 */
#include "document/markup.h"

#include <charconv>
#include <cstring>

#include "output/print.h"

namespace velm {

std::string CollapseBlanks(std::string_view text) {
  std::string collapsed;
  AppendCollapsedBlanks(collapsed, text);
  return collapsed;
}

void FlushLongPart(Runtime& rt, std::string& out) {
  constexpr std::size_t kLongPart = 64 * 1024;
  if (out.size() > kLongPart) FlushPart(rt, out);
}

void FlushPart(Runtime& rt, std::string& out) {
  PrintText(rt, Channel::kFile1, out, Separator::kContinue);
  out.clear();
}

namespace {

// True when the text has nothing to collapse: no tab, no blank at either end
// or after another, as most headings are.
bool OnOneLine(std::string_view text) {
  if (text.empty()) return true;
  if (text.front() == ' ' || text.back() == ' ') return false;
  const char* const begin = text.data();
  const std::size_t n = text.size();
  // Even a single tab between words counts, as it has to become a blank.
  if (std::memchr(begin, '\t', n) != nullptr) return false;
  // No blank is the last byte: each has one after it.
  for (auto* blank = static_cast<const char*>(std::memchr(begin, ' ', n)); blank != nullptr;
       blank = static_cast<const char*>(
           std::memchr(blank + 1, ' ', n - static_cast<std::size_t>(blank + 1 - begin)))) {
    if (blank[1] == ' ') return false;
  }
  return true;
}

}  // namespace

void AppendCollapsedBlanks(std::string& out, std::string_view text) {
  if (OnOneLine(text)) {
    out += text;
    return;
  }
  // Runs of other characters are appended whole, one blank between them.
  const std::size_t start = out.size();
  // The blank is written only once another character follows, so blanks at the end leave nothing
  // behind. "\ta \tb" gives "a b": the first tab sets no blank because nothing is appended yet,
  // and the two after "a" set it once.
  bool blank = false;     // a blank is due before the next character
  std::size_t plain = 0;  // the start of the run of other characters
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ' && text[i] != '\t') {
      if (blank) {
        out += ' ';
        blank = false;
      }
      continue;
    }
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    blank = out.size() > start;
  }
  out.append(text.data() + plain, text.size() - plain);
}

// Keeps a reference, so the page must outlive this object. Without a heading format on_one_line_
// stays false, as nothing is known of the days' own texts.
DayHeadings::DayHeadings(const MonthPage& page) : page_(page) {
  if (page.heading_format != nullptr) {
    format_ = page.heading_format->ForMonth(page.month, page.year, *page.names);
    most_bytes_ = format_.MostBytes(*page.names);
    on_one_line_ = format_.OnOneLine(*page.names);
  }
}

// The view points into the day itself or into text_, which AppendCollapsed may overwrite too.
std::string_view DayHeadings::Of(const PageDay& day) {
  if (page_.heading_format == nullptr) return day.heading;
  text_.clear();
  format_.AppendTo(text_, day, page_.month, page_.year, *page_.names, most_bytes_);
  return text_;
}

void DayHeadings::AppendCollapsed(std::string& out, const PageDay& day) {
  if (page_.heading_format == nullptr) {
    AppendCollapsedBlanks(out, day.heading);
    return;
  }
  // Made in place, and made again with its blanks collapsed when it has
  // some to collapse.
  const std::size_t at = out.size();
  format_.AppendTo(out, day, page_.month, page_.year, *page_.names, most_bytes_);
  if (on_one_line_ || OnOneLine(std::string_view(out).substr(at))) return;
  // Copied out first, because AppendCollapsedBlanks would otherwise read from the string it is
  // growing.
  text_.assign(out, at);
  out.resize(at);
  AppendCollapsedBlanks(out, text_);
}

void AppendNumber(std::string& out, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end.ptr);
}

void AppendDate(std::string& out, std::int32_t year, int month, int day) {
  // As {:04}-{:02}-{:02} writes it: the sign counts among the four places.
  char digits[16];
  // Widened before the sign is dropped, as the lowest 32-bit year has no positive counterpart in
  // 32 bits.
  const std::int64_t magnitude = year < 0 ? -static_cast<std::int64_t>(year) : year;
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude);
  const auto length = static_cast<std::size_t>(end.ptr - digits);
  std::size_t places = 4;
  if (year < 0) {
    out += '-';
    places = 3;
  }
  // Pads but never cuts: year 5 gives "0005", -44 gives "-044" and 12345 keeps its five digits.
  if (length < places) out.append(places - length, '0');
  out.append(digits, length);
  // Month and day take two digits each, so the text always ends in "-" and the day, which DayText
  // and MonthAnchor rely on.
  const char pairs[] = {
      '-', static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10),
      '-', static_cast<char>('0' + day / 10),   static_cast<char>('0' + day % 10)};
  out.append(pairs, sizeof pairs);
}

void AppendPadded(std::string& out, std::string_view text, int width) {
  const int have = DisplayWidth(text);
  // Text wider than the column is appended whole and pushes the row out.
  if (have < width) out.append(static_cast<std::size_t>(width - have), ' ');
  out += text;
}

void AppendGridHeader(std::string& out, const MonthPage& page, const std::vector<int>& widths) {
  out += '|';
  std::size_t column = 0;
  // Each call takes the next width, so the week's cell must come first, in the order GridWidths
  // returns them.
  const auto cell = [&](std::string_view name) {
    out += ' ';
    AppendPadded(out, name, widths[column++]);
    out += " |";
  };
  if (page.week_numbers) cell(page.words.week_header);
  for (int c = 0; c < 7; ++c) {
    cell(page.names->header[static_cast<std::size_t>(WeekdayOfColumn(c, page.week_start))]);
  }
  out += '\n';
}

std::string WeekLine(const MonthPage& page, std::size_t index) {
  const PageDay& day = page.days[index];
  // The page's first day gets a line even in midweek; later days only in the grid's first column.
  if (!page.week_numbers || (index > 0 && ColumnOf(day.weekday, page.week_start) != 0)) {
    return {};
  }
  return FillPlaceholder(page.words.week_line, std::to_string(WeekNumber(day, page.week_start)));
}

}  // namespace velm
