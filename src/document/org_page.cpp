#include "document/org_page.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <string_view>
#include <vector>

#include "document/event_lines.h"
#include "document/markup.h"
#include "language/utf8.h"

namespace velm {
namespace {

// The characters a timestamp's day name cannot hold.
constexpr std::string_view kNotInDayName = "0123456789 -+]>\r\n";

}  // namespace

std::string OrgTimestamp(const PageDay& day, int month, std::int32_t year,
                         const CalendarNames& names) {
  constexpr std::int32_t kLastYear = 9999;
  if (year < 0 || year > kLastYear) return {};
  const auto w = static_cast<std::size_t>(day.weekday);
  std::string name = names.day_abbreviation[w];
  if (name.empty() || name.find_first_of(kNotInDayName) != std::string::npos) {
    name = EnglishNames().day_abbreviation[w];
  }
  return fmt::format(FMT_COMPILE("<{:04}-{:02}-{:02} {}>"), year, month, day.day, name);
}

void WriteOrgPage(Runtime& rt, const MonthPage& page) {
  const CalendarNames& names = *page.names;
  WriteLfLine(rt, "#+OPTIONS: toc:nil");
  WriteLfLine(rt, "* " + MonthTitle(page));
  WriteLfLine(rt, "");
  // A day with events is bold.
  TextTable table = GridTable(page, [](const PageDay& day) {
    return day.events.empty() ? std::to_string(day.day) : "*" + std::to_string(day.day) + "*";
  });
  // The cookie row stands under the header rule; its cells count for the
  // columns' widths.
  constexpr std::string_view kRightCookie = "<r>";
  table.rows.insert(table.rows.begin() + 1,
                    std::vector<std::string>(table.widths.size(), std::string(kRightCookie)));
  for (int& width : table.widths) width = std::max(width, static_cast<int>(kRightCookie.size()));
  WriteTableRow(rt, table.rows.front(), table.widths);
  std::string rule = "|";
  for (std::size_t c = 0; c < table.widths.size(); ++c) {
    if (c > 0) rule += '+';
    rule += std::string(static_cast<std::size_t>(table.widths[c] + 2), '-');
  }
  WriteLfLine(rt, rule + "|");
  for (std::size_t r = 1; r < table.rows.size(); ++r)
    WriteTableRow(rt, table.rows[r], table.widths);
  WriteLfLine(rt, "");

  for (std::size_t i = 0; i < page.days.size(); ++i) {
    const PageDay& day = page.days[i];
    std::string heading = "** " + CollapseBlanks(day.heading);
    const std::string stamp = OrgTimestamp(day, page.month, page.year, names);
    if (!stamp.empty()) heading += " " + stamp;
    WriteLfLine(rt, heading);
    if (const std::string week = WeekLine(page, i); !week.empty()) WriteLfLine(rt, week);
    for (const std::string& line : day.body) WriteLfLine(rt, line);
    // The events after the body, which is the day's own text.
    for (const DayEvent& event : day.events) {
      WriteLfLine(rt, "*** " + OrgEventHeading(event, stamp));
      if (const std::string location = OrgLocation(event.location); !location.empty()) {
        WriteLfLine(rt, ":PROPERTIES:");
        WriteLfLine(rt, ":LOCATION: " + location);
        WriteLfLine(rt, ":END:");
      }
    }
  }
}

}  // namespace velm
