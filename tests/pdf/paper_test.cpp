// The sheet the system prefers, source by source, and the language tags of
// locale names.
#include "pdf/paper.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/planner_month.h"

namespace velm::pdf {
namespace {

// Checks three lookups that need no file or environment, since their input is passed in as values:
// a sheet by name, the choice among several sources, and a language tag from a locale name.
// ChoosePaper tries the variable, the file and the locale's size in that order and falls back to
// A4.
TEST(Paper, SheetsByNameInAnyCaseTheirSizesFromMillimetres) {
  // A point is 1/72 inch and an inch 25.4 mm, so A4's 210 mm are about 595.28 points.
  constexpr double kMm = 72 / 25.4;
  struct Row {
    const char* name;
    double width, height;  // points
  };
  for (const Row& row : {Row{"a4", 210 * kMm, 297 * kMm}, Row{"A4", 210 * kMm, 297 * kMm},
                         Row{"Letter", 612, 792}, Row{"a5", 148 * kMm, 210 * kMm}}) {
    SCOPED_TRACE(row.name);
    const auto paper = PaperNamed(row.name);
    ASSERT_TRUE(paper);
    EXPECT_NEAR(paper->width, row.width, 1e-9);
    EXPECT_NEAR(paper->height, row.height, 1e-9);
  }
  // The whole name must match: blanks and line ends are not trimmed here, though ChoosePaper
  // accepts them around a name in the file's text.
  for (const char* name : {"", "a", "a44", "legal", "a4 ", "letter\n"}) {
    EXPECT_FALSE(PaperNamed(name)) << "'" << name << "'";
  }
}

TEST(Paper, TheFirstSourceNamingASheetVelmHasWins) {
  struct Row {
    const char* what;
    PaperSources sources;
    const char* paper;
  };
  // Fields left out of a row count as unknown sources. Locale sizes are whole millimetres, so 216
  // by 279 has to match Letter's 215.9 by 279.4.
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
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ChoosePaper(row.sources).name, row.paper);
  }
}

TEST(LanguageTag, LocaleNamesLoseTheirCodesetAndModifier) {
  // The name is cut at the first "." or "@" and its "_" becomes "-"; C and POSIX name no language
  // and give an empty tag, even with a codeset.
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
