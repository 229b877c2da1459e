// The dialogue run: the terminal set up, the main flow, and its ending.
#pragma once

#include <string>
#include <vector>

#include "document/page_options.h"

namespace velm {

// Runs the dialogue from the terminal's set-up to the exit status: 0 at its
// end, 1 after an error report, an early end of input or lost output, 128+n
// after signal n. The page is laid out as page says. The files the run
// reads (read_files: the calendars of --events) are never written: a file
// name answered that names one of them ends the run with "File already
// open". The bad_alloc of memory running out is left to the caller.
int RunDialogue(const PageOptions& page, const std::vector<std::string>& read_files = {});

}  // namespace velm
