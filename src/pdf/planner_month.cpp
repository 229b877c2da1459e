/*
 * Turns a month page into strings laid out for the planner, then into the pointer-and-count form
 * the drawing module takes. GridOf builds what both kinds of month share: title, anchors and grid.
 * MonthPlanOf adds the journal texts to its days, while OverviewMonthOf stops there with other
 * weekday names. A MonthView comes last, from a finished plan, because its texts point into the
 * plan's strings and its rows and days into its own vectors.
 */
#include "pdf/planner_month.h"

#include <cstdio>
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
  month_.more = TextOf(plan.more);
  // The vectors are given their sizes first, so that the cells and days
  // point into storage that no longer moves.
  std::size_t texts = 0, lines = 0;
  // An event is counted once for its cell and once for its journal day, since both texts go into
  // texts_.
  for (const GridRow& row : plan.rows) {
    for (const GridCell& cell : row.cells) texts += cell.events.size();
  }
  for (const JournalDay& day : plan.days) {
    texts += day.events.size();
    lines += day.body.size();
  }
  texts_.reserve(texts);
  lines_.reserve(lines);
  // Takes the end of texts_ before appending, so lists lie end to end: after lists of 2 and 3
  // texts the next starts at index 5. An empty list gets that same position with a count of 0.
  const auto add_texts = [&](const std::vector<std::string>& from) {
    const PlannerText* first = texts_.data() + texts_.size();
    for (const std::string& text : from) texts_.push_back(TextOf(text));
    return first;
  };
  rows_.reserve(plan.rows.size());
  for (const GridRow& row : plan.rows) {
    PlannerRow& out = rows_.emplace_back();
    out.week = TextOf(row.week);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      out.cells[c] = {.day = row.cells[c].day,
                      .events = add_texts(row.cells[c].events),
                      .event_count = row.cells[c].events.size()};
    }
  }
  days_.reserve(plan.days.size());
  for (const JournalDay& day : plan.days) {
    PlannerDay& out = days_.emplace_back();
    out.heading = TextOf(day.heading);
    out.anchor = TextOf(day.anchor);
    out.date = TextOf(day.date);
    out.week = TextOf(day.week);
    out.events = add_texts(day.events);
    out.event_count = day.events.size();
    // Must be taken before the loop below appends this day's lines, or it would point past them.
    out.body = lines_.data() + lines_.size();
    out.body_count = day.body.size();
    for (const BodyLine& line : day.body) lines_.push_back({TextOf(line.text), line.box});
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
  // The overview destination stays empty, meaning none, until a caller sets it.
  MonthPlan month;
  month.anchor = MonthAnchor(page.year, page.month);
  month.title = MonthTitle(page);
  if (page.week_numbers) month.week_header = page.words.week_header;
  month.more = page.words.more_events;
  for (int c = 0; c < 7; ++c) {
    // The header passed in is indexed by weekday, not by column, so the page's week start decides
    // which name comes first.
    month.header[static_cast<std::size_t>(c)] =
        header[static_cast<std::size_t>(WeekdayOfColumn(c, page.week_start))];
  }
  for (const PageRow& row : page.rows) {
    GridRow grid_row;
    if (page.week_numbers) grid_row.week = std::to_string(row.week);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const int day = row.cells[c];
      grid_row.cells[c].day = day;
      // A cell outside the month has no entry in page.days, and day 0 would turn the index below
      // into a huge one.
      if (day <= 0) continue;
      for (const DayEvent& event : page.days[static_cast<std::size_t>(day - 1)].events) {
        grid_row.cells[c].events.push_back(CellEventLine(event));
      }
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
  // GridOf made one JournalDay per page day in the same order, so index i means the same day in
  // both.
  for (std::size_t i = 0; i < page.days.size(); ++i) {
    const PageDay& day = page.days[i];
    JournalDay& shown = month.days[i];
    for (const DayEvent& event : day.events) shown.events.push_back(PlainEventLine(event));
    shown.heading = CollapseBlanks(day.heading);
    shown.week = WeekLine(page, i);
    for (const std::string& line : day.body) shown.body.push_back(BodyLineOf(line));
  }
  return month;
}

MonthPlan OverviewMonthOf(const MonthPage& page) { return GridOf(page, page.names->header); }

BodyLine BodyLineOf(std::string_view line) {
  static constexpr std::string_view kOpen = "- [ ]", kTicked = "- [x]", kTickedUpper = "- [X]";
  // "- [x] Pay rent" gives a ticked box and "Pay rent"; "- [x]Pay" lacks the blank after the mark
  // and stays whole, without a box.
  for (const auto& [box, mark] : {std::pair{kOpenBox, kOpen}, std::pair{kTickedBox, kTicked},
                                  std::pair{kTickedBox, kTickedUpper}}) {
    if (line == mark) return {.text = {}, .box = box};
    if (line.size() > mark.size() && line.starts_with(mark) && line[mark.size()] == ' ') {
      return {.text = std::string(line.substr(mark.size() + 1)), .box = box};
    }
  }
  return {.text = std::string(line), .box = kNoBox};
}

std::string CellEventLine(const DayEvent& event) {
  const std::string summary = ControlsAsBlanks(event.summary);
  if (event.all_day) return summary;
  // An event begun on an earlier day keeps this ellipsis in place of a clock time.
  std::string line = "\u2026";
  if (!event.from_before) {
    // The remainders hold each number to two digits, so "09:30" and its NUL fit the buffer.
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", event.start.hour % 100,
                  event.start.minute % 100);
    line = clock;
  }
  return summary.empty() ? line : line + " " + summary;
}

std::string LanguageTagOf(std::string_view locale) {
  const std::string chosen = ChosenTimeLocale(std::string(locale));
  // Cutting the encoding and modifier first lets "C.UTF-8" match the test for "C" below.
  std::string tag = chosen.substr(0, chosen.find_first_of(".@"));
  if (tag == "C" || tag == "POSIX") return {};
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

}  // namespace velm::pdf
