/*
 * Builds a month's branch of the PDF outline from destination names alone, so it can run before
 * the pages those names lead to are drawn.
 */
#include "pdf/cairo/outline.h"

#include <cairo-pdf.h>

#include <string>

#include "pdf/cairo/canvas.h"
#include "pdf/cairo/links.h"

namespace velm::pdf {

void AddToOutline(cairo_t* cr, const PlannerMonth& month) {
  // Without an anchor the month's entry would have no destination, so its days are left out with
  // it.
  if (month.anchor.size == 0) return;
  cairo_surface_t* surface = cairo_get_target(cr);
  const std::string title(View(month.title));
  const int entry = cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, title.c_str(),
                                                  LinkAttributes(View(month.anchor)).c_str(), {});
  for (std::size_t d = 0; d < month.day_count; ++d) {
    const PlannerDay& day = month.days[d];
    if (day.anchor.size == 0) continue;
    const std::string name(View(day.heading.size != 0 ? day.heading : day.date));
    cairo_pdf_surface_add_outline(surface, entry, name.c_str(),
                                  LinkAttributes(View(day.anchor)).c_str(), {});
  }
}

}  // namespace velm::pdf
