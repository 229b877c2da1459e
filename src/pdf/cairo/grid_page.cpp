#include "pdf/cairo/grid_page.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "pdf/cairo/links.h"

namespace velm::pdf {
namespace {

constexpr double kLineGrey = 0.55;  // the boxes' lines
constexpr double kWeekGrey = 0.45;  // the week numbers and their header

void StrokeLine(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// Draws the names of the cell's events from top down to bottom, x being
// the left of the width they take: as many as fit, the last line "+N" for
// the rest. Returns false, drawing nothing, when not one line fits.
bool DrawCellEvents(Canvas& canvas, const PlannerCell& cell, double x, double width, double top,
                    double bottom, Align align) {
  const double size = canvas.geometry.cell_text_size;
  // The line height of the size, from a text laid out for it.
  const double pitch =
      Text(canvas, "0", size, Weight::kRegular, width, Fit::kEllipsis).line_height();
  const std::size_t lines =
      bottom > top ? static_cast<std::size_t>((bottom - top) / pitch) : std::size_t{0};
  if (lines == 0) return false;
  const std::size_t names = cell.event_count <= lines ? cell.event_count : lines - 1;
  double y = top;
  for (std::size_t e = 0; e < names; ++e, y += pitch) {
    const Text name(canvas, View(cell.events[e]), size, Weight::kRegular, width, Fit::kEllipsis,
                    align);
    name.DrawLine(0, x, y + name.ascent());
  }
  if (names < cell.event_count) {
    const Text more(canvas, "+" + std::to_string(cell.event_count - names), size, Weight::kBold,
                    width, Fit::kEllipsis, align);
    more.DrawLine(0, x, y + more.ascent());
  }
  return true;
}

}  // namespace

void DrawGridPage(Canvas& canvas, const PlannerMonth& month) {
  cairo_t* cr = canvas.cr;
  const Geometry& g = canvas.geometry;
  const double width = g.right() - g.left();
  cairo_set_source_rgb(cr, 0, 0, 0);
  LabelPage(cr, View(month.title));
  MarkDestination(cr, View(month.anchor), 0, 0);

  const Text title(canvas, View(month.title), g.title_size, Weight::kBold, width, Fit::kEllipsis,
                   Align::kCentre);
  title.Draw(g.left(), g.top());
  LinkArea(cr, View(month.overview), g.left(), g.top(), width, title.line_height());
  double y = g.top() + title.line_height() + g.title_size * 0.5;

  // The columns: the week numbers' (when shown), then seven of one width;
  // in a right-to-left script the week runs from the right, the week
  // numbers at the right.
  const bool weeks = month.week_header.size != 0;
  const bool rtl =
      Text(canvas, View(month.header[0]), g.header_size, Weight::kBold, width, Fit::kEllipsis)
          .right_to_left();
  const double grid_left = g.left() + (weeks && !rtl ? g.week_column : 0);
  const double grid_right = g.right() - (weeks && rtl ? g.week_column : 0);
  const double week_left = rtl ? grid_right + g.cell_padding : g.left();
  const double column = (grid_right - grid_left) / 7;
  const auto column_left = [&](int c) {
    return rtl ? grid_right - (c + 1) * column : grid_left + c * column;
  };

  const double header_height = g.header_size * 2;
  const double header_baseline = y + header_height * 0.7;
  for (int c = 0; c < 7; ++c) {
    const Text name(canvas, View(month.header[c]), g.header_size, Weight::kBold,
                    column - 2 * g.cell_padding, Fit::kEllipsis, Align::kCentre);
    name.DrawLine(0, column_left(c) + g.cell_padding, header_baseline);
  }
  if (weeks) {
    cairo_set_source_rgb(cr, kWeekGrey, kWeekGrey, kWeekGrey);
    const Text header(canvas, View(month.week_header), g.header_size * 0.9, Weight::kRegular,
                      g.week_column - g.cell_padding, Fit::kEllipsis);
    header.DrawLine(0, week_left, header_baseline);
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
  y += header_height;

  // The weeks share what is left of the page.
  const double rows = static_cast<double>(month.row_count);
  const double row_height = (g.bottom() - y) / (rows > 0 ? rows : 1);
  // The dots of the days with events, drawn after the text.
  const double radius = g.number_size * 0.2;
  std::vector<std::pair<double, double>> marks;
  for (std::size_t r = 0; r < month.row_count; ++r) {
    const PlannerRow& row = month.rows[r];
    const double top = y + static_cast<double>(r) * row_height;
    const double baseline = top + g.cell_padding + g.number_size;
    if (weeks) {
      cairo_set_source_rgb(cr, kWeekGrey, kWeekGrey, kWeekGrey);
      const Text week(canvas, View(row.week), g.number_size * 0.75, Weight::kRegular,
                      g.week_column - g.cell_padding, Fit::kEllipsis);
      week.DrawLine(0, week_left, baseline);
      cairo_set_source_rgb(cr, 0, 0, 0);
    }
    for (int c = 0; c < 7; ++c) {
      const PlannerCell& cell = row.cells[c];
      if (cell.day == 0) continue;
      // The number at the cell's first corner; the events' names under it
      // as far as they fit, else a dot after it; the whole cell goes to the
      // day.
      const double left = column_left(c);
      if (cell.day <= static_cast<int>(month.day_count)) {
        LinkArea(cr, View(month.days[static_cast<std::size_t>(cell.day - 1)].anchor), left, top,
                 column, row_height);
      }
      const double inner = column - 2 * g.cell_padding;
      const Align align = rtl ? Align::kRight : Align::kStart;
      const Text number(canvas, std::to_string(cell.day), g.number_size, Weight::kBold, inner,
                        Fit::kEllipsis, align);
      number.DrawLine(0, left + g.cell_padding, baseline);
      if (cell.event_count == 0) continue;
      if (DrawCellEvents(canvas, cell, left + g.cell_padding, inner, baseline + g.number_size * 0.3,
                         top + row_height - g.cell_padding, align)) {
        continue;
      }
      const double after = number.LineWidth(0) + radius * 2.5;
      marks.push_back({rtl ? left + column - g.cell_padding - after : left + g.cell_padding + after,
                       baseline - g.number_size * 0.35});
    }
  }

  for (const auto& [x, mark_y] : marks) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, mark_y, radius, 0, 2 * M_PI);
  }
  cairo_fill(cr);

  // The boxes: the outer frame a little heavier than the lines inside.
  cairo_set_source_rgb(cr, kLineGrey, kLineGrey, kLineGrey);
  cairo_set_line_width(cr, 0.5);
  for (int c = 1; c < 7; ++c) {
    StrokeLine(cr, grid_left + c * column, y, grid_left + c * column, g.bottom());
  }
  for (std::size_t r = 1; r < month.row_count; ++r) {
    const double line = y + static_cast<double>(r) * row_height;
    StrokeLine(cr, grid_left, line, grid_right, line);
  }
  cairo_set_line_width(cr, 0.9);
  cairo_rectangle(cr, grid_left, y, grid_right - grid_left, g.bottom() - y);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_show_page(cr);
}

}  // namespace velm::pdf
