// The calendar document: a centred title, a weekday header and the grid of
// day numbers (WriteMonthGrid), then a day-by-day journal template
// (WriteJournal). Both write to file channel 1 and echo the calendar page
// and the first week on the screen, through print statements that name
// their channel. A Runtime without a screen gets the file alone.
#pragma once

#include <string>
#include <vector>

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

// Writes whole month pages (WriteMonthGrid, then WriteJournal) one after
// another, the same bytes faster: on a Runtime without a screen the parts of
// a page that depend on the first weekday and the month length alone are
// printed once for each kind of month and their bytes reused, so a page
// costs little more than its title and heading. Holds at most one entry for
// each first weekday and month length. Raises the file channel's errors.
class MonthPageWriter {
 public:
  void Write(Runtime& rt, const std::string& month_name, float first_weekday, float month_length,
             float year);

 private:
  struct Pieces {
    float first_weekday;
    float month_length;
    std::string grid;  // the header, the grid and the empty lines after it
    std::string days;  // the journal's lines and the file's last line
  };
  std::vector<Pieces> pieces_;
};

}  // namespace velm
