// The document's outline (a viewer's bookmarks): an entry for each month, in
// the order they are drawn, going to its grid page, with the month's days
// under it, each going to its heading on its journal page.
#pragma once

#include <cairo.h>

#include "pdf/planner.h"

namespace velm::pdf {

// Adds the month and its days to the end of the outline of the PDF surface
// cr draws on. A failure stays in the surface.
void AddToOutline(cairo_t* cr, const PlannerMonth& month);

}  // namespace velm::pdf
