// The calendar document: a centred title, a weekday header and the grid of
// day numbers (WriteMonthGrid), then a day-by-day journal template
// (WriteJournal). Both write to file channel 1 and echo the calendar page
// and the first week on the screen, through print statements that name
// their channel. A Runtime without a screen gets the file alone.
#pragma once

#include <string>

#include "output/print.h"

namespace velm {

// Clears the screen (when there is one), then writes the title, the header and the day grid to
// file channel 1 and to the screen. File channel 1 must be open with nothing
// written yet. Raises the file channel's errors (61 for a full disk...).
void WriteMonthGrid(Runtime& rt, const std::string& month_name, float first_weekday,
                    float month_length, float year);

// Writes the journal section to file channel 1 (one line per day) and its
// heading and first-week lines to the screen, and ends the file's content.
// Raises the file channel's errors.
void WriteJournal(Runtime& rt, const std::string& month_name, float first_weekday,
                  float month_length, float year);

}  // namespace velm
