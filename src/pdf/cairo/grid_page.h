// The month's grid page: the title centred at the top, the weekday header,
// then a box per day in weeks that fill the rest of the sheet, seven even
// columns (and a narrow week-number column at the left when the month has
// one). A day's number stands at the top left of its box; under it the
// names of the day's events, as many as fit and then "+N" for the others,
// or, in a box too small for a line of them, a dot beside the number.
#pragma once

#include "pdf/cairo/canvas.h"
#include "pdf/planner.h"

namespace velm::pdf {

// Draws the grid page of the month on the canvas's current page and ends
// the page. Errors stay in the cairo context.
void DrawGridPage(Canvas& canvas, const PlannerMonth& month);

}  // namespace velm::pdf
