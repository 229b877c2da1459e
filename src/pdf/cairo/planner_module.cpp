// The entry point of velm-pdf.so and its three functions: a planner is a
// PDF surface writing to the descriptor through an OutputStream, one cairo
// context and one pango context for all of its pages. Nothing here throws
// across the boundary and nothing prints: every failure is returned in the
// DrawResult.
#include <cairo-pdf.h>

#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "modules/module.h"
#include "pdf/cairo/canvas.h"
#include "pdf/cairo/grid_page.h"
#include "pdf/cairo/journal_pages.h"
#include "pdf/cairo/output_stream.h"
#include "pdf/planner.h"

namespace velm::pdf {

struct Planner {
  explicit Planner(int fd) : stream(fd) {}
  OutputStream stream;
  SurfacePtr surface;
  CairoPtr cr;
  ContextPtr pango;
  Canvas canvas;
  bool unshown_reported = false;
};

namespace {

// Puts the reason of a failure into the result: a failed write's (the
// descriptor's errno) before the drawing's own status.
void ReportStatus(const OutputStream& stream, cairo_status_t status, DrawResult& result) {
  if (stream.error() != 0) {
    result.write_error = stream.error();
    result.error = std::strerror(stream.error());
  } else if (status != CAIRO_STATUS_SUCCESS) {
    result.error = cairo_status_to_string(status);
  }
}

// Puts the planner's state into the result: the reason of a failed write
// or of any other failure of the surface, and the first text no font can
// show, once.
void Report(Planner& planner, DrawResult& result) {
  cairo_status_t status = cairo_status(planner.cr.get());
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(planner.surface.get());
  ReportStatus(planner.stream, status, result);
  if (!planner.unshown_reported && !planner.canvas.unshown_text.empty()) {
    planner.unshown_reported = true;
    result.unshown_text = planner.canvas.unshown_text;
  }
}

// Runs step, turning whatever it throws into the result's error, so that
// nothing leaves the module. Returns false when it threw.
template <typename Step>
bool Guarded(DrawResult& result, Step step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
  } catch (const std::exception& e) {
    result.error = e.what();
  } catch (...) {
    result.error = "unknown failure";
  }
  return false;
}

Planner* Begin(const PlannerSettings& settings, DrawResult& result) {
  std::unique_ptr<Planner> planner;
  const bool begun = Guarded(result, [&] {
    planner = std::make_unique<Planner>(settings.fd);
    planner->surface.reset(cairo_pdf_surface_create_for_stream(
        &OutputStream::Write, &planner->stream, settings.paper.width, settings.paper.height));
    planner->cr.reset(cairo_create(planner->surface.get()));
    cairo_pdf_surface_set_metadata(planner->surface.get(), CAIRO_PDF_METADATA_CREATOR, "velm");
    planner->pango.reset(pango_cairo_create_context(planner->cr.get()));
    if (!settings.language.empty()) {
      pango_context_set_language(planner->pango.get(),
                                 pango_language_from_string(settings.language.c_str()));
    }
    planner->canvas.cr = planner->cr.get();
    planner->canvas.pango = planner->pango.get();
    planner->canvas.geometry = GeometryFor(settings.paper, settings.days_per_page);
    Report(*planner, result);
  });
  if (!begun || !result.error.empty()) return nullptr;
  return planner.release();
}

void DrawMonth(Planner& planner, const PlannerMonth& month, DrawResult& result) {
  Guarded(result, [&] {
    Report(planner, result);
    if (!result.error.empty()) return;
    DrawGridPage(planner.canvas, month);
    DrawJournalPages(planner.canvas, month);
    Report(planner, result);
  });
}

void Finish(Planner* planner, DrawResult& result) {
  const std::unique_ptr<Planner> owned(planner);
  if (!planner) return;
  Guarded(result, [&] {
    planner->pango.reset();
    planner->cr.reset();
    cairo_surface_finish(planner->surface.get());
    planner->stream.Flush();
    ReportStatus(planner->stream, cairo_surface_status(planner->surface.get()), result);
  });
}

constexpr PlannerTable kTable{&Begin, &DrawMonth, &Finish};

}  // namespace
}  // namespace velm::pdf

VELM_MODULE_ENTRY const void* velm_module_pdf(int version) {
  return version == velm::pdf::kPlannerInterfaceVersion ? &velm::pdf::kTable : nullptr;
}
