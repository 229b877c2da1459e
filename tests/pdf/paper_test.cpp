// The sheet the system prefers, source by source, and the language tags of
// locale names.
#include "pdf/paper.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "pdf/planner_month.h"

namespace velm::pdf {
namespace {

// Expected sizes are worked out here from millimetres or pixels and held to 1e-9, so a sheet
// rounded to whole points would fail: A4 is 595.28 by 841.89 points, not 595 by 842.
TEST(Paper, SheetsByNameInAnyCaseTheirSizesFromMillimetres) {
  // Points in a millimetre: 72 to the inch over 25.4 mm, about 2.835.
  constexpr double kMm = 72 / 25.4;
  struct Row {
    const char* name;
    double width, height;  // points
  };
  // A tablet's page is its screen at its size: pixels over pixels per inch.
  const auto screen = [](double width_px, double height_px, double dpi) {
    return std::pair{width_px / dpi * 72, height_px / dpi * 72};
  };
  struct Tablet {
    const char* name;
    std::pair<double, double> size;
  };
  for (const Row& row :
       {Row{"a4", 210 * kMm, 297 * kMm}, Row{"A4", 210 * kMm, 297 * kMm}, Row{"Letter", 612, 792},
        Row{"a5", 148 * kMm, 210 * kMm}, Row{"150x200mm", 150 * kMm, 200 * kMm},
        Row{"297X210.5mm", 297 * kMm, 210.5 * kMm}}) {
    SCOPED_TRACE(row.name);
    const auto paper = PaperNamed(row.name);
    // The checks below dereference paper, so an unknown name has to stop the test here.
    ASSERT_TRUE(paper);
    EXPECT_NEAR(paper->width, row.width, 1e-9);
    EXPECT_NEAR(paper->height, row.height, 1e-9);
    EXPECT_FALSE(paper->tablet);
  }
  for (const Tablet& row : {Tablet{"remarkable", screen(1404, 1872, 226)},
                            Tablet{"reMarkable-Paper-Pro", screen(1620, 2160, 229)},
                            Tablet{"kindle-scribe", screen(1860, 2480, 300)},
                            Tablet{"supernote-a6x", screen(1404, 1872, 300)},
                            Tablet{"boox-note-air", screen(1404, 1872, 227)}}) {
    SCOPED_TRACE(row.name);
    const auto paper = PaperNamed(row.name);
    ASSERT_TRUE(paper);
    EXPECT_NEAR(paper->width, row.size.first, 1e-9);
    EXPECT_NEAR(paper->height, row.size.second, 1e-9);
    EXPECT_TRUE(paper->tablet);
  }
  // A name must match whole, with nothing trimmed: a prefix, an extra letter, a trailing blank or
  // a line end each make it unknown. Text read from a file therefore has to lose its line end
  // before it is looked up.
  for (const char* name : {"", "a", "a44", "legal", "a4 ", "letter\n"}) {
    EXPECT_FALSE(PaperNamed(name)) << "'" << name << "'";
  }
}

// The margins: a binding margin of 20 mm at the left of every sheet to
// print, the printers' 12.7 mm (10 mm compact) elsewhere; a tablet's 6 mm
// and its toolbar's 12 mm more on the side away from the writing hand. The
// compact type set and three days a page under 700 points.
TEST(Paper, SheetsKeepABindingMarginAndTabletsTheirToolbarFree) {
  constexpr double kMm = 72 / 25.4;
  struct Row {
    const char* paper;
    Hand hand;
    // In millimetres, unlike the sheet's own fields; top is also what the bottom margin is held
    // to.
    double left, right, top;  // mm
    int compact, days;
  };
  const Row rows[] = {
      {"a4", Hand::kRight, 20, 12.7, 12.7, 0, 4},
      {"a4", Hand::kLeft, 20, 12.7, 12.7, 0, 4},  // a sheet is punched at the left
      {"letter", Hand::kRight, 20, 12.7, 12.7, 0, 4},
      {"a5", Hand::kRight, 20, 10, 10, 1, 3},
      {"300x400mm", Hand::kRight, 20, 12.7, 12.7, 0, 4},
      {"remarkable", Hand::kRight, 18, 6, 6, 1, 3},
      {"remarkable", Hand::kLeft, 6, 18, 6, 1, 3},
      {"kindle-scribe", Hand::kLeft, 6, 18, 6, 1, 3},
      {"supernote-a6x", Hand::kRight, 18, 6, 6, 1, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.paper) + (row.hand == Hand::kLeft ? " left" : " right"));
    // Zero days leaves the number to the sheet. The 700 points cannot be measured on the width: A4
    // is only 595 wide but 842 high and keeps the full type, while A5, 595 high, is compact.
    const PlannerSheet sheet = SheetOf(*PaperNamed(row.paper), 0, row.hand);
    EXPECT_NEAR(sheet.margin_left, row.left * kMm, 1e-9);
    EXPECT_NEAR(sheet.margin_right, row.right * kMm, 1e-9);
    EXPECT_NEAR(sheet.margin_top, row.top * kMm, 1e-9);
    EXPECT_NEAR(sheet.margin_bottom, row.top * kMm, 1e-9);
    EXPECT_EQ(sheet.compact, row.compact);
    EXPECT_EQ(sheet.days_per_page, row.days);
    // A number that is given wins over the sheet's own 3 or 4, on compact sheets too.
    EXPECT_EQ(SheetOf(*PaperNamed(row.paper), 7, row.hand).days_per_page, 7);
  }
}

// The order is variable, file, locale size, then a4 when none of them names a sheet. A source with
// an unknown name counts as silent and does not end the search.
TEST(Paper, TheFirstSourceNamingASheetVelmHasWins) {
  struct Row {
    const char* what;
    // Sources a row leaves out keep their defaults and stand for unknown. Locale sizes are whole
    // millimetres, so 216 by 279 has to find letter, which is really 215.9 by 279.4.
    PaperSources sources;
    const char* paper;
  };
  const Row rows[] = {
      {"nothing known", {}, "a4"},
      {"the variable before the file", {.variable = "letter", .file = "a5\n"}, "letter"},
      {"the file's first line that is no comment",
       {.file = "# the paper\n\n   \t\n  A5  # small\nletter\n"},
       "a5"},
      {"a file of comments only",
       {.file = "# a5\n", .locale_width = 216, .locale_height = 279},
       "letter"},
      {"an unknown name passes to the next source",
       {.variable = "legal", .file = "executive\n", .locale_width = 148, .locale_height = 210},
       "a5"},
      {"the file before the locale",
       {.file = "a4", .locale_width = 216, .locale_height = 279},
       "a4"},
      {"a file with CR LF and no last line end", {.file = "letter\r\n"}, "letter"},
      {"an unknown locale size", {.locale_width = 210, .locale_height = 280}, "a4"},
      {"a size across is not upright", {.locale_width = 279, .locale_height = 216}, "a4"},
      {"the printing system names no tablet or size of velm's own",
       {.variable = "remarkable", .file = "150x200mm\n", .locale_width = 148, .locale_height = 210},
       "a5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The name compared is velm's own lower-case spelling, whatever the source wrote: "A5  #
    // small" gives "a5".
    EXPECT_EQ(ChoosePaper(row.sources).name, row.paper);
  }
}

// What follows the first dot or at sign is dropped and the underscore becomes a hyphen. C and
// POSIX name no language and give an empty tag; C.UTF-8 shows that this is judged without the
// codeset.
TEST(LanguageTag, LocaleNamesLoseTheirCodesetAndModifier) {
  const std::pair<const char*, const char*> rows[] = {
      {"ja_JP.UTF-8", "ja-JP"},
      {"de_DE@euro", "de-DE"},
      {"sr_RS.UTF-8@latin", "sr-RS"},
      {"he", "he"},
      {"C", ""},
      {"POSIX", ""},
      {"C.UTF-8", ""},
  };
  for (const auto& [name, tag] : rows) EXPECT_EQ(LanguageTagOf(name), tag) << name;
}

}  // namespace
}  // namespace velm::pdf
