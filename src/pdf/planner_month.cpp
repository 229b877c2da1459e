#include "pdf/planner_month.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "document/event_lines.h"
#include "document/markup.h"

namespace velm::pdf {

MonthView::MonthView(const MonthPlan& plan) {
  month_.title = TextOf(plan.title);
  month_.week_header = TextOf(plan.week_header);
  for (std::size_t c = 0; c < plan.header.size(); ++c) month_.header[c] = TextOf(plan.header[c]);
  rows_.reserve(plan.rows.size());
  for (const GridRow& row : plan.rows) {
    PlannerRow& out = rows_.emplace_back();
    out.week = TextOf(row.week);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      out.cells[c] = {.day = row.cells[c].day, .marked = row.cells[c].marked ? 1 : 0};
    }
  }
  // Every line first, so that the days can point into a vector that no
  // longer moves.
  std::size_t lines = 0;
  for (const JournalDay& day : plan.days) lines += day.events.size() + day.body.size();
  lines_.reserve(lines);
  days_.reserve(plan.days.size());
  for (const JournalDay& day : plan.days) {
    PlannerDay& out = days_.emplace_back();
    out.heading = TextOf(day.heading);
    out.week = TextOf(day.week);
    out.events = lines_.data() + lines_.size();
    out.event_count = day.events.size();
    for (const std::string& event : day.events) lines_.push_back(TextOf(event));
    out.body = lines_.data() + lines_.size();
    out.body_count = day.body.size();
    for (const std::string& line : day.body) lines_.push_back(TextOf(line));
  }
  month_.rows = rows_.data();
  month_.row_count = rows_.size();
  month_.days = days_.data();
  month_.day_count = days_.size();
}

MonthPlan MonthPlanOf(const MonthPage& page) {
  const CalendarNames& names = *page.names;
  MonthPlan month;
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
    month.days.push_back({.heading = CollapseBlanks(day.heading),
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
      if (value != nullptr && *value != '\0') {
        locale = value;
        break;
      }
    }
  }
  std::string tag(locale.substr(0, locale.find_first_of(".@")));
  if (tag == "C" || tag == "POSIX") return {};
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

}  // namespace velm::pdf
