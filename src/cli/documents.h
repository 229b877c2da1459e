// The command line's documents: the page of one month, written through the
// same print statements, number model and calendar as the dialogue's file.
#pragma once

#include "document/page_options.h"
#include "output/runtime.h"

namespace velm {

// Writes the document of the month (1..12) of the year (-999..9999) to file
// channel 1: byte for byte the file the dialogue writes for the answers
// "month" and the year's four characters (0005, -005). The channel must stand
// at the start of a line. The page is laid out as page says. Raises the file
// channel's errors.
void WriteMonthDocument(Runtime& rt, int month, int year, const PageOptions& page);

}  // namespace velm
