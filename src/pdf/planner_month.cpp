#include "pdf/planner_month.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "document/event_lines.h"
#include "document/markdown_page.h"
#include "document/markup.h"
#include "language/names.h"

namespace velm::pdf {

MonthView::MonthView(const MonthPlan& plan) {
  month_.title = TextOf(plan.title);
  month_.anchor = TextOf(plan.anchor);
  month_.overview = TextOf(plan.overview);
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
    out.anchor = TextOf(day.anchor);
    out.date = TextOf(day.date);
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

namespace {

// Returns the month's title, destination and grid (the header's names from
// `header`), its days with their destinations and dates only.
MonthPlan GridOf(const MonthPage& page, const std::array<std::string, 7>& header) {
  MonthPlan month;
  month.anchor = MonthAnchor(page.year, page.month);
  month.title = MonthTitle(page);
  if (page.week_numbers) month.week_header = page.words.week_header;
  for (int c = 0; c < 7; ++c) {
    month.header[static_cast<std::size_t>(c)] =
        header[static_cast<std::size_t>(WeekdayOfColumn(c, page.week_start))];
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
  for (const PageDay& day : page.days) {
    std::string anchor = DayAnchor(page.year, page.month, day.day);
    // The date is the anchor's own: "Day-2026-01-05" without "Day-".
    std::string date = anchor.substr(anchor.find('-') + 1);
    month.days.push_back({.anchor = std::move(anchor), .date = std::move(date)});
  }
  return month;
}

}  // namespace

MonthPlan MonthPlanOf(const MonthPage& page) {
  MonthPlan month = GridOf(page, page.names->day_abbreviation);
  for (std::size_t i = 0; i < page.days.size(); ++i) {
    const PageDay& day = page.days[i];
    JournalDay& shown = month.days[i];
    for (const DayEvent& event : day.events) shown.events.push_back(PlainEventLine(event));
    shown.heading = CollapseBlanks(day.heading);
    shown.week = WeekLine(page, i);
    shown.body = {day.body.begin(), day.body.end()};
  }
  return month;
}

MonthPlan OverviewMonthOf(const MonthPage& page) { return GridOf(page, page.names->header); }

std::string LanguageTagOf(std::string_view locale) {
  const std::string chosen = ChosenTimeLocale(std::string(locale));
  std::string tag = chosen.substr(0, chosen.find_first_of(".@"));
  if (tag == "C" || tag == "POSIX") return {};
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

}  // namespace velm::pdf
