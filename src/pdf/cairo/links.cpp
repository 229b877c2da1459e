#include "pdf/cairo/links.h"

#include <cairo-pdf.h>

#include <charconv>
#include <string>

namespace velm::pdf {
namespace {

// Appends the text as a quoted value of a tag's attributes: in single
// quotes, a quote or backslash inside it after a backslash.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '\'';
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  out += '\'';
}

// A number as the attributes take it: a point before the fraction, whatever
// the locale's decimal point.
std::string Number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  return std::string(text, end.ptr);
}

}  // namespace

void MarkDestination(cairo_t* cr, std::string_view name, double x, double y) {
  if (name.empty()) return;
  std::string attributes = "name=";
  AppendQuoted(attributes, name);
  attributes += " x=" + Number(x) + " y=" + Number(y);
  cairo_tag_begin(cr, CAIRO_TAG_DEST, attributes.c_str());
  cairo_tag_end(cr, CAIRO_TAG_DEST);
}

void LinkArea(cairo_t* cr, std::string_view name, double x, double y, double width, double height) {
  if (name.empty()) return;
  const std::string attributes = "rect=[" + Number(x) + " " + Number(y) + " " + Number(width) +
                                 " " + Number(height) + "] " + LinkAttributes(name);
  cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.c_str());
  cairo_tag_end(cr, CAIRO_TAG_LINK);
}

std::string LinkAttributes(std::string_view name) {
  std::string attributes = "dest=";
  AppendQuoted(attributes, name);
  return attributes;
}

void LabelPage(cairo_t* cr, std::string_view label) {
  const std::string text(label);
  cairo_pdf_surface_set_page_label(cairo_get_target(cr), text.c_str());
}

}  // namespace velm::pdf
