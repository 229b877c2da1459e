// The main flow: the banner, the three prompts, the calendar facts, the
// document and the closing message.
#pragma once

#include "document/page_options.h"
#include "output/print.h"

namespace velm {

// Runs the dialogue from the first clear screen to the closing of the output
// file (the caller's EndRun then ends the run). Every failure is a
// run-time error raised by the operation that detects it; the end of input
// throws InputExhausted. The file's page is laid out as page says; the
// default options give the page of always, written exactly as always.
void MainFlow(Runtime& rt, const PageOptions& page = {});

}  // namespace velm
