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
// to its day's heading, by the id the reader gives that heading
// (document/heading_ids.h). The heading text is written with its markdown
// characters escaped, so it reads as it stands; a day heading whose text
// would give no id (no letter, digit, "-" or "_") gets the day's date,
// 2000-01-01, after it. With week numbers the grid starts with a "Wk"
// column, and the heading of each week's first day (and of day 1) has a
// "Week N" paragraph under it. Body lines follow the empty line under a
// heading (and the week's paragraph), then one more empty line; headings
// among them count as the file's headings.
#pragma once

#include <string>

#include "document/heading_ids.h"
#include "document/names.h"
#include "document/page.h"
#include "document/page_options.h"
#include "output/runtime.h"

namespace velm {

// Writes the page to file channel 1, its headings' ids given by ids, which
// has had the file's earlier pages. Raises the file channel's errors.
void WriteMarkdownPage(Runtime& rt, const MonthPage& page, const PageOptions& options,
                       const CalendarNames& names, HeadingIds& ids);

}  // namespace velm
