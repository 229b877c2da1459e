// Where things go on a planner page: the margins, the type sizes and the
// journal's ruled rows, chosen from the paper alone.
//
// The margins (12.7 mm on A4 and US Letter, 10 mm on A5) keep every mark
// well inside the part of the sheet that printers can reach (4 to 6.4 mm
// from each edge). The journal's rows are about 7 mm apart on A4 and
// Letter and 6.4 mm on A5, as on ruled writing paper; their count on a page
// is a whole number of rows for every day, so the days of a page are even
// and the last row meets the bottom margin.
#pragma once

#include "pdf/planner.h"

namespace velm::pdf {

struct Geometry {
  double width = 0;  // the sheet, in points
  double height = 0;
  double margin = 0;  // on every side

  double title_size = 0;   // the grid page's title
  double header_size = 0;  // the weekday header
  double number_size = 0;  // a grid cell's day number
  double week_column = 0;  // the grid's week-number column, when shown
  double cell_padding = 0;

  double running_size = 0;    // the month's name at the top of a journal page
  double running_height = 0;  // the band it takes, rule included
  double heading_size = 0;    // a day's heading
  double text_size = 0;       // body and event lines
  double row_pitch = 0;       // the distance between ruled rows
  int rows_per_page = 0;      // a multiple of days_per_page
  int rows_per_day = 0;       // rows_per_page / days_per_page
  int days_per_page = 0;

  double left() const { return margin; }
  double right() const { return width - margin; }
  double top() const { return margin; }
  double bottom() const { return height - margin; }
  // The top of the journal's first row.
  double rows_top() const { return margin + running_height; }
};

// Returns the geometry of the paper with days_per_page days on each journal
// page (1..kMostDaysPerPage; 0 for the paper's default).
inline Geometry GeometryFor(const Paper& paper, int days_per_page) {
  constexpr double kMillimetre = 72.0 / 25.4;
  Geometry g;
  g.width = paper.width;
  g.height = paper.height;
  const bool small = paper.height < 700;  // A5
  g.margin = (small ? 10.0 : 12.7) * kMillimetre;
  g.title_size = small ? 18 : 24;
  g.header_size = small ? 8 : 10;
  g.number_size = small ? 10 : 12;
  g.week_column = small ? 18 : 26;
  g.cell_padding = small ? 3 : 4;
  g.running_size = small ? 8 : 9;
  g.running_height = small ? 20 : 24;
  g.heading_size = small ? 10 : 11;
  g.text_size = small ? 8.5 : 10;
  const double nominal_pitch = (small ? 6.35 : 7.0) * kMillimetre;
  g.days_per_page = days_per_page > 0 ? days_per_page : DefaultDaysPerPage(paper);
  const double space = g.bottom() - g.rows_top();
  const int rows = static_cast<int>(space / nominal_pitch);
  g.rows_per_day = rows / g.days_per_page;
  if (g.rows_per_day < 2) g.rows_per_day = 2;
  g.rows_per_page = g.rows_per_day * g.days_per_page;
  g.row_pitch = space / g.rows_per_page;
  return g;
}

}  // namespace velm::pdf
