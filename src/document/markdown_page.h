// The markdown page of a month (CommonMark with GitHub's tables), UTF-8,
// LF line ends:
//
//   # January 2000
//
//   |   Su |   Mo |   Tu |   We |   Th |   Fr |                Sa |
//   |-----:|-----:|-----:|-----:|-----:|-----:|------------------:|
//   |      |      |      |      |      |      |  [1][2000-01-01] |
//   ...
//
//   [2000-01-01]: #saturday-1-january-2000
//   ...
//
//   ## Saturday, 1 January 2000
//
//   ## Sunday, 2 January 2000
//
// Each day number in the grid is a reference link, labelled with the date,
// to its day's heading, by the id that
// GitHub and pandoc give a heading: its text in lower case, letters, digits,
// marks, "-" and "_" kept, each blank made a "-", everything else dropped,
// and "-1", "-2" ... after an id that an earlier heading of the file has.
// The heading text is written with its markdown characters escaped, so it
// reads as it stands; a day heading whose text would give no id (no letter,
// digit, "-" or "_") gets the day's date, 2000-01-01, after a blank. With week numbers the grid
// starts with a "Wk" column and a "Week N" paragraph comes before each week's first day; body lines
// follow the empty line under a heading, then one more empty line.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "document/names.h"
#include "document/page.h"
#include "document/page_options.h"
#include "output/runtime.h"

namespace velm {

// Returns the id GitHub and pandoc derive from a heading's text, before it
// is made unique.
std::string HeadingSlug(std::string_view text);

// The ids the headings of one file have been given so far.
class HeadingIds {
 public:
  // Returns the id of the next heading with this text: its slug, followed
  // by "-1", "-2" ... when an earlier heading has it. The first empty slug
  // stays empty: that heading has no id.
  std::string Add(std::string_view text);

 private:
  std::set<std::string> used_;
};

// Writes the page to file channel 1. Raises the file channel's errors.
void WriteMarkdownPage(Runtime& rt, const MonthPage& page, const PageOptions& options,
                       const CalendarNames& names, HeadingIds& ids);

}  // namespace velm
