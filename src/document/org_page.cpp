#include "document/org_page.h"

#include <string_view>
#include <vector>

#include "document/event_lines.h"
#include "document/markup.h"
#include "language/utf8.h"
#include "output/print.h"

namespace velm {
namespace {

// The characters a timestamp's day name cannot hold.
constexpr std::string_view kNotInDayName = "0123456789 -+]>\r\n";

}  // namespace

namespace {

// Appends the day's timestamp, "<2000-01-01 Sat>" or "[2000-01-01 Sat]";
// nothing for a year outside 0..9999. Returns false when it appended nothing.
bool AppendTimestamp(std::string& out, const PageDay& day, int month, std::int32_t year,
                     const CalendarNames& names, bool active) {
  constexpr std::int32_t kLastYear = 9999;
  if (year < 0 || year > kLastYear) return false;
  const auto w = static_cast<std::size_t>(day.weekday);
  std::string_view name = names.day_abbreviation[w];
  if (name.empty() || name.find_first_of(kNotInDayName) != std::string::npos) {
    name = EnglishNames().day_abbreviation[w];
  }
  out += active ? '<' : '[';
  AppendDate(out, year, month, day.day);
  out += ' ';
  out += name;
  out += active ? '>' : ']';
  return true;
}

}  // namespace

std::string OrgTimestamp(const PageDay& day, int month, std::int32_t year,
                         const CalendarNames& names) {
  std::string stamp;
  AppendTimestamp(stamp, day, month, year, names, true);
  return stamp;
}

void WriteOrgPage(Runtime& rt, const MonthPage& page, const OrgForm& form) {
  const CalendarNames& names = *page.names;
  std::string out;
  out.reserve(4096);
  if (!form.grid_links) {
    out += "#+OPTIONS: toc:nil\n";
  } else if (form.starts_file) {
    out += "#+OPTIONS: toc:nil num:nil\n";
  }
  out += "* ";
  out += MonthTitle(page);
  out += "\n\n";

  // The dates of a page share all but their last two characters.
  std::string date;
  AppendDate(date, page.year, page.month, 1);
  const std::string_view month_part = std::string_view(date).substr(0, date.size() - 2);
  const auto append_date = [&](std::string& to, int day) {
    to += month_part;
    to += static_cast<char>('0' + day / 10);
    to += static_cast<char>('0' + day % 10);
  };
  // A day's cell: its number, or with grid links a link to its heading
  // ("[[#Day-2000-01-01][1]]"); bold on a day with events.
  const auto cell_width = [&](const PageDay& day) {
    int width = day.day < 10 ? 1 : 2;
    if (form.grid_links) width += 11 + static_cast<int>(date.size());
    return width + (day.events.empty() ? 0 : 2);
  };
  const auto append_cell = [&](std::string& to, const PageDay& day) {
    if (!day.events.empty()) to += '*';
    if (form.grid_links) {
      to += "[[#Day-";
      append_date(to, day.day);
      to += "][";
    }
    AppendNumber(to, day.day);
    if (form.grid_links) to += "]]";
    if (!day.events.empty()) to += '*';
  };
  // The cookie row stands under the header rule; its cells count for the
  // columns' widths.
  constexpr std::string_view kRightCookie = "<r>";
  const std::vector<int> widths =
      GridWidths(page, static_cast<int>(kRightCookie.size()), cell_width);
  AppendGridHeader(out, page, widths);
  out += '|';
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (c > 0) out += '+';
    out.append(static_cast<std::size_t>(widths[c] + 2), '-');
  }
  out += "|\n";
  out += '|';
  for (const int width : widths) {
    out += ' ';
    AppendPadded(out, kRightCookie, width);
    out += " |";
  }
  out += '\n';
  for (const PageRow& row : page.rows) AppendGridRow(out, page, row, widths, cell_width, append_cell);
  out += '\n';

  for (std::size_t i = 0; i < page.days.size(); ++i) {
    const PageDay& day = page.days[i];
    out += "** ";
    AppendCollapsedBlanks(out, day.heading);
    // The events' timestamps are active whatever the day's is.
    out += ' ';
    if (!AppendTimestamp(out, day, page.month, page.year, names, !form.inactive_day_stamps)) {
      out.pop_back();
    }
    out += '\n';
    if (form.grid_links) {
      out += ":PROPERTIES:\n:CUSTOM_ID: Day-";
      append_date(out, day.day);
      out += "\n:END:\n";
    }
    if (const std::string week = WeekLine(page, i); !week.empty()) {
      out += week;
      out += '\n';
    }
    for (const std::string& line : day.body) {
      out += line;
      out += '\n';
      FlushLongPart(rt, out);
    }
    // The events after the body, which is the day's own text.
    const std::string stamp =
        day.events.empty() ? std::string() : OrgTimestamp(day, page.month, page.year, names);
    for (const DayEvent& event : day.events) {
      out += "*** ";
      out += OrgEventHeading(event, stamp);
      out += '\n';
      if (const std::string location = OrgLocation(event.location); !location.empty()) {
        out += ":PROPERTIES:\n:LOCATION: ";
        out += location;
        out += "\n:END:\n";
      }
    }
    FlushLongPart(rt, out);
  }
  FlushPart(rt, out);
}

}  // namespace velm
