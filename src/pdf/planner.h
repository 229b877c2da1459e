// The printable planner's pages as data, and the table of functions of the
// module that draws them (velm-pdf.so, src/pdf/cairo/). This header is the
// whole interface between velm and the module: plain structs, no library
// types, nothing to link.
//
// A planner is drawn month by month into one PDF document, so that memory
// stays the same however many months it holds: Begin, then DrawMonth for
// each month, then Finish. Each month is a grid page (the title, the weekday
// header, the weeks with their numbers, marks on the days that have events)
// and journal pages (each day a block: its heading, its week line, its
// events and body lines, then ruled lines to write on). Every text is UTF-8
// and is drawn as given; none of them is read by the module in any other
// way.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace velm::pdf {

// The version of this interface; the module's entry point returns the
// table of this version only.
inline constexpr int kPlannerInterfaceVersion = 1;

// A sheet of paper in PostScript points (1/72 inch), upright.
struct Paper {
  std::string name{};  // "a4", "letter", "a5"
  double width = 0;
  double height = 0;
};

struct GridCell {
  int day = 0;          // the day's number, 0 for a cell outside the month
  bool marked = false;  // the day has events
};

// One week of the grid, in the page's column order.
struct GridRow {
  std::string week{};  // the week's number as shown; empty without week numbers
  std::array<GridCell, 7> cells{};
};

// A day of the journal, as it is to be shown.
struct JournalDay {
  std::string heading{};              // the day's heading
  std::string week{};                 // a "Week N" line under it, or empty
  std::vector<std::string> events{};  // one line per event, in order
  std::vector<std::string> body{};    // the lines under each day
};

struct PlannerMonth {
  std::string title{};                  // "January 2000"
  std::string week_header{};            // the week column's header ("Wk"); empty: no column
  std::array<std::string, 7> header{};  // the weekday names, in column order
  std::vector<GridRow> rows{};          // 4 to 6 weeks
  std::vector<JournalDay> days{};       // the days, first to last
};

struct PlannerSettings {
  Paper paper;
  int days_per_page = 0;  // 0: the paper's own number (kDefaultDaysPerPage)
  // The language of the texts as a BCP 47 tag ("de-DE", "ja-JP"), which
  // picks the glyphs of a script shared by several (Han); empty for none.
  std::string language{};
  int fd = -1;  // where the document is written; the module never closes it
};

// What a call reports. An empty error is success.
struct DrawResult {
  std::string error{};  // the drawing library's reason, or the write's errno text
  int write_error = 0;  // the errno value when writing the document failed
  // A text that holds characters no installed font has (drawn as boxes);
  // set once per planner, by the first call that meets one.
  std::string unshown_text{};
};

struct Planner;  // a document being drawn, owned by the module

struct PlannerTable {
  // Starts a document with the settings. Returns null with result.error on
  // failure.
  Planner* (*begin)(const PlannerSettings& settings, DrawResult& result);
  // Draws the month's grid page and journal pages. After a failure every
  // later call fails the same way.
  void (*draw_month)(Planner& planner, const PlannerMonth& month, DrawResult& result);
  // Completes the document (fonts, cross references) and frees the planner,
  // on success or after a failure alike.
  void (*finish)(Planner* planner, DrawResult& result);
};

// The journal's days per page when the settings give 0: four on A4 and US
// Letter, three on A5 (the same height of writing space per day).
inline int DefaultDaysPerPage(const Paper& paper) { return paper.height < 700 ? 3 : 4; }

// The most days a journal page takes.
inline constexpr int kMostDaysPerPage = 8;

}  // namespace velm::pdf
