// How a month page is written: its format and the settings a user may ask
// for. The default options give velm's text layout of always.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/day_format.h"
#include "document/markdown_page.h"
#include "document/org_page.h"
#include "document/page.h"
#include "document/text_page.h"
#include "events/event_days.h"
#include "language/locale_dates.h"
#include "language/names.h"
#include "language/page_words.h"

namespace velm {

// kPdf is the printable planner, drawn by the pdf room's module rather than
// written through file channel 1.
enum class PageFormat { kText, kMarkdown, kOrg, kPdf };

struct PageOptions {
  PageFormat format = PageFormat::kText;
  WeekStart week_start = WeekStart::kSunday;
  // A week-number column at the left of the grid, and a "Week N" line in the
  // journal before each week's first day.
  bool week_numbers = false;
  LineEnds line_ends = LineEnds::kOriginal;  // the text format only
  Anchors anchors = Anchors::kHtml;          // the markdown format only
  // The org format only (org_page.h): the grid's days link to their
  // headings; the day headings' timestamps are inactive.
  bool grid_links = false;
  bool inactive_day_stamps = false;
  // The day line (text) or day heading (markdown, org); none: the format's own.
  std::optional<DayFormat> day;
  std::vector<std::string> body;  // lines written under each day
  // A locale's names; none: velm's names (text) or English ones (markdown, org).
  std::optional<CalendarNames> names;
  // A locale's dates (--locale): its month titles and, without a day
  // format, its full dates as the markdown and org day headings; none: the
  // format's own. The words are English but for a locale's.
  std::shared_ptr<const LocaleDates> dates;
  PageWords words;
  // The user's events (--events) for the days of each page; none: no events.
  EventsLookup events;
};

// Returns true for the options that give velm's text layout of always.
inline bool IsDefault(const PageOptions& options) {
  return options.format == PageFormat::kText && options.week_start == WeekStart::kSunday &&
         !options.week_numbers && options.line_ends == LineEnds::kOriginal && !options.day &&
         options.body.empty() && !options.names && !options.dates && !options.events;
}

}  // namespace velm
