// Where things go on a planner page: the type sizes and the journal's ruled
// rows, worked out from the sheet velm gives (its size, margins, type set
// and days per page).
//
// The journal's rows are about 7 mm apart on a full-size sheet and 6.35 mm
// on a compact one, as on ruled writing paper; their count on a page is a
// whole number of rows for every day, so the days of a page are even and
// the last row meets the bottom margin.
#pragma once

#include "pdf/planner.h"

namespace velm::pdf {

struct Geometry {
  double width = 0;  // the sheet, in points
  double height = 0;
  double margin_left = 0;
  double margin_right = 0;
  double margin_top = 0;
  double margin_bottom = 0;

  double title_size = 0;      // the grid page's title
  double header_size = 0;     // the weekday header
  double number_size = 0;     // a grid cell's day number
  double cell_text_size = 0;  // the names of a cell's events
  double week_column = 0;     // the grid's week-number column, when shown
  double cell_padding = 0;

  double running_size = 0;    // the month's name at the top of a journal page
  double running_height = 0;  // the band it takes, rule included
  double heading_size = 0;    // a day's heading
  double text_size = 0;       // body and event lines
  double row_pitch = 0;       // the distance between ruled rows
  int rows_per_page = 0;      // a multiple of days_per_page
  int rows_per_day = 0;       // rows_per_page / days_per_page
  int days_per_page = 0;

  double left() const { return margin_left; }
  double right() const { return width - margin_right; }
  double top() const { return margin_top; }
  double bottom() const { return height - margin_bottom; }
  // The top of the journal's first row.
  double rows_top() const { return margin_top + running_height; }
};

// Returns the geometry of the sheet.
inline Geometry GeometryFor(const PlannerSheet& sheet) {
  constexpr double kMillimetre = 72.0 / 25.4;
  Geometry g;
  g.width = sheet.width;
  g.height = sheet.height;
  g.margin_left = sheet.margin_left;
  g.margin_right = sheet.margin_right;
  g.margin_top = sheet.margin_top;
  g.margin_bottom = sheet.margin_bottom;
  const bool small = sheet.compact != 0;
  g.title_size = small ? 18 : 24;
  g.header_size = small ? 8 : 10;
  g.number_size = small ? 10 : 12;
  g.cell_text_size = small ? 7 : 8;
  g.week_column = small ? 18 : 26;
  g.cell_padding = small ? 3 : 4;
  g.running_size = small ? 8 : 9;
  g.running_height = small ? 20 : 24;
  g.heading_size = small ? 10 : 11;
  g.text_size = small ? 8.5 : 10;
  const double nominal_pitch = (small ? 6.35 : 7.0) * kMillimetre;
  g.days_per_page = sheet.days_per_page > 0 ? sheet.days_per_page : 1;
  const double space = g.bottom() - g.rows_top();
  const int rows = static_cast<int>(space / nominal_pitch);
  g.rows_per_day = rows / g.days_per_page;
  if (g.rows_per_day < 2) g.rows_per_day = 2;
  g.rows_per_page = g.rows_per_day * g.days_per_page;
  g.row_pitch = space / g.rows_per_page;
  return g;
}

}  // namespace velm::pdf
