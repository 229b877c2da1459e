#include "document/org_page.h"

#include <algorithm>
#include <array>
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

// Returns the name a timestamp gives the weekday (0 = Sunday): the names'
// abbreviation, or the English one where that is empty or could not be read
// back from a timestamp.
std::string_view StampDayName(const CalendarNames& names, int weekday) {
  const auto w = static_cast<std::size_t>(weekday);
  const std::string_view name = names.day_abbreviation[w];
  if (name.empty() || name.find_first_of(kNotInDayName) != std::string::npos) {
    return EnglishNames().day_abbreviation[w];
  }
  return name;
}

// True for the years a timestamp can be written for.
bool StampYear(std::int32_t year) {
  constexpr std::int32_t kLastYear = 9999;
  return year >= 0 && year <= kLastYear;
}

// Appends the day's timestamp, "<2000-01-01 Sat>" or "[2000-01-01 Sat]";
// nothing for a year outside 0..9999. Returns false when it appended nothing.
bool AppendTimestamp(std::string& out, const PageDay& day, int month, std::int32_t year,
                     const CalendarNames& names, bool active) {
  if (!StampYear(year)) return false;
  out += active ? '<' : '[';
  AppendDate(out, year, month, day.day);
  out += ' ';
  out += StampDayName(names, day.weekday);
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

namespace {

// Appends the page's grid: the header, the rule, the cookie row and a row a
// week. date is the page's first day's (AppendDate).
void AppendOrgGrid(std::string& out, const MonthPage& page, const OrgForm& form,
                   std::string_view date) {
  using namespace std::string_view_literals;
  DayText link_start;  // "[[#Day-2000-01-01]["
  link_start.Add("[[#Day-"sv);
  link_start.AddDate(date);
  link_start.Add("]["sv);
  // A day's cell: its number, or with grid links a link to its heading
  // ("[[#Day-2000-01-01][1]]"); bold on a day with events.
  const auto cell_width = [&](const PageDay& day) {
    int width = day.day < 10 ? 1 : 2;
    if (form.grid_links) width += 11 + static_cast<int>(date.size());
    return width + (day.events.empty() ? 0 : 2);
  };
  const auto append_cell = [&](std::string& to, const PageDay& day) {
    if (!day.events.empty()) to += '*';
    if (form.grid_links) to += link_start.For(day.day);
    AppendDayNumber(to, day.day);
    if (form.grid_links) to += "]]"sv;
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
  out += "|\n"sv;
  out += '|';
  for (const int width : widths) {
    out += ' ';
    AppendPadded(out, kRightCookie, width);
    out += " |"sv;
  }
  out += '\n';
  for (const PageRow& row : page.rows)
    AppendGridRow(out, page, row, widths, cell_width, append_cell);
}

}  // namespace

void WriteOrgPage(Runtime& rt, const MonthPage& page, const OrgForm& form, OrgGrids* grids) {
  using namespace std::string_view_literals;
  const CalendarNames& names = *page.names;
  std::string out;
  out.reserve(8192);
  if (!form.grid_links) {
    out += "#+OPTIONS: toc:nil\n"sv;
  } else if (form.starts_file) {
    out += "#+OPTIONS: toc:nil num:nil\n"sv;
  }
  out += "* "sv;
  out += MonthTitle(page);
  out += "\n\n"sv;

  // The texts with a day's date are made once for the page.
  std::string date;
  AppendDate(date, page.year, page.month, 1);
  const bool same_grid = !form.grid_links && !page.week_numbers && page.length >= 28 &&
                         page.length <= 31 &&
                         std::all_of(page.days.begin(), page.days.end(),
                                     [](const PageDay& day) { return day.events.empty(); });
  if (grids != nullptr && same_grid) {
    std::string& grid =
        grids->by_lead_and_length[static_cast<std::size_t>(page.lead * 4 + page.length - 28)];
    if (grid.empty()) AppendOrgGrid(grid, page, form, date);
    out += grid;
  } else {
    AppendOrgGrid(out, page, form, date);
  }
  out += '\n';

  DayText custom_id;  // the heading's properties with grid links
  custom_id.Add(":PROPERTIES:\n:CUSTOM_ID: Day-"sv);
  custom_id.AddDate(date);
  custom_id.Add("\n:END:\n"sv);
  // The heading's timestamp, " <2000-01-01 Sat>", its weekday's name put in
  // for each day; the events' timestamps are active whatever the day's is.
  const bool stamped = StampYear(page.year);
  const bool active = !form.inactive_day_stamps;
  DayText stamp_start;  // " <2000-01-01"
  stamp_start.Add(active ? " <"sv : " ["sv);
  stamp_start.AddDate(date);
  std::array<std::string, 7> stamp_ends;  // by weekday: " Sat>" and the LF
  for (int w = 0; w < 7; ++w) {
    std::string& end = stamp_ends[static_cast<std::size_t>(w)];
    end += ' ';
    end += StampDayName(names, w);
    end += active ? ">\n"sv : "]\n"sv;
  }
  DayHeadings headings(page);

  for (std::size_t i = 0; i < page.days.size(); ++i) {
    const PageDay& day = page.days[i];
    out += "** "sv;
    headings.AppendCollapsed(out, day);
    if (stamped) {
      out += stamp_start.For(day.day);
      out += stamp_ends[static_cast<std::size_t>(day.weekday)];
    } else {
      out += '\n';
    }
    if (form.grid_links) out += custom_id.For(day.day);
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
      out += "*** "sv;
      out += OrgEventHeading(event, stamp);
      out += '\n';
      if (const std::string location = OrgLocation(event.location); !location.empty()) {
        out += ":PROPERTIES:\n:LOCATION: "sv;
        out += location;
        out += "\n:END:\n"sv;
      }
    }
    FlushLongPart(rt, out);
  }
  FlushPart(rt, out);
}

}  // namespace velm
