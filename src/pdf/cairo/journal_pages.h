// The month's journal pages. Each page is a stack of ruled rows of one
// pitch; each day takes a block of rows_per_day of them: its heading in bold
// on a heavier rule, its week line, its events and its body lines (a line
// too long for the width wraps onto the next row), then empty rows to write
// on. A body line that starts with a box to tick has the box drawn before
// its text. A day whose heading, week line and body lines need more rows
// than that (with at least one empty row after them) takes as many as they
// need; its events never add a row: they take the rows left in the block,
// and those that do not fit are counted in a last "+N more" line, so that
// every day stands on the same page whatever its calendar holds. A block that does not fit in
// what is left of a page starts the next one; one taller than a page starts
// where it is while rows_per_day rows are left (else on the next page) and
// runs on over as many pages as it needs, its heading repeated in grey in
// the first row of each. The month's title stands at the top of every
// page.
#pragma once

#include "pdf/cairo/canvas.h"
#include "pdf/planner.h"

namespace velm::pdf {

// Draws the journal pages of the month, each one ended. Errors stay in the
// cairo context.
void DrawJournalPages(Canvas& canvas, const PlannerMonth& month);

}  // namespace velm::pdf
