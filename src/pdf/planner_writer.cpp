#include "pdf/planner_writer.h"

#include <new>
#include <utility>

#include "modules/module.h"
#include "pdf/planner_month.h"

namespace velm::pdf {

PlannerWriter::~PlannerWriter() {
  if (planner_ != nullptr) {
    PlannerStatus ignored;
    table_->finish(std::exchange(planner_, nullptr), &ignored);
  }
}

std::string PlannerWriter::Take(const PlannerStatus& status) {
  write_error_ = status.write_error;
  return status.error;
}

void PlannerWriter::NoteUnshown(void* context, const char* text, std::size_t size) noexcept {
  try {
    static_cast<PlannerWriter*>(context)->unshown_text_.assign(text, size);
  } catch (const std::bad_alloc&) {
    // The note is lost, not the planner: the boxes are drawn all the same.
  }
}

std::string PlannerWriter::Open() {
  const OpenedTable<PlannerTable> module =
      OpenModuleTable<PlannerTable>("pdf", kPlannerInterfaceVersion, kPlannerPackage);
  if (module.table == nullptr) return module.error;
  table_ = module.table;
  sink_ = {.context = this, .unshown_text = &PlannerWriter::NoteUnshown};
  return {};
}

std::string PlannerWriter::Begin(const PlannerRequest& request) {
  const PlannerSettings settings{.sheet = SheetOf(request.paper, request.days_per_page),
                                 .language = TextOf(request.language),
                                 .fd = request.fd};
  PlannerStatus status;
  planner_ = table_->begin(&settings, &sink_, &status);
  return Take(status);
}

std::string PlannerWriter::Write(const MonthPage& page) {
  if (planner_ == nullptr) return "the document was not begun";
  const MonthPlan plan = MonthPlanOf(page);
  const MonthView view(plan);
  PlannerStatus status;
  table_->draw_month(planner_, &view.month(), &status);
  return Take(status);
}

std::string PlannerWriter::Finish() {
  if (planner_ == nullptr) return {};
  PlannerStatus status;
  table_->finish(std::exchange(planner_, nullptr), &status);
  return Take(status);
}

std::string PlannerWriter::TakeUnshownText() { return std::exchange(unshown_text_, {}); }

}  // namespace velm::pdf
