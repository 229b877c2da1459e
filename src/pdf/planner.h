// The printable planner's pages as data, and the table of functions of the
// module that draws them (velm-pdf.so, src/pdf/cairo/). This header is the
// whole interface between velm and the module, and it is plain C data:
// texts as pointers and lengths, arrays as pointers and counts, failures as
// text in a buffer. The module may be built against another C++ runtime
// than velm's, so no C++ object, exception or allocation crosses it: each
// side frees only what it allocated.
//
// A planner is drawn month by month into one PDF document, so that memory
// stays the same however many months it holds: begin, then draw_overview
// for each overview page (a run of more than one month has them), then
// draw_month for each month, then finish. Each month is a grid page (the title, the weekday
// header, the weeks with their numbers, marks on the days that have events)
// and journal pages (each day a block: its heading, its week line, its
// events and body lines, then ruled lines to write on). Every text is UTF-8
// and is drawn as given; none of them is read by the module in any other
// way. What the caller hands over is read during the call only.
//
// The pages are tied together by named destinations whose names velm gives
// (the Markdown page's anchors): a link, an outline entry or an overview's
// day names the destination it goes to, which may be drawn later in the
// document.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modules/module_entry.h"

namespace velm::pdf {

// The version of this interface; the module's entry point returns the
// table of this version only.
inline constexpr std::uint32_t kPlannerInterfaceVersion = 4;

// size bytes of UTF-8 at data, not ended by a NUL; {nullptr, 0} is empty.
struct PlannerText {
  const char* data = nullptr;
  std::size_t size = 0;
};

// A sheet and where its marks may go, in PostScript points (1/72 inch),
// upright; velm's paper rule (paper.h) gives every figure.
struct PlannerSheet {
  double width = 0;
  double height = 0;
  double margin_left = 0;  // the room kept free at each edge
  double margin_right = 0;
  double margin_top = 0;
  double margin_bottom = 0;
  std::int32_t compact = 0;        // 1: the smaller type sizes and row pitch
  std::int32_t days_per_page = 0;  // the journal's, 1..kMostDaysPerPage
};

// A day's box in the grid. Its events' names stand in it as far as they
// fit, the last line "+N" for the rest; a box too small for a line shows a
// dot beside the day's number instead. A day without events has neither.
struct PlannerCell {
  std::int32_t day = 0;                 // the day's number, 0 for a cell outside the month
  const PlannerText* events = nullptr;  // "09:30 Dentist", one per event, in order
  std::size_t event_count = 0;
};

// One week of the grid, in the page's column order.
struct PlannerRow {
  PlannerText week;  // the week's number as shown; empty without week numbers
  PlannerCell cells[7];
};

// What stands before a body line: nothing, or a box to tick.
enum PlannerBox : std::int32_t { kNoBox = 0, kOpenBox = 1, kTickedBox = 2 };

struct PlannerLine {
  PlannerText text;           // without the box's own marks ("- [ ] ")
  std::int32_t box = kNoBox;  // a PlannerBox
};

// A day of the journal, as it is to be shown. Its block of rows is as tall
// as the sheet's share of a page, or as its heading, week line and body
// lines need with one row to spare: never taller for its events, so that a
// day stands on the same page whatever its calendar holds. The events fill
// the rows between; those that do not fit give way to a "+N more" line
// (the sink is told).
struct PlannerDay {
  PlannerText heading;
  PlannerText week;                     // a "Week N" line under it, or empty
  const PlannerText* events = nullptr;  // one line per event, in order
  std::size_t event_count = 0;
  const PlannerLine* body = nullptr;  // the lines under each day
  std::size_t body_count = 0;
  PlannerText anchor;  // its destination, at its heading: "Day-2026-01-05"
  PlannerText date;    // its ISO date, the label of a page it starts
};

struct PlannerMonth {
  PlannerText title;                 // "January 2000"
  PlannerText more;                  // the journal's line for events left out: "+%d more"
  PlannerText week_header;           // the week column's header ("Wk"); empty: no column
  PlannerText header[7];             // the weekday names, in column order
  const PlannerRow* rows = nullptr;  // 4 to 6 weeks
  std::size_t row_count = 0;
  const PlannerDay* days = nullptr;  // the days, first to last
  std::size_t day_count = 0;
  PlannerText anchor;    // its grid page's destination: "Month-2026-01"
  PlannerText overview;  // the destination of its overview page; empty: none
};

// A page of the overview: its title, its destination and the months it
// shows as small grids (their days need only their anchors), at most
// kOverviewMonths of them.
struct PlannerOverview {
  PlannerText title;  // the run's title, or the span of months the page shows
  PlannerText anchor;
  const PlannerMonth* months = nullptr;
  std::size_t month_count = 0;
};
inline constexpr int kOverviewMonths = 12;

struct PlannerSettings {
  PlannerSheet sheet;
  // The language of the texts as a BCP 47 tag ("de-DE", "ja-JP"), which
  // picks the glyphs of a script shared by several (Han); empty for none.
  PlannerText language;
  int fd = -1;        // where the document is written; the module never closes it
  PlannerText title;  // the document's title: "January 2026", "2026"
  // The document's creation date, "2026-01-01T00:00:00Z"; empty for the
  // moment it is drawn.
  PlannerText creation_date;
};

// What the module tells while it draws, each callback given the context.
// The callbacks return nothing and must not throw.
struct PlannerSink {
  void* context = nullptr;
  // Takes a text that holds characters no installed font has (drawn as
  // boxes): the first the planner meets, once.
  void (*unshown_text)(void* context, const char* text, std::size_t size) = nullptr;
  // Takes the index of a day of the month being drawn (0 for its first)
  // whose block shows only `shown` of its `count` events.
  void (*day_cut)(void* context, std::size_t day, std::size_t shown, std::size_t count) = nullptr;
};

// How a call ended: an empty error (error[0] == 0) is success; otherwise
// the drawing library's reason or the write's errno text, cut to fit and
// ended by a NUL.
struct PlannerStatus {
  std::int32_t write_error = 0;  // the errno value when writing the document failed
  char error[256] = {};
};

struct Planner;  // a document being drawn, owned by the module

struct PlannerTable {
  ModuleTableHead head;
  // Starts a document with the settings, telling the sink (which must
  // outlive the planner). Returns null with the status's error on failure.
  Planner* (*begin)(const PlannerSettings* settings, const PlannerSink* sink,
                    PlannerStatus* status) = nullptr;
  // Draws the month's grid page and journal pages. After a failure every
  // later call fails the same way.
  void (*draw_month)(Planner* planner, const PlannerMonth* month, PlannerStatus* status) = nullptr;
  // Completes the document (fonts, cross references) and frees the planner,
  // on success or after a failure alike; a null planner is nothing to do.
  void (*finish)(Planner* planner, PlannerStatus* status) = nullptr;
  // Draws a page of the overview; called before the first draw_month.
  // After a failure every later call fails the same way.
  void (*draw_overview)(Planner* planner, const PlannerOverview* overview,
                        PlannerStatus* status) = nullptr;
};

// The most days a journal page takes.
inline constexpr int kMostDaysPerPage = 8;

}  // namespace velm::pdf
