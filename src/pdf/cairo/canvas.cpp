/*
 * Lays out one text with Pango at construction, then measures it or paints it on the canvas's
 * cairo context. The constructor settles font, width, fitting and alignment, and the other methods
 * only read the finished layout. Pango counts in 1/1024 of a point, while sizes and positions
 * passed in or returned are in points.
 */
#include "pdf/cairo/canvas.h"

namespace velm::pdf {
namespace {

double Points(int pango_units) { return static_cast<double>(pango_units) / PANGO_SCALE; }
int PangoUnits(double points) { return static_cast<int>(points * PANGO_SCALE); }

}  // namespace

Text::Text(Canvas& canvas, std::string_view text, double size, Weight weight, double width, Fit fit,
           Align align)
    : cr_(canvas.cr), layout_(pango_layout_new(canvas.pango)) {
  PangoLayout* layout = layout_.get();
  const FontPtr font(pango_font_description_new());
  pango_font_description_set_family_static(font.get(), "Sans");
  pango_font_description_set_weight(
      font.get(), weight == Weight::kBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // An absolute size is in surface units, here points; a plain font size would also be scaled by
  // the context's resolution.
  pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font.get());
  pango_layout_set_width(layout, PangoUnits(width));
  if (fit == Fit::kWrap) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  if (align == Align::kCentre) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  if (align == Align::kRight) {
    // With automatic direction on, Pango swaps left and right for a right-to-left paragraph, so
    // kRight would land at the left.
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
  }
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  if (canvas.unshown_text.empty() && pango_layout_get_unknown_glyphs_count(layout) > 0) {
    canvas.unshown_text = text;
  }
  // The metrics depend on the font and the context's language, not on the text, so texts of one
  // size and weight share a line height.
  PangoFontMetrics* metrics =
      pango_context_get_metrics(canvas.pango, font.get(), pango_context_get_language(canvas.pango));
  ascent_ = Points(pango_font_metrics_get_ascent(metrics));
  line_height_ = ascent_ + Points(pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
}

bool Text::right_to_left() const {
  return pango_layout_get_line_readonly(layout_.get(), 0)->resolved_dir == PANGO_DIRECTION_RTL;
}

int Text::line_count() const { return pango_layout_get_line_count(layout_.get()); }

void Text::DrawLine(int i, double x, double baseline) const {
  // The iterator gives extents within the whole layout: a 40-point line centred in 100 points has
  // logical.x at 30 points. The line's own extents lack that offset. i must be below line_count().
  PangoLayoutIter* iter = pango_layout_get_iter(layout_.get());
  for (int n = 0; n < i; ++n) pango_layout_iter_next_line(iter);
  PangoRectangle logical;
  pango_layout_iter_get_line_extents(iter, nullptr, &logical);
  PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
  // The line's own offset within the box: its alignment, or the right
  // alignment of a right-to-left line.
  cairo_move_to(cr_, x + Points(logical.x), baseline);
  pango_cairo_show_layout_line(cr_, line);
  pango_layout_iter_free(iter);
}

double Text::LineWidth(int i) const {
  PangoRectangle logical;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(layout_.get(), i), nullptr,
                                &logical);
  return Points(logical.width);
}

void Text::Draw(double x, double top) const {
  cairo_move_to(cr_, x, top);
  pango_cairo_show_layout(cr_, layout_.get());
}

}  // namespace velm::pdf
