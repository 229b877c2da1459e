/*
 * Checks ShowBanner on a fresh Runtime in both output modes: drawn into the console's cell grid,
 * and, with redirected.on set, written as text to console.out.
 */
#include "flow/banner.h"

#include <gtest/gtest.h>

#include <string>

namespace velm {
namespace {

// r counts from 1, so row 10 is cells[9]; 0 would wrap to a huge index.
std::string Row(const Console& c, int r) {
  const auto& cells = c.cells[static_cast<std::size_t>(r - 1)];
  return {cells.begin(), cells.end()};
}

TEST(ShowBanner, FillsRowsOneToNineAndLeavesTheCursorOnRowTen) {
  Runtime rt;
  rt.console.cells[9].fill('x');  // row 10 must stay as it was
  ShowBanner(rt);
  const std::string full(80, '*');
  const std::string empty = "*" + std::string(78, ' ') + "*";
  // The frame adds 1 + 10 + 12 + 1 columns, so t must be 56 long to fill 80; the MOBRILTON row
  // gets there as 21 + 9 + 25 + 1.
  const auto text = [](const std::string& t) {
    EXPECT_EQ(t.size(), 56u);
    return "*" + std::string(10, ' ') + t + std::string(12, ' ') + "*";
  };
  const std::string expected[9] = {
      full,
      empty,
      text(std::string(21, '>') + "MOBRILTON" + std::string(25, '<') + " "),
      empty,
      text("VELM -- Produces an ASCII CALENDAR and JOURNAL TEMPLATE "),
      text("That can be loaded into a word processor to serve as  a "),
      text("Personal Information Manager, Diary, To-do List,  ETC.  "),
      empty,
      full,
  };
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(Row(rt.console, r), expected[r - 1]) << "row " << r;
  EXPECT_EQ(Row(rt.console, 10), std::string(80, 'x'));
  EXPECT_EQ(rt.console.row, 10);
  EXPECT_EQ(rt.console.column, 1);
  EXPECT_FALSE(rt.console.visible);
}

TEST(ShowBanner, RedirectedGivesNineLinesOfEightyCharacters) {
  Runtime rt;
  rt.console.redirected.on = true;
  ShowBanner(rt);
  std::string out = rt.console.out;
  // Each pass erases 80 characters and the line end, so end is measured from the current line's
  // start and anything after the ninth line stays in out.
  for (int line = 0; line < 9; ++line) {
    const auto end = out.find("\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end, 80u) << "line " << line;
    out.erase(0, end + 2);
  }
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace velm
