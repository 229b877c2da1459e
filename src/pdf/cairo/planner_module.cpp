// The entry point of velm-pdf.so and its four functions: a planner is a
// PDF surface writing to the descriptor through an OutputStream, one cairo
// context and one pango context for all of its pages. Nothing here throws
// across the boundary and nothing prints: every failure is returned in the
// PlannerStatus, and what the caller is told on the way through its sink.
#include <cairo-pdf.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "modules/module_entry.h"
#include "pdf/cairo/canvas.h"
#include "pdf/cairo/grid_page.h"
#include "pdf/cairo/journal_pages.h"
#include "pdf/cairo/outline.h"
#include "pdf/cairo/output_stream.h"
#include "pdf/cairo/overview_page.h"
#include "pdf/planner.h"

namespace velm::pdf {

struct Planner {
  Planner(int fd, const PlannerSink& sink_of_caller) : stream(fd), sink(sink_of_caller) {}
  OutputStream stream;
  PlannerSink sink;
  SurfacePtr surface;
  CairoPtr cr;
  ContextPtr pango;
  Canvas canvas;
  bool unshown_reported = false;
};

namespace {

// Puts the reason into the status, cut to its buffer.
void SetError(PlannerStatus& status, std::string_view reason) {
  const std::size_t size = std::min(reason.size(), sizeof status.error - 1);
  std::memcpy(status.error, reason.data(), size);
  status.error[size] = '\0';
}

bool Failed(const PlannerStatus& status) { return status.error[0] != '\0'; }

// Puts the reason of a failure into the status: a failed write's (the
// descriptor's errno) before the drawing's own status.
void ReportStatus(const OutputStream& stream, cairo_status_t cairo, PlannerStatus& status) {
  if (stream.error() != 0) {
    status.write_error = stream.error();
    SetError(status, std::strerror(stream.error()));
  } else if (cairo != CAIRO_STATUS_SUCCESS) {
    SetError(status, cairo_status_to_string(cairo));
  }
}

// Puts the planner's state into the status: the reason of a failed write
// or of any other failure of the surface; tells the sink the first text no
// font can show, once.
void Report(Planner& planner, PlannerStatus& status) {
  cairo_status_t cairo = cairo_status(planner.cr.get());
  if (cairo == CAIRO_STATUS_SUCCESS) cairo = cairo_surface_status(planner.surface.get());
  ReportStatus(planner.stream, cairo, status);
  if (!planner.unshown_reported && !planner.canvas.unshown_text.empty()) {
    planner.unshown_reported = true;
    if (planner.sink.unshown_text != nullptr) {
      planner.sink.unshown_text(planner.sink.context, planner.canvas.unshown_text.data(),
                                planner.canvas.unshown_text.size());
    }
  }
}

// Runs step, turning whatever it throws into the status's error, so that
// nothing leaves the module. Returns false when it threw.
template <typename Step>
bool Guarded(PlannerStatus& status, Step step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    SetError(status, "out of memory");
  } catch (const std::exception& e) {
    SetError(status, e.what());
  } catch (...) {
    SetError(status, "unknown failure");
  }
  return false;
}

Planner* Begin(const PlannerSettings* settings, const PlannerSink* sink, PlannerStatus* status) {
  *status = {};
  std::unique_ptr<Planner> planner;
  const bool begun = Guarded(*status, [&] {
    planner = std::make_unique<Planner>(settings->fd, sink != nullptr ? *sink : PlannerSink{});
    planner->surface.reset(cairo_pdf_surface_create_for_stream(
        &OutputStream::Write, &planner->stream, settings->sheet.width, settings->sheet.height));
    planner->cr.reset(cairo_create(planner->surface.get()));
    cairo_surface_t* surface = planner->surface.get();
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "velm");
    if (settings->title.size != 0) {
      const std::string title(View(settings->title));
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    }
    if (settings->creation_date.size != 0) {
      const std::string date(View(settings->creation_date));
      cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
    }
    // Every page within one structure element: the links' own (cairo makes
    // one of each link) are then written under it, in a structure tree.
    cairo_tag_begin(planner->cr.get(), "Document", nullptr);
    planner->pango.reset(pango_cairo_create_context(planner->cr.get()));
    if (settings->language.size != 0) {
      const std::string language(View(settings->language));
      pango_context_set_language(planner->pango.get(),
                                 pango_language_from_string(language.c_str()));
    }
    planner->canvas.cr = planner->cr.get();
    planner->canvas.pango = planner->pango.get();
    planner->canvas.geometry = GeometryFor(settings->sheet);
    planner->canvas.sink = planner->sink;
    Report(*planner, *status);
  });
  if (!begun || Failed(*status)) return nullptr;
  return planner.release();
}

void DrawMonth(Planner* planner, const PlannerMonth* month, PlannerStatus* status) {
  *status = {};
  Guarded(*status, [&] {
    Report(*planner, *status);
    if (Failed(*status)) return;
    AddToOutline(planner->cr.get(), *month);
    DrawGridPage(planner->canvas, *month);
    DrawJournalPages(planner->canvas, *month);
    Report(*planner, *status);
  });
}

void DrawOverview(Planner* planner, const PlannerOverview* overview, PlannerStatus* status) {
  *status = {};
  Guarded(*status, [&] {
    Report(*planner, *status);
    if (Failed(*status)) return;
    DrawOverviewPage(planner->canvas, *overview);
    Report(*planner, *status);
  });
}

void Finish(Planner* planner, PlannerStatus* status) {
  *status = {};
  const std::unique_ptr<Planner> owned(planner);
  if (!planner) return;
  Guarded(*status, [&] {
    planner->pango.reset();
    cairo_tag_end(planner->cr.get(), "Document");
    planner->cr.reset();
    cairo_surface_finish(planner->surface.get());
    planner->stream.Flush();
    ReportStatus(planner->stream, cairo_surface_status(planner->surface.get()), *status);
  });
}

constexpr PlannerTable kTable{.head = HeadOf<PlannerTable>(kPlannerInterfaceVersion),
                              .begin = &Begin,
                              .draw_month = &DrawMonth,
                              .finish = &Finish,
                              .draw_overview = &DrawOverview};

}  // namespace
}  // namespace velm::pdf

VELM_MODULE_ENTRY(pdf, velm::pdf::kTable)
