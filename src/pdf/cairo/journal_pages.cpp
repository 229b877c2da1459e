#include "pdf/cairo/journal_pages.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/cairo/links.h"

namespace velm::pdf {
namespace {

constexpr double kRuleGrey = 0.62;  // the rows' rules
constexpr double kQuietGrey = 0.4;  // the running title and the week lines

// kContinued: the day's heading again, quieter, at the top of a page its
// block runs on to; kMore: the line that counts the events left out.
enum class Style { kHeading, kContinued, kWeek, kEvent, kMore, kBody };

// One row of a day's block that holds text: a line of one of its texts.
struct TextRow {
  const Text* text;
  int line;
  Style style;
  bool right_to_left;
  std::int32_t box = kNoBox;  // a body line's box, drawn on its first line
};

// The side of a box to tick, as a share of the text size.
constexpr double kBoxShare = 0.8;

// Returns the pattern with its "%d" replaced by the number.
std::string Filled(std::string_view pattern, std::size_t number) {
  const std::size_t at = pattern.find("%d");
  if (at == std::string_view::npos) return std::string(pattern);
  return std::string(pattern.substr(0, at)) + std::to_string(number) +
         std::string(pattern.substr(at + 2));
}

// Draws a body line's box to tick, its bottom on the baseline, at x (its
// left side); ticked, with a check mark in it.
void DrawBox(cairo_t* cr, double x, double baseline, double side, bool ticked) {
  cairo_set_line_width(cr, side * 0.09);
  cairo_rectangle(cr, x, baseline - side, side, side);
  cairo_stroke(cr);
  if (!ticked) return;
  cairo_set_line_width(cr, side * 0.14);
  cairo_move_to(cr, x + side * 0.2, baseline - side * 0.5);
  cairo_line_to(cr, x + side * 0.42, baseline - side * 0.22);
  cairo_line_to(cr, x + side * 0.82, baseline - side * 0.8);
  cairo_stroke(cr);
}

// The pages being filled: the row the next one goes to, and whether a page
// is open.
class RowCursor {
 public:
  RowCursor(Canvas& canvas, const PlannerMonth& month) : canvas_(canvas), month_(month) {}
  ~RowCursor() {
    if (row_ >= 0) cairo_show_page(canvas_.cr);
  }
  RowCursor(const RowCursor&) = delete;
  RowCursor& operator=(const RowCursor&) = delete;

  // Makes the day the one whose rows are drawn next.
  void StartDay(const PlannerDay& day) { day_ = &day; }

  // Starts a new page when a block of rows does not fit in what is left of
  // this one; a block taller than a page starts where it is while a day's
  // share of rows is left.
  void Reserve(int rows) {
    const Geometry& g = canvas_.geometry;
    const int left = g.rows_per_page - row_;
    if (row_ < 0 ||
        (row_ > 0 && rows > left && (rows <= g.rows_per_page || left < g.rows_per_day))) {
      NewPage();
    }
  }

  // Returns true when the page is full: the next row starts another.
  bool PageFull() const { return row_ == canvas_.geometry.rows_per_page; }

  // Draws the next row: its text line (none for an empty row) and its rule.
  void Draw(const std::optional<TextRow>& text) {
    const Geometry& g = canvas_.geometry;
    if (row_ < 0 || row_ == g.rows_per_page) NewPage();
    cairo_t* cr = canvas_.cr;
    const double bottom = g.rows_top() + (row_ + 1) * g.row_pitch;
    const bool heading =
        text && (text->style == Style::kHeading || text->style == Style::kContinued);
    const bool quiet = text && (text->style == Style::kWeek || text->style == Style::kContinued ||
                                text->style == Style::kMore);
    // The day's heading is its destination. The running title's band and
    // the headings go back to the month's grid: one link over the band and
    // the first row (a heading), one over each heading row below it.
    if (heading && text->style == Style::kHeading && text->line == 0 && day_ != nullptr) {
      MarkDestination(cr, View(day_->anchor), g.left(), bottom - g.row_pitch);
    }
    if (row_ == 0) {
      LinkArea(cr, View(month_.anchor), g.left(), g.top(), g.right() - g.left(),
               g.running_height + (heading ? g.row_pitch : 0));
    } else if (heading) {
      LinkArea(cr, View(month_.anchor), g.left(), bottom - g.row_pitch, g.right() - g.left(),
               g.row_pitch);
    }
    if (text) {
      const double grey = quiet ? kQuietGrey : 0;
      cairo_set_source_rgb(cr, grey, grey, grey);
      // An event's lines stand beside a bullet, and a task's beside its
      // box, at the right of a right-to-left one; the count of the events
      // left out in the events' column.
      const double baseline = bottom - g.row_pitch * 0.25;
      const bool event = text->style == Style::kEvent;
      const bool boxed = text->box != kNoBox;
      const bool indented = event || boxed || text->style == Style::kMore;
      const double indent = indented && !text->right_to_left ? g.text_size * 1.2 : 0;
      if (event && text->line == 0) {
        const double inset = g.text_size * 0.4;
        cairo_arc(cr, text->right_to_left ? g.right() - inset : g.left() + inset,
                  baseline - g.text_size * 0.3, g.text_size * 0.18, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      if (boxed && text->line == 0) {
        const double side = g.text_size * kBoxShare;
        DrawBox(cr, text->right_to_left ? g.right() - side - g.text_size * 0.1 : g.left(), baseline,
                side, text->box == kTickedBox);
      }
      text->text->DrawLine(text->line, g.left() + indent, baseline);
    }
    const double grey = heading && !quiet ? 0 : kRuleGrey;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_set_line_width(cr, heading ? 0.8 : 0.35);
    cairo_move_to(cr, g.left(), bottom);
    cairo_line_to(cr, g.right(), bottom);
    cairo_stroke(cr);
    ++row_;
  }

 private:
  void NewPage() {
    if (row_ >= 0) cairo_show_page(canvas_.cr);
    row_ = 0;
    const Geometry& g = canvas_.geometry;
    if (day_ != nullptr) LabelPage(canvas_.cr, View(day_->date));
    cairo_set_source_rgb(canvas_.cr, kQuietGrey, kQuietGrey, kQuietGrey);
    const Text title(canvas_, View(month_.title), g.running_size, Weight::kRegular,
                     g.right() - g.left(), Fit::kEllipsis, Align::kRight);
    title.DrawLine(0, g.left(), g.top() + title.ascent());
  }

  Canvas& canvas_;
  const PlannerMonth& month_;
  const PlannerDay* day_ = nullptr;  // the day being drawn
  int row_ = -1;                     // -1: no page open
};

}  // namespace

void DrawJournalPages(Canvas& canvas, const PlannerMonth& month) {
  const Geometry& g = canvas.geometry;
  const double width = g.right() - g.left();
  const double indented_width = width - g.text_size * 1.2;
  RowCursor cursor(canvas, month);
  for (std::size_t d = 0; d < month.day_count; ++d) {
    const PlannerDay& day = month.days[d];
    // The day's texts, laid out (none moves once made), then the rows they
    // fill: the heading's and week line's, the events', the body lines'.
    std::vector<Text> texts;
    texts.reserve(3 + day.event_count + day.body_count);
    const auto lay_out = [&](std::string_view text, double size, Weight weight,
                             double text_width) -> const Text& {
      return texts.emplace_back(canvas, text, size, weight, text_width, Fit::kWrap);
    };
    const auto add = [](std::vector<TextRow>& rows, const Text& text, Style style,
                        std::int32_t box = kNoBox) {
      const bool rtl = text.right_to_left();
      for (int i = 0; i < text.line_count(); ++i) rows.push_back({&text, i, style, rtl, box});
    };
    std::vector<TextRow> rows, events, body;
    add(rows, lay_out(View(day.heading), g.heading_size, Weight::kBold, width), Style::kHeading);
    if (day.week.size != 0) {
      add(rows, lay_out(View(day.week), g.text_size, Weight::kRegular, width), Style::kWeek);
    }
    for (std::size_t b = 0; b < day.body_count; ++b) {
      const PlannerLine& line = day.body[b];
      const bool boxed = line.box != kNoBox;
      add(body,
          lay_out(View(line.text), g.text_size, Weight::kRegular, boxed ? indented_width : width),
          Style::kBody, line.box);
    }
    // The block's height comes of the dates and options alone (heading,
    // week line, body lines); the events take the rows left in it, and
    // when they need more, the last of them counts those left out.
    const int fixed = static_cast<int>(rows.size() + body.size());
    const int block = std::max(g.rows_per_day, fixed + 1);
    const std::size_t room = static_cast<std::size_t>(block - fixed);
    std::size_t shown = 0;
    for (std::size_t e = 0; e < day.event_count; ++e) {
      const Text& text =
          lay_out(View(day.events[e]), g.text_size, Weight::kRegular, indented_width);
      const std::size_t lines = static_cast<std::size_t>(text.line_count());
      // An event with others after it leaves a row free: for the next one,
      // or for the count when the next does not fit.
      const bool last = e + 1 == day.event_count;
      if (events.size() + lines + (last ? 0 : 1) > room) break;
      add(events, text, Style::kEvent);
      ++shown;
    }
    if (shown < day.event_count) {
      const Text& more = lay_out(Filled(View(month.more), day.event_count - shown), g.text_size,
                                 Weight::kRegular, indented_width);
      events.push_back({&more, 0, Style::kMore, more.right_to_left()});
      if (canvas.sink.day_cut != nullptr) {
        canvas.sink.day_cut(canvas.sink.context, d, shown, day.event_count);
      }
    }
    rows.insert(rows.end(), events.begin(), events.end());
    rows.insert(rows.end(), body.begin(), body.end());
    cursor.StartDay(day);
    cursor.Reserve(block);
    // A block taller than a page repeats its heading on each page it runs
    // on to, in a row of its own.
    std::optional<Text> continued;
    if (block > g.rows_per_page) {
      continued.emplace(canvas, View(day.heading), g.heading_size, Weight::kRegular, width,
                        Fit::kEllipsis);
    }
    for (int r = 0; r < block; ++r) {
      if (r > 0 && continued && cursor.PageFull()) {
        cursor.Draw(TextRow{&*continued, 0, Style::kContinued, continued->right_to_left()});
      }
      cursor.Draw(r < static_cast<int>(rows.size())
                      ? std::optional(rows[static_cast<std::size_t>(r)])
                      : std::nullopt);
    }
  }
}

}  // namespace velm::pdf
