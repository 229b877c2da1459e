// Where the journal's day blocks break, through the real velm and the
// pages as MuPDF and poppler read them: a block of body lines that exactly
// fills a day's rows keeps the days where they are, one line more moves
// them on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::ShellQuote;

class JournalRows : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // Writes February 2026 (28 days) with the days per page and this many
  // body lines a day; returns its number of pages.
  int Pages(int days_per_page, int body_lines) {
    std::vector<std::string> args{"--format=pdf", "--paper=a4",
                                  "--days-per-page=" + std::to_string(days_per_page)};
    for (int i = 0; i < body_lines; ++i) args.push_back("--body=line " + std::to_string(i + 1));
    args.insert(args.end(), {"2", "2026", "-o", "p.pdf"});
    const auto run = testing::RunVelm(dir_.path().string(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto info =
        testing::RunShell(dir_.path().string(), "pdfinfo p.pdf | sed -n 's/^Pages: *//p'");
    return std::stoi("0" + info.out);
  }

  // Returns the ruled lines of the document's last page: its rows' rules,
  // each a stroke across the text width (the last page of a plain journal
  // of 28 days is full).
  int RulesOnLastPage(int pages) {
    const auto trace =
        testing::RunShell(dir_.path().string(), "mutool trace p.pdf " + std::to_string(pages) +
                                                    " 2>/dev/null | grep -c '^ *<stroke_path '");
    return std::stoi("0" + trace.out);
  }

  testing::ScratchDir dir_{"velm-journal-rows"};
};

TEST_F(JournalRows, ABlockThatFillsItsRowsKeepsThePagesOneLineMoreMovesThem) {
  VELM_REQUIRE_PROGRAM("pdfinfo", "poppler-utils");
  VELM_REQUIRE_PROGRAM("mutool", "mupdf-tools");
  for (const int per_page : {1, 2, 4}) {
    SCOPED_TRACE("--days-per-page=" + std::to_string(per_page));
    const int plain = Pages(per_page, 0);
    const int rules = RulesOnLastPage(plain);
    ASSERT_EQ(rules % per_page, 0) << rules << " rules";
    const int rows_per_day = rules / per_page;
    ASSERT_GE(rows_per_day, 4);
    // A day's block: its heading, its body lines and a row for events.
    EXPECT_EQ(Pages(per_page, rows_per_day - 2), plain) << "a block that fills its rows";
    // One line more: the block takes a row of the next day's, so the days
    // of a page no longer fit on it; a day alone on a page runs on to a
    // second one.
    const int over = Pages(per_page, rows_per_day - 1);
    const int journal_pages = 28 / per_page;
    if (per_page == 1) {
      EXPECT_EQ(over, plain + 28);
    } else {
      // Each page holds one block fewer than its days.
      const int blocks_a_page = per_page - 1;
      EXPECT_EQ(over, plain - journal_pages + (28 + blocks_a_page - 1) / blocks_a_page);
    }
  }
}

}  // namespace
}  // namespace velm
