/*
 * Converts a calendar page into the plain data the drawing module takes, and a locale name into a
 * language tag. The grid comes from the page's rows and the journal from its days, which also
 * decide the grid's marks. The tag conversion reads the environment only for an empty name.
 */
#include "pdf/planner_month.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "document/event_lines.h"
#include "document/markup.h"

namespace velm::pdf {

PlannerMonth PlannerMonthOf(const MonthPage& page) {
  const CalendarNames& names = *page.names;
  PlannerMonth month;
  month.title = MonthTitle(page);
  if (page.week_numbers) month.week_header = page.words.week_header;
  for (int c = 0; c < 7; ++c) {
    month.header[static_cast<std::size_t>(c)] =
        names.day_abbreviation[static_cast<std::size_t>(WeekdayOfColumn(c, page.week_start))];
  }
  for (const PageRow& row : page.rows) {
    GridRow grid_row;
    if (page.week_numbers) grid_row.week = std::to_string(row.week);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const int day = row.cells[c];
      // Cells hold day numbers from 1 but days is indexed from 0, so day 5 looks at days[4];
      // testing day > 0 first keeps an outside cell's 0 from becoming an index.
      grid_row.cells[c] = {
          .day = day,
          .marked = day > 0 && !page.days[static_cast<std::size_t>(day - 1)].events.empty()};
    }
    month.rows.push_back(grid_row);
  }
  for (std::size_t i = 0; i < page.days.size(); ++i) {
    const PageDay& day = page.days[i];
    std::vector<std::string> events;
    for (const DayEvent& event : day.events) events.push_back(PlainEventLine(event));
    month.days.push_back({.heading = OneLine(day.heading),
                          .week = WeekLine(page, i),
                          .events = std::move(events),
                          .body = {day.body.begin(), day.body.end()}});
  }
  return month;
}

std::string LanguageTagOf(std::string_view locale) {
  if (locale.empty()) {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
      const char* value = std::getenv(variable);
      // An empty variable counts as unset, so the next one is tried.
      if (value != nullptr && *value != '\0') {
        locale = value;
        break;
      }
    }
  }
  // Cutting first lets C.UTF-8 match C below; with neither character present, find_first_of gives
  // npos and the whole name stays.
  std::string tag(locale.substr(0, locale.find_first_of(".@")));
  if (tag == "C" || tag == "POSIX") return {};
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

}  // namespace velm::pdf
