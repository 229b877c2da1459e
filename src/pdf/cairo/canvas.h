// What every drawing function of the planner draws with: the cairo context
// of the PDF surface, the pango context that lays out its texts (one for the
// whole document, so fonts are looked up once), the fonts, and the first
// text met that no installed font can show.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <string_view>

#include "pdf/cairo/geometry.h"
#include "pdf/planner.h"

namespace velm::pdf {

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* handle) const { Free(handle); }
};
template <typename T>
struct ObjectDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};

using SurfacePtr =
    std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using CairoPtr = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;
using ContextPtr = std::unique_ptr<PangoContext, ObjectDeleter<PangoContext>>;
using LayoutPtr = std::unique_ptr<PangoLayout, ObjectDeleter<PangoLayout>>;
using FontPtr = std::unique_ptr<PangoFontDescription,
                                Deleter<PangoFontDescription, pango_font_description_free>>;

// The text the caller handed over, as it stands.
inline std::string_view View(PlannerText text) { return {text.data, text.size}; }

enum class Weight { kRegular, kBold };

struct Canvas {
  cairo_t* cr = nullptr;
  PangoContext* pango = nullptr;
  Geometry geometry;
  PlannerSink sink;          // the caller's, told of the days whose events are cut
  std::string unshown_text;  // the first text with characters no font has
};

// How a text is fitted into its width.
enum class Fit {
  kWrap,      // broken into lines at word boundaries (inside a word if need be)
  kEllipsis,  // one line, cut with an ellipsis when too long
};

// Where a text's lines stand in their width: at the start of the line (the
// left, or the right for a right-to-left text), in the middle, or at the
// right whatever the text's direction.
enum class Align { kStart, kCentre, kRight };

// A text laid out in a sans-serif font of the size and weight, width points
// wide, its lines ready to be drawn one by one. Notes in canvas.unshown_text the first text with a
// character no font has.
class Text {
 public:
  Text(Canvas& canvas, std::string_view text, double size, Weight weight, double width, Fit fit,
       Align align = Align::kStart);

  int line_count() const;
  // Whether the text's first line runs right to left (its first letter with
  // a direction is of a right-to-left script: Hebrew, Arabic...).
  bool right_to_left() const;
  // Draws line i with its left edge of the box at x and its baseline at y.
  void DrawLine(int i, double x, double baseline) const;
  // The width of line i, in points.
  double LineWidth(int i) const;
  // Draws every line, the first line's top at y.
  void Draw(double x, double top) const;
  // The height of one line, and the distance from a line's top to its
  // baseline.
  double line_height() const { return line_height_; }
  double ascent() const { return ascent_; }

 private:
  cairo_t* cr_;
  LayoutPtr layout_;
  double line_height_ = 0;
  double ascent_ = 0;
};

}  // namespace velm::pdf
