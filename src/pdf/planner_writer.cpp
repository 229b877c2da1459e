/*
 * Drives one document through the module's function table: Open fetches it, Begin creates the
 * planner, Write draws months and Finish ends it. The drawing calls share Take to unpack their
 * results. The destructor finishes a planner still held.
 */
#include "pdf/planner_writer.h"

#include <utility>

#include "modules/module.h"
#include "pdf/planner_month.h"

namespace velm::pdf {

PlannerWriter::~PlannerWriter() {
  if (planner_ != nullptr) {
    DrawResult ignored;
    table_->finish(std::exchange(planner_, nullptr), ignored);
  }
}

std::string PlannerWriter::Take(DrawResult& result) {
  // Kept until TakeUnshownText, because later calls report an empty text and must not erase it.
  if (!result.unshown_text.empty()) unshown_text_ = std::move(result.unshown_text);
  write_error_ = result.write_error;
  return std::move(result.error);
}

std::string PlannerWriter::Open() {
  const ModuleResult module = OpenModule("pdf", kPlannerInterfaceVersion, kPlannerPackage);
  if (module.table == nullptr) return module.error;
  table_ = static_cast<const PlannerTable*>(module.table);
  return {};
}

std::string PlannerWriter::Begin(const PlannerSettings& settings) {
  DrawResult result;
  planner_ = table_->begin(settings, result);
  return Take(result);
}

std::string PlannerWriter::Write(const MonthPage& page) {
  if (planner_ == nullptr) return "the document was not begun";
  DrawResult result;
  table_->draw_month(*planner_, PlannerMonthOf(page), result);
  return Take(result);
}

std::string PlannerWriter::Finish() {
  DrawResult result;
  if (planner_ == nullptr) return {};
  // finish frees the planner even after a failure, so planner_ is cleared first and the destructor
  // cannot free it again.
  table_->finish(std::exchange(planner_, nullptr), result);
  return Take(result);
}

std::string PlannerWriter::TakeUnshownText() { return std::exchange(unshown_text_, {}); }

}  // namespace velm::pdf
