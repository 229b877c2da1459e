// The planner's navigation as cairo's PDF surface writes it: named
// destinations, links to them over a rectangle of the page, and page labels.
// A link may name a destination drawn later in the document: the surface
// resolves the names when the document is finished.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

namespace velm::pdf {

// Marks the point (x, y) of the current page, in the page's coordinates
// (from its top left), as the destination `name`. A failure (a name given
// twice) stays in the cairo context. Does nothing for an empty name.
void MarkDestination(cairo_t* cr, std::string_view name, double x, double y);

// Makes the rectangle of the current page a link to the destination
// `name`. Does nothing for an empty name.
void LinkArea(cairo_t* cr, std::string_view name, double x, double y, double width, double height);

// Returns the link attributes that go to the destination `name`, as
// cairo's link tags and outline entries take them: "dest='Day-2026-01-05'".
std::string LinkAttributes(std::string_view name);

// Labels the current page (what a viewer shows and its "go to page" takes).
void LabelPage(cairo_t* cr, std::string_view label);

}  // namespace velm::pdf
