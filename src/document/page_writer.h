// The one place that chooses how a month's document is written, for the
// dialogue and the command line alike.
//
// With the default options the page is velm's page of always, written by
// WriteMonthGrid and WriteJournal (document.h) straight from the month's
// name, first weekday and length, without a page model. That path stays
// apart from the others for two reasons: it is what the dialogue's file has
// always been, and its errors come when they always came (the page model
// checks the leap-year rule for every month, so a year of four characters
// that the rule cannot hold, 9E99, would fail in a month that has always
// been written); and it is the fast path of long runs (MonthPageWriter
// reuses the bytes of the pieces that depend on the first weekday and the
// length alone).
//
// Every other set of options builds the page as data (page.h): the names,
// each day's line or heading from the day format (or the format's own), the
// body lines; and hands it to the format's writer: the text layout
// (text_page.h), markdown (markdown_page.h) or org (org_page.h). Markdown
// and org pages are echoed on the screen in the text layout. The pdf
// planner takes the same pages (BuildPage), but is drawn into its file by
// the pdf room's module, which the command line opens: it is chosen there.
#pragma once

#include <string>
#include <variant>

#include "document/document.h"
#include "document/org_page.h"
#include "document/page.h"
#include "document/page_options.h"
#include "output/runtime.h"

namespace velm {

// The facts velm's page of always is written from.
struct PageOfAlways {
  std::string month_name;
  float first_weekday = 0;
  float month_length = 0;
  float year = 0;
};

// A month ready to be written: the page of always, or a page as data.
using PreparedMonth = std::variant<PageOfAlways, MonthPage>;

// Returns the usage fault of options that no page can be written with (a
// markdown body that would swallow the headings after it: markdown_body.h),
// naming the option; or the empty text.
std::string PageOptionsFault(const PageOptions& options);

// Returns the page of the month in the year as data, built with the
// options: their names (velm's for the text layout, English for markdown
// and org, or a locale's), each day's line or heading from their day format
// (or the format's own) and their body lines. The page points into the
// options, which must outlive it. With Headings::kByWriter the markdown and
// org headings made from a day format are left to the writer
// (MonthPage::heading_format). Raises as BuildMonthPage does.
enum class Headings { kKept, kByWriter };
MonthPage BuildPage(float month, float year, const PageOptions& options,
                    Headings headings = Headings::kKept);

class PageWriter {
 public:
  explicit PageWriter(PageOptions options);

  // Returns what the month (1..12, possibly fractional) of the year, both as
  // the dialogue reads them, needs to be written: to be called before the
  // file is opened, so that a month the page model cannot hold creates no
  // file. The month points into the writer's options: it is written by this
  // writer. Raises error 6 for a year outside the leap-year rule's range
  // (any month with options; February only for the page of always).
  PreparedMonth Prepare(float month, float year) const;

  // Clears the screen (when there is one), then writes the month to file
  // channel 1 and its echo. The channel must be open and stand at the start
  // of a line. Raises the file channel's errors (61 for a full disk...).
  void Write(Runtime& rt, const PreparedMonth& month);

  const PageOptions& options() const { return options_; }

 private:
  PageOptions options_;
  LineEnds text_line_ends_;  // the text layout's (TextLineEnds)
  MonthPageWriter always_;   // the bytes of always's pieces, kept between pages
  OrgGrids org_grids_;       // the org grids written, kept between pages
};

}  // namespace velm
