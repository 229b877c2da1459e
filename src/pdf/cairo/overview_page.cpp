/*
 * Divides the space under the page's title into equal boxes and draws one month in each. Inside a
 * box a running y goes down from the name to the weekday header and then the weeks, while the
 * horizontal place of a cell comes from its column number alone. Links are laid over the names and
 * day numbers as they are drawn, and the page is ended last, after its label and destination are
 * set.
 */
#include "pdf/cairo/overview_page.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pdf/cairo/links.h"

namespace velm::pdf {
namespace {

constexpr double kWeekGrey = 0.45;  // the week numbers and the weekday header
constexpr double kSmallest = 7;     // no text smaller, in points

// Draws the month as a small grid in the box (left, top, width, height).
void DrawSmallMonth(Canvas& canvas, const PlannerMonth& month, double left, double top,
                    double width, double height) {
  cairo_t* cr = canvas.cr;
  const bool weeks = month.week_header.size != 0;
  const int columns = weeks ? 8 : 7;
  const double column = width / columns;
  // The name, the header and six weeks, each a row; the name's a little
  // taller.
  const double row = height / 8.5;
  // The tighter of row and column sets the size: a box 160 points square with week numbers has
  // rows of about 18.8 and columns of 20, which allow 10.4 and 9, so 9 is taken.
  const double size = std::max(kSmallest, std::min(row * 0.55, column * 0.45));
  const double quiet_size = std::max(kSmallest, size * 0.85);  // the header, the weeks
  const double name_height = row * 1.5;

  cairo_set_source_rgb(cr, 0, 0, 0);
  const Text name(canvas, View(month.title), size * 1.15, Weight::kBold, width, Fit::kEllipsis,
                  Align::kCentre);
  name.DrawLine(0, left, top + name_height * 0.7);
  LinkArea(cr, View(month.anchor), left, top, width, name_height);

  // The direction of the first weekday's name decides that of the whole grid; this text is only
  // measured, not drawn.
  const bool rtl =
      Text(canvas, View(month.header[0]), size, Weight::kRegular, column, Fit::kEllipsis)
          .right_to_left();
  const double grid_left = left + (weeks && !rtl ? column : 0);
  const double grid_right = left + width - (weeks && rtl ? column : 0);
  const auto column_left = [&](int c) {
    // Right to left, with left 0, width 160 and a week column of 20, grid_right is 140: column 0
    // starts at 120, column 6 at 0, and the week numbers at 140.
    return rtl ? grid_right - (c + 1) * column : grid_left + c * column;
  };
  const double week_left = rtl ? grid_right : left;

  double y = top + name_height;
  cairo_set_source_rgb(cr, kWeekGrey, kWeekGrey, kWeekGrey);
  for (int c = 0; c < 7; ++c) {
    const Text day(canvas, View(month.header[c]), quiet_size, Weight::kRegular, column,
                   Fit::kEllipsis, Align::kCentre);
    day.DrawLine(0, column_left(c), y + row * 0.7);
  }
  if (weeks) {
    const Text header(canvas, View(month.week_header), quiet_size, Weight::kRegular, column,
                      Fit::kEllipsis, Align::kCentre);
    header.DrawLine(0, week_left, y + row * 0.7);
  }
  y += row;
  for (std::size_t r = 0; r < month.row_count; ++r) {
    const PlannerRow& week = month.rows[r];
    if (weeks) {
      cairo_set_source_rgb(cr, kWeekGrey, kWeekGrey, kWeekGrey);
      const Text number(canvas, View(week.week), quiet_size, Weight::kRegular, column,
                        Fit::kEllipsis, Align::kCentre);
      number.DrawLine(0, week_left, y + row * 0.7);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int c = 0; c < 7; ++c) {
      const PlannerCell& cell = week.cells[c];
      // A cell with day 0 stays blank but keeps its column.
      if (cell.day == 0) continue;
      const Text number(canvas, std::to_string(cell.day), size,
                        cell.event_count != 0 ? Weight::kBold : Weight::kRegular, column,
                        Fit::kEllipsis, Align::kCentre);
      number.DrawLine(0, column_left(c), y + row * 0.7);
      // Days count from 1 and the array from 0; a number beyond day_count is drawn without a link,
      // which keeps the index inside the array.
      if (cell.day <= static_cast<int>(month.day_count)) {
        LinkArea(cr, View(month.days[static_cast<std::size_t>(cell.day - 1)].anchor),
                 column_left(c), y, column, row);
      }
    }
    y += row;
  }
}

}  // namespace

void DrawOverviewPage(Canvas& canvas, const PlannerOverview& overview) {
  cairo_t* cr = canvas.cr;
  const Geometry& g = canvas.geometry;
  const double width = g.right() - g.left();
  LabelPage(cr, View(overview.title));
  MarkDestination(cr, View(overview.anchor), 0, 0);
  cairo_set_source_rgb(cr, 0, 0, 0);
  const Text title(canvas, View(overview.title), g.title_size, Weight::kBold, width, Fit::kEllipsis,
                   Align::kCentre);
  title.Draw(g.left(), g.top());
  const double top = g.top() + title.line_height() + g.title_size * 0.5;

  // Three months a row, or fewer when there are fewer months; the boxes
  // keep a gap between them.
  const int count = static_cast<int>(overview.month_count);
  const int across = count <= 2 ? 1 : count <= 4 ? 2 : 3;
  // Rounds up, so 7 months at three across take 3 rows; the minimum of 1 keeps the height's
  // division below from dividing by zero when there are no months.
  const int down = std::max(1, (count + across - 1) / across);
  const double gap = g.title_size;
  const double box_width = (width - (across - 1) * gap) / across;
  // A box is no taller than it is wide; height left over stays empty at the bottom.
  const double box_height = std::min((g.bottom() - top - (down - 1) * gap) / down, box_width);
  for (int i = 0; i < count; ++i) {
    DrawSmallMonth(canvas, overview.months[i], g.left() + (i % across) * (box_width + gap),
                   top + (i / across) * (box_height + gap), box_width, box_height);
  }
  cairo_show_page(cr);
}

}  // namespace velm::pdf
