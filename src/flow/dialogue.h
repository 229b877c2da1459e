// The dialogue run: the terminal set up, the main flow, and its ending.
#pragma once

#include "document/page_options.h"

namespace velm {

// Runs the dialogue from the terminal's set-up to the exit status: 0 at its
// end, 1 after an error report, an early end of input or lost output, 128+n
// after signal n. The page is laid out as page says. The bad_alloc of memory
// running out is left to the caller.
int RunDialogue(const PageOptions& page);

}  // namespace velm
