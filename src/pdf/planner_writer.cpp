/*
 * Drives the drawing module's function table through one document. Open fetches the table, Begin
 * gets a planner from it, and the pages are drawn until Finish gives the planner back. Overview
 * pages come first and leave their destinations in overviews_, from which Write takes the link of
 * one month after another. The module reports back through the two sink callbacks, which leave
 * their notes in the writer for the caller to collect.
 */
#include "pdf/planner_writer.h"

#include <memory>
#include <new>
#include <utility>

#include "document/markdown_page.h"
#include "modules/module.h"
#include "pdf/planner_month.h"
#include "pdf/planner_run.h"

namespace velm::pdf {

// Ends a planner that Finish was not called for. A failure here has nowhere to go, so its status
// is dropped.
PlannerWriter::~PlannerWriter() {
  if (planner_ != nullptr) {
    PlannerStatus ignored;
    table_->finish(std::exchange(planner_, nullptr), &ignored);
  }
}

// Overwrites write_error_ on success too, so write_error() speaks of the latest call only.
std::string PlannerWriter::Take(const PlannerStatus& status) {
  write_error_ = status.write_error;
  return status.error;
}

// The function is noexcept, so an exception leaving it would end the program.
void PlannerWriter::NoteUnshown(void* context, const char* text, std::size_t size) noexcept {
  try {
    static_cast<PlannerWriter*>(context)->unshown_text_.assign(text, size);
  } catch (const std::bad_alloc&) {
    // The note is lost, not the planner: the boxes are drawn all the same.
  }
}

// The index counts from 0: with February 2026 being drawn, 13 gives "2026-02-14" once the anchor's
// first four characters are cut off.
void PlannerWriter::NoteCut(void* context, std::size_t day, std::size_t, std::size_t) noexcept {
  auto& writer = *static_cast<PlannerWriter*>(context);
  try {
    // The date as the day's anchor and destination name write it.
    writer.cut_days_.push_back(
        DayAnchor(writer.year_, writer.month_, static_cast<int>(day) + 1).substr(4));
  } catch (const std::bad_alloc&) {
    // The day goes unnamed; its page is right all the same.
  }
}

std::string PlannerWriter::Open() {
  const OpenedTable<PlannerTable> module =
      OpenModuleTable<PlannerTable>("pdf", kPlannerInterfaceVersion, kPlannerPackage);
  if (module.table == nullptr) return module.error;
  table_ = module.table;
  // The sink holds this writer's address, one reason the writer cannot be copied.
  sink_ = {.context = this,
           .unshown_text = &PlannerWriter::NoteUnshown,
           .day_cut = &PlannerWriter::NoteCut};
  return {};
}

std::string PlannerWriter::Begin(const PlannerRequest& request) {
  const PlannerSettings settings{
      .sheet = SheetOf(request.paper, request.days_per_page, request.hand),
      .language = TextOf(request.language),
      .fd = request.fd,
      .title = TextOf(request.title),
      .creation_date = TextOf(request.creation_date)};
  PlannerStatus status;
  planner_ = table_->begin(&settings, &sink_, &status);
  return Take(status);
}

std::string PlannerWriter::WriteOverview(const std::string& title,
                                         std::span<const MonthPage> pages) {
  if (planner_ == nullptr) return "the document was not begun";
  // front() below needs at least one page.
  if (pages.empty()) return {};
  const std::string anchor = OverviewAnchor(pages.front());
  std::vector<MonthPlan> plans;
  plans.reserve(pages.size());
  for (const MonthPage& page : pages) plans.push_back(OverviewMonthOf(page));
  // The views point into the plans, the months into the views.
  std::vector<std::unique_ptr<MonthView>> views;
  std::vector<PlannerMonth> months;
  for (const MonthPlan& plan : plans) {
    // Each view has its own allocation: when the vector grows, only the pointers move, and the
    // months keep pointing at live views.
    views.push_back(std::make_unique<MonthView>(plan));
    months.push_back(views.back()->month());
  }
  overviews_.emplace_back(anchor, pages.size());
  const PlannerOverview overview{.title = TextOf(title),
                                 .anchor = TextOf(anchor),
                                 .months = months.data(),
                                 .month_count = months.size()};
  PlannerStatus status;
  table_->draw_overview(planner_, &overview, &status);
  return Take(status);
}

std::string PlannerWriter::Write(const MonthPage& page) {
  if (planner_ == nullptr) return "the document was not begun";
  MonthPlan plan = MonthPlanOf(page);
  // With overview pages of 2 and 1 months, the first two calls link to the first page, the third
  // to the second, and a fourth gets no link.
  if (overview_ < overviews_.size()) {
    plan.overview = overviews_[overview_].first;
    if (++written_ == overviews_[overview_].second) {
      ++overview_;
      written_ = 0;
    }
  }
  // Set before drawing, because NoteCut builds its dates from them.
  year_ = page.year;
  month_ = page.month;
  const MonthView view(plan);
  PlannerStatus status;
  table_->draw_month(planner_, &view.month(), &status);
  return Take(status);
}

std::string PlannerWriter::Finish() {
  if (planner_ == nullptr) return {};
  PlannerStatus status;
  // Clearing planner_ keeps the destructor from finishing it a second time.
  table_->finish(std::exchange(planner_, nullptr), &status);
  return Take(status);
}

std::string PlannerWriter::TakeUnshownText() { return std::exchange(unshown_text_, {}); }

}  // namespace velm::pdf
