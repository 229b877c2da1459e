// A page of the overview that opens a planner of more than one month: its
// title centred at the top, then the months as small grids in rows of up to
// three (fewer months, larger grids), each with its name over the weekday
// header and the day numbers. A month's name goes to its grid page, a day's
// number to its day, and the page is a destination the grid pages' titles
// come back to.
#pragma once

#include "pdf/cairo/canvas.h"
#include "pdf/planner.h"

namespace velm::pdf {

// Draws the overview page on the canvas's current page and ends the page.
// Errors stay in the cairo context.
void DrawOverviewPage(Canvas& canvas, const PlannerOverview& overview);

}  // namespace velm::pdf
