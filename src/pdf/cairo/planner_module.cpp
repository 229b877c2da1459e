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

// Puts the planner's state into the result: the reason of a failed write
// (the descriptor's errno) or of any other failure of the surface, and the
// first text no font can show, once.
void Report(Planner& planner, DrawResult& result) {
  cairo_status_t status = cairo_status(planner.cr.get());
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(planner.surface.get());
  if (planner.stream.error() != 0) {
    result.write_error = planner.stream.error();
    result.error = std::strerror(planner.stream.error());
  } else if (status != CAIRO_STATUS_SUCCESS) {
    result.error = cairo_status_to_string(status);
  }
  if (!planner.unshown_reported && !planner.canvas.unshown_text.empty()) {
    planner.unshown_reported = true;
    result.unshown_text = planner.canvas.unshown_text;
  }
}

void Fail(DrawResult& result, const char* what) { result.error = what; }

Planner* Begin(const PlannerSettings& settings, DrawResult& result) {
  try {
    auto planner = std::make_unique<Planner>(settings.fd);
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
    if (!result.error.empty()) return nullptr;
    return planner.release();
  } catch (const std::bad_alloc&) {
    Fail(result, "out of memory");
  } catch (const std::exception& e) {
    Fail(result, e.what());
  } catch (...) {
    Fail(result, "unknown failure");
  }
  return nullptr;
}

void DrawMonth(Planner& planner, const PlannerMonth& month, DrawResult& result) {
  try {
    Report(planner, result);
    if (!result.error.empty()) return;
    DrawGridPage(planner.canvas, month);
    DrawJournalPages(planner.canvas, month);
    Report(planner, result);
  } catch (const std::bad_alloc&) {
    Fail(result, "out of memory");
  } catch (const std::exception& e) {
    Fail(result, e.what());
  } catch (...) {
    Fail(result, "unknown failure");
  }
}

void Finish(Planner* planner, DrawResult& result) {
  const std::unique_ptr<Planner> owned(planner);
  if (!planner) return;
  try {
    planner->pango.reset();
    planner->cr.reset();
    cairo_surface_finish(planner->surface.get());
    planner->stream.Flush();
    const cairo_status_t status = cairo_surface_status(planner->surface.get());
    if (planner->stream.error() != 0) {
      result.write_error = planner->stream.error();
      result.error = std::strerror(planner->stream.error());
    } else if (status != CAIRO_STATUS_SUCCESS) {
      result.error = cairo_status_to_string(status);
    }
  } catch (...) {
    Fail(result, "unknown failure");
  }
}

constexpr PlannerTable kTable{&Begin, &DrawMonth, &Finish};

}  // namespace
}  // namespace velm::pdf

VELM_MODULE_ENTRY const void* velm_module_pdf(int version) {
  return version == velm::pdf::kPlannerInterfaceVersion ? &velm::pdf::kTable : nullptr;
}
