// The text layout of a month page with any options, through the print
// statements of file channel 1, and its echo on the screen.
//
// The file holds the layout of WriteMonthGrid and WriteJournal, changed only
// where an option asks:
//   - Monday weeks: the header and each grid row run Monday to Sunday, and
//     the journal's first week ends on a Sunday;
//   - week numbers: a column of "##   " at the left of the grid (headed
//     "Wk"), and a "Week N" line before each week's first day;
//   - a day's line: the page's text of it (TextDayLine when the user gives
//     no format: "Sa 1 -- ");
//   - body lines: written under each day line;
//   - a locale's names: the title, the heading, the header and the day
//     lines name months and days in it. Each grid column is as wide as the
//     widest header name (two columns at least, counted in display columns)
//     plus three blanks, and the title is centred over the wider grid;
//   - line ends: original (CR CR LF after grid rows that end a week and
//     after every line of the journal from the first day on, CR LF after
//     the others), CR LF or LF throughout (TextLineEnds).
// The numbers of the title, the heading, the grid and the default day lines
// come from the number model (NumberText, PrintFormatted).
//
// The screen shows the same page in velm's names and without the other
// options: the title, the header and the grid with the chosen week start,
// the heading and the first week's lines, as WriteMonthGrid and WriteJournal
// echo them.
#pragma once

#include <string>

#include "document/page.h"
#include "language/names.h"
#include "output/print.h"

namespace velm {

// The text layout's line ends: original (CR CR LF after grid rows and the
// journal's lines, CR LF after the others), CR LF or LF after every line.
enum class LineEnds { kOriginal, kCrLf, kLf };

// Returns the line ends a page is written with: those asked, but CR LF
// throughout for the original ones when the page's text may hold a byte
// that is not ASCII. LibreOffice Writer takes such a file for UTF-8 and then
// reads each CR CR LF as two line breaks, double-spacing the page; velm's
// English page without events, all ASCII, keeps its line ends of always.
LineEnds TextLineEnds(LineEnds asked, bool ascii);

// Returns the day's line when the user gives no day format: the journal's
// day name, the day's number as the number model writes it and "-- "
// ("Sa 1 -- ").
std::string TextDayLine(const PageDay& day, const CalendarNames& names);

// Clears the screen (when there is one), then writes the page to file
// channel 1, which must stand at the start of a line, and its echo to the
// screen. Raises the file channel's errors (61 for a full disk...).
void WriteTextPage(Runtime& rt, const MonthPage& page, LineEnds line_ends);

// Clears the screen and writes the page's echo there alone (nothing without
// a screen): the echo of a page whose file is in another format.
void WriteTextEcho(Runtime& rt, const MonthPage& page);

}  // namespace velm
