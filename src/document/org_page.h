// The org page of a month, UTF-8, LF line ends:
//
//   #+OPTIONS: toc:nil
//   * January 2000
//
//   |  Su |  Mo |  Tu |  We |  Th |  Fr |  Sa |
//   |-----+-----+-----+-----+-----+-----+-----|
//   | <r> | <r> | <r> | <r> | <r> | <r> | <r> |
//   |     |     |     |     |     |     |   1 |
//   ...
//
//   ** Saturday, 1 January 2000 <2000-01-01 Sat>
//   ** Sunday, 2 January 2000 <2000-01-02 Sun>
//
// The options line keeps an export from opening with a table of contents
// that lists every day; the row of alignment cookies under the header
// right-aligns the grid's columns in readers that do not guess it from the
// numbers (Emacs shows the row, an export leaves it out). Each day's heading
// ends with an active timestamp, so the agenda lists the day; its day name
// is the names' abbreviation, or the English one where that holds a
// character a timestamp cannot (a digit, a blank, "-", "+", "]" or ">").
// Org timestamps have four-digit years: a day before year 0 gets its
// heading without one. Body lines follow the heading; with week numbers the
// grid starts with a "Wk" column, and the heading of each week's first day
// (and of day 1) has a "Week N" line under it, before the body lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "document/page.h"
#include "language/names.h"
#include "output/runtime.h"

namespace velm {

// Returns the active timestamp of the day ("<2000-01-01 Sat>"), or the empty
// text for a year outside 0..9999.
std::string OrgTimestamp(const PageDay& day, int month, std::int32_t year,
                         const CalendarNames& names);

// What the user may change in the org page's form (--grid-links,
// --day-stamps), and whether the page is the first of its file.
//   grid links: each day number of the grid links to its day's heading,
//     which carries the date as its CUSTOM_ID ("[[#Day-2000-01-01][1]]"
//     and a property drawer under the heading, ":CUSTOM_ID: Day-2000-01-01"),
//     so that Emacs and its exports follow it; and the file has one options
//     line, at its start: "#+OPTIONS: toc:nil num:nil" (no section numbers
//     in an export either).
//   inactive day stamps: the day headings' timestamps are inactive
//     ("[2000-01-01 Sat]"), so the agenda lists the events alone, each at
//     its active timestamp, not every day's heading beside them.
struct OrgForm {
  bool grid_links = false;
  bool inactive_day_stamps = false;
  bool starts_file = true;
};

// The grids a page writer has written, kept between its pages: a grid
// without links, week numbers or events is the same for every month that
// starts in its column and has its length.
struct OrgGrids {
  std::array<std::string, 7 * 4> by_lead_and_length;  // [lead * 4 + length - 28]
};

// Writes the page to file channel 1, taking its grid from grids (and
// keeping it there) when it can. Raises the file channel's errors.
void WriteOrgPage(Runtime& rt, const MonthPage& page, const OrgForm& form = {},
                  OrgGrids* grids = nullptr);

}  // namespace velm
