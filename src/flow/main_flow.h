// The main flow: the banner, the three prompts, the calendar facts, the
// document and the closing message.
#pragma once

#include "output/print.h"

namespace velm {

// Runs the dialogue from the first clear screen to the closing of the output
// file (the caller's EndRun then ends the run). Every failure is a
// run-time error raised by the operation that detects it; the end of input
// throws InputExhausted.
void MainFlow(Runtime& rt);

}  // namespace velm
