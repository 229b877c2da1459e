// The planner's month: what a month page shows, as velm hands it to the
// drawing module. velm builds it as a MonthPlan of its own strings and
// vectors, and a MonthView lends it to the module as the plain data of
// planner.h.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "document/page.h"
#include "language/names.h"
#include "pdf/planner.h"

namespace velm::pdf {

struct GridCell {
  int day = 0;                        // the day's number, 0 for a cell outside the month
  std::vector<std::string> events{};  // its events as the cell names them ("09:30 Dentist")
};

// One week of the grid, in the page's column order.
struct GridRow {
  std::string week{};  // the week's number as shown; empty without week numbers
  std::array<GridCell, 7> cells{};
};

// A body line: its text, after the box it starts with if any.
struct BodyLine {
  std::string text{};
  PlannerBox box = kNoBox;
};

// A day of the journal, as it is to be shown.
struct JournalDay {
  std::string anchor{};               // its destination, at its heading: "Day-2026-01-05"
  std::string date{};                 // its ISO date, the label of a page it starts
  std::string heading{};              // the day's heading
  std::string week{};                 // a "Week N" line under it, or empty
  std::vector<std::string> events{};  // one line per event, in order
  std::vector<BodyLine> body{};       // the lines under each day
};

struct MonthPlan {
  std::string anchor{};                 // its grid page's destination: "Month-2026-01"
  std::string overview{};               // the destination of its overview page; empty: none
  std::string title{};                  // "January 2000"
  std::string more = "+%d more";        // the line of events left out
  std::string week_header{};            // the week column's header ("Wk"); empty: no column
  std::array<std::string, 7> header{};  // the weekday names, in column order
  std::vector<GridRow> rows{};          // 4 to 6 weeks
  std::vector<JournalDay> days{};       // the days, first to last
};

// Returns the text of a string, pointing into it.
inline PlannerText TextOf(std::string_view text) { return {text.data(), text.size()}; }

// The plan as planner.h's data, pointing into the plan, which must outlive
// the view unchanged.
class MonthView {
 public:
  explicit MonthView(const MonthPlan& plan);
  MonthView(const MonthView&) = delete;
  MonthView& operator=(const MonthView&) = delete;

  const PlannerMonth& month() const { return month_; }

 private:
  std::vector<PlannerRow> rows_;
  std::vector<PlannerText> texts_;  // every cell's and every day's events
  std::vector<PlannerLine> lines_;  // every day's body lines
  std::vector<PlannerDay> days_;
  PlannerMonth month_;
};

// Returns the planner month of the page (page_writer.h's BuildPage): the
// title "January 2000", the header of the names' abbreviated weekdays ("Wk"
// first with week numbers), each day's heading on one line, its "Week N"
// line on the first day of a week with week numbers, its events' lines and
// its body lines (BodyLineOf); the grid names each day's events
// (CellEventLine). The month and its days carry the Markdown page's anchors
// as their destinations ("Month-2000-01", "Day-2000-01-01") and each day its
// ISO date.
MonthPlan MonthPlanOf(const MonthPage& page);

// Returns the month as an overview shows it: the same title, destinations
// and grid, the grid header's short names ("Su", "Mo"), no journal texts.
MonthPlan OverviewMonthOf(const MonthPage& page);

// Returns a body line as the journal draws it: "- [ ] " at its start is an
// open box and "- [x] " or "- [X] " a ticked one, the text after it the
// line's (a line of those five characters alone is a box without text);
// any other line is its text.
BodyLine BodyLineOf(std::string_view line);

// Returns the event as a grid cell names it, its start and summary:
// "09:30 Dentist", "… Night train" on a day after its first, "Holiday" all
// day.
std::string CellEventLine(const DayEvent& event);

// Returns the language tag of a locale name ("ja_JP.UTF-8" gives "ja-JP",
// "de_DE@euro" "de-DE"); for the empty name, that of the locale LC_ALL,
// LC_TIME or LANG names. Empty for C and POSIX.
std::string LanguageTagOf(std::string_view locale);

}  // namespace velm::pdf
