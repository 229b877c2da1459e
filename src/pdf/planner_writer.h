// Writes month pages as a printable planner: opens the drawing module
// (velm-pdf.so) and hands it the pages one by one, so that a planner of any
// number of months is drawn in the same memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/page.h"
#include "pdf/paper.h"
#include "pdf/planner.h"

namespace velm::pdf {

// What a planner is drawn on and how.
struct PlannerRequest {
  Paper paper;
  int days_per_page = 0;     // 0: the paper's own number (SheetOf)
  Hand hand = Hand::kRight;  // the hand that writes on a tablet
  // The language of the texts as a BCP 47 tag ("de-DE"), empty for none.
  std::string language{};
  int fd = -1;                  // where the document is written; it stays open
  std::string title{};          // the document's title (planner_run.h's RunTitle)
  std::string creation_date{};  // "2026-01-01T00:00:00Z"; empty: the moment it is drawn
};

// The Debian package that brings what the drawing module needs.
inline constexpr char kPlannerPackage[] = "libpangocairo-1.0-0";

class PlannerWriter {
 public:
  PlannerWriter() = default;
  ~PlannerWriter();
  PlannerWriter(const PlannerWriter&) = delete;
  PlannerWriter& operator=(const PlannerWriter&) = delete;

  // Opens the drawing module. Returns the empty text, or one line saying
  // why it cannot (the module or a library it needs is missing), naming the
  // package that brings it.
  std::string Open();

  // Begins a document written to request.fd, after Open. Returns the
  // empty text or the drawing library's reason for failing.
  std::string Begin(const PlannerRequest& request);

  // Draws a page of the overview titled `title` that shows the pages (at
  // most kOverviewMonths; the overview's pages come before the first
  // Write). The grid pages of those months link back to it. Returns as
  // Write does.
  std::string WriteOverview(const std::string& title, std::span<const MonthPage> pages);

  // Draws the page, built with the options by page_writer.h's BuildPage. Returns the empty text or
  // the reason of the failure (the write's errno text, or the drawing library's words);
  // write_error() then gives the errno value of a failed write.
  std::string Write(const MonthPage& page);

  // Completes the document. Returns the empty text or the reason of the
  // failure, as Write does. Called once, after which the writer is spent.
  std::string Finish();

  int write_error() const { return write_error_; }
  // The days of the pages written so far whose events did not all fit
  // (drawn with a "+N more" line), as "2026-02-14", in order.
  const std::vector<std::string>& cut_days() const { return cut_days_; }
  // A text that holds characters no installed font has, the first time the
  // module meets one (then empty again).
  std::string TakeUnshownText();

 private:
  std::string Take(const PlannerStatus& status);
  static void NoteUnshown(void* context, const char* text, std::size_t size) noexcept;
  static void NoteCut(void* context, std::size_t day, std::size_t shown,
                      std::size_t count) noexcept;

  const PlannerTable* table_ = nullptr;
  PlannerSink sink_{};
  Planner* planner_ = nullptr;
  int write_error_ = 0;
  std::string unshown_text_;
  // The overview pages' destinations, each with the number of months it
  // shows, in the order of the months; the next month's is at overview_.
  std::vector<std::pair<std::string, std::size_t>> overviews_;
  std::size_t overview_ = 0;
  std::size_t written_ = 0;  // the months of the current overview page written
  std::int32_t year_ = 0;    // the month being drawn
  int month_ = 0;
  std::vector<std::string> cut_days_;
};

}  // namespace velm::pdf
