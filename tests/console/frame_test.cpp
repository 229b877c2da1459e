// The frame renderer as a pure function: a terminal that shows one model (the
// first frame), a second model, and the exact bytes of the frame between them.
#include "console/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"

namespace velm {
namespace {

// Checks the renderer by comparing bytes, with no real terminal. A model is turned into a Console,
// one Append brings a fresh Frame to that first picture, and a second Append or AppendFinal on the
// same Frame must yield the exact bytes of the difference. The Frame remembers what the terminal
// shows and where its cursor stands, so the order of calls matters and the expected bytes depend
// on where the first picture left the cursor.
struct Text {
  int row;
  int column;
  std::string text;
};

// A model: text at places, the cursor and its visible flag.
struct Model {
  // Written in order, so a later text overwrites an earlier one where they overlap.
  std::vector<Text> texts;
  int row = 1;
  int column = 1;
  // With the cursor hidden, Append does not move it to row and column, so cases that leave this
  // off show the bytes of the cell changes alone.
  bool visible = false;
};

// Places count from 1 and cells from 0: row 1, column 77 is cells[0][76]. Nothing is clipped, so a
// text must fit its row: "EDGE" at column 77 just fills columns 77 to 80.
Console Make(const Model& m) {
  Console c;
  for (const Text& t : m.texts) {
    for (std::size_t i = 0; i < t.text.size(); ++i) {
      c.cells[static_cast<std::size_t>(t.row - 1)][static_cast<std::size_t>(t.column - 1) + i] =
          static_cast<unsigned char>(t.text[i]);
    }
  }
  c.row = static_cast<std::int16_t>(m.row);
  c.column = static_cast<std::int16_t>(m.column);
  c.visible = m.visible;
  return c;
}

// The terminal's size, which may be smaller than the model's grid; the default is the whole grid.
struct Size {
  int rows = kRows;
  int columns = kColumns;
};

// A terminal of the given size, set up as the backend does (cursor hidden),
// that has been shown the first model.
Frame Showing(const Model& first, Size size = {}) {
  Frame frame;
  // Repaint forgets whether the cursor is shown, so CursorHidden has to come after it.
  frame.Repaint(size.rows, size.columns);
  frame.CursorHidden();
  std::string ignored;
  // The bytes are dropped, but the call is needed: it makes the frame record the first model as
  // what the terminal shows.
  frame.Append(Make(first), ignored);
  return frame;
}

// Shows bytes with the escapes readable, for failure messages.
std::string Readable(const std::string& bytes) {
  // Bytes without a case below pass unchanged, so "\x1b[3G" reads as ESC[3G.
  std::string out;
  for (const char ch : bytes) {
    if (ch == '\x1b') {
      out += "ESC";
    } else if (ch == '\b') {
      out += "<BS>";
    } else if (ch == '\a') {
      out += "<BEL>";
    } else if (ch == '\n') {
      out += "<LF>";
    } else {
      out += ch;
    }
  }
  return out;
}

// The cursor stands just after the "f", where drawing the text leaves it. It must be visible, or
// the moves tested from here would send nothing.
const Model kSixLetters{.texts = {{5, 1, "abcdef"}}, .row = 5, .column = 7, .visible = true};

// The shortest sequence wins, and the expected bytes also fix the ties. From column 7 to 3, four
// backspaces and ESC[3G are both 4 bytes, and CHA is taken; from 7 to 40, ESC[33C and ESC[40G are
// both 5, and CHA is taken again.
TEST(Frame, CheapestCursorMove) {
  struct Case {
    std::string what;
    int row;
    int column;
    std::string bytes;
  };
  // From row 5, column 7 (just after "abcdef"), the cursor shown.
  const Case cases[] = {
      {"no move", 5, 7, ""},
      {"two left: backspaces", 5, 5, "\b\b"},
      {"four left: CHA is as short as four backspaces", 5, 3, "\x1b[3G"},
      {"one right over a blank: the cell rewritten", 5, 8, " "},
      {"three right: three cells are shorter than CUF", 5, 10, "   "},
      {"four right: CUF is shorter than four cells and than CHA", 5, 11, "\x1b[4C"},
      {"far right: CHA", 5, 40, "\x1b[40G"},
      {"another row: CUP", 9, 7, "\x1b[9;7H"},
      {"column 1 of another row: CUP without the column", 7, 1, "\x1b[7H"},
      {"the top-left corner: CUP alone", 1, 1, "\x1b[H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Append changes the frame's record, so each case starts from a new one.
    Frame frame = Showing(kSixLetters);
    Model moved = kSixLetters;
    moved.row = c.row;
    moved.column = c.column;
    std::string bytes;
    frame.Append(Make(moved), bytes);
    EXPECT_EQ(bytes, c.bytes) << Readable(bytes);
  }
  // Moving right over text rewrites the text itself.
  Model at_start = kSixLetters;
  // From column 1 to 3 the two cells "ab" cost 2 bytes, while ESC[3G would cost 4.
  at_start.column = 1;
  Frame frame = Showing(at_start);
  std::string bytes;
  frame.Append(Make({.texts = kSixLetters.texts, .row = 5, .column = 3, .visible = true}), bytes);
  EXPECT_EQ(bytes, "ab") << Readable(bytes);
}

// The models here keep the cursor hidden, so it stays where the last drawing ended. After "abc"
// that is column 4, and two backspaces reach the changed column 2. A gap of four equal cells costs
// as much to rewrite as a 4-byte move and is rewritten; a gap of five is jumped.
TEST(Frame, ChangedCellsClearingAndErasing) {
  struct Case {
    std::string what;
    Model before;
    Model after;
    std::string bytes;
  };
  // Redrawing these 50 letters after a clear costs far more than the 9 bytes of the diff, though
  // the 7-byte clear alone is shorter than the diff. The choice must therefore count the redrawing
  // too.
  const Model five_rows{.texts = {{1, 1, "abcdefghij"},
                                  {2, 1, "abcdefghij"},
                                  {3, 1, "abcdefghij"},
                                  {4, 1, "abcdefghij"},
                                  {5, 1, "abcdefghij"}}};
  Model two_changed = five_rows;
  // Added after the full rows, so it replaces their first letter.
  two_changed.texts.push_back({1, 1, "X"});
  two_changed.texts.push_back({5, 1, "Y"});
  const Case cases[] = {
      {"one cell", {.texts = {{3, 1, "abc"}}}, {.texts = {{3, 1, "aXc"}}}, "\b\bX"},
      {"a run takes in a gap of four equal cells",
       {.texts = {{2, 1, "aaaaaaaaaa"}}},
       {.texts = {{2, 1, "abaaaabaaa"}}},
       "\x1b[2Gbaaaab"},
      {"a gap of five makes two runs",
       {.texts = {{2, 1, "aaaaaaaaaa"}}},
       {.texts = {{2, 1, "abaaaaabaa"}}},
       "\x1b[2Gb\x1b[8Gb"},
      {"the blank rest of a row is erased to its end",
       {.texts = {{4, 1, "hello world"}}},
       {.texts = {{4, 1, "hello"}}},
       "\x1b[7G\x1b[K"},
      {"a row blanked whole", {.texts = {{1, 1, "ab"}}}, {}, "\b\b\x1b[K"},
      {"three rows blanked: clearing the screen is shorter",
       {.texts = {{1, 1, "ab"}, {2, 1, "ab"}, {3, 1, "ab"}}},
       {},
       "\x1b[H\x1b[2J"},
      {"clearing and the other rows again",
       {.texts = {{1, 1, "ab"}, {2, 1, "ab"}, {3, 1, "ab"}, {9, 1, "z"}}},
       {.texts = {{9, 1, "z"}}},
       "\x1b[H\x1b[2J\x1b[9Hz"},
      // Erasing rows 1 and 2 costs 13 bytes; clearing and redrawing row 5
      // costs 13 with "xy" and 12 with "x".
      {"a clear as long as the diff: the diff is kept",
       {.texts = {{1, 1, "ab"}, {2, 1, "ab"}, {5, 1, "xy"}}},
       {.texts = {{5, 1, "xy"}}},
       "\x1b[H\x1b[K\x1b[2H\x1b[K"},
      {"a clear one byte shorter than the diff: the clear",
       {.texts = {{1, 1, "ab"}, {2, 1, "ab"}, {5, 1, "x"}}},
       {.texts = {{5, 1, "x"}}},
       "\x1b[H\x1b[2J\x1b[5Hx"},
      {"a diff longer than a clear, shorter than clearing and redrawing", five_rows, two_changed,
       "\x1b[HX\x1b[5HY"},
      {"a control code is shown as '?'", {}, {.texts = {{1, 1, "\x01"}}}, "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame frame = Showing(c.before);
    std::string bytes;
    frame.Append(Make(c.after), bytes);
    EXPECT_EQ(bytes, c.bytes) << Readable(bytes);
    // The terminal now shows the second model: a third frame sends nothing.
    std::string again;
    frame.Append(Make(c.after), again);
    EXPECT_EQ(again, "") << Readable(again);
  }
}

// A visible cursor is hidden while two separate runs are drawn, but stays shown for a single run.
// In the first case it already stands at column 4 after "ab", so the show sequence is enough.
TEST(Frame, CursorVisibility) {
  struct Case {
    std::string what;
    Model before;
    Model after;
    std::string bytes;
  };
  const Case cases[] = {
      {"shown when the visible flag goes on",
       {.texts = {{12, 2, "ab"}}},
       {.texts = {{12, 2, "ab"}}, .row = 12, .column = 4, .visible = true},
       "\x1b[?25h"},
      {"hidden when it goes off, and not moved",
       {.texts = {{12, 2, "ab"}}, .row = 12, .column = 4, .visible = true},
       {.texts = {{12, 2, "ab"}}, .row = 3, .column = 3},
       "\x1b[?25l"},
      {"hidden while two runs are drawn, shown again at its place",
       {.texts = {{3, 1, "aaaa"}, {9, 1, "bbbb"}}, .row = 12, .column = 2, .visible = true},
       {.texts = {{3, 1, "aXaa"}, {9, 1, "bbYb"}}, .row = 12, .column = 2, .visible = true},
       "\x1b[?25l\x1b[3;2HX\x1b[9;3HY\x1b[12;2H\x1b[?25h"},
      {"one run keeps it shown",
       {.texts = {{3, 1, "aaaa"}}, .row = 3, .column = 5, .visible = true},
       {.texts = {{3, 1, "aaaX"}}, .row = 3, .column = 5, .visible = true},
       "\bX"},
      // Writing into column 80 leaves the cursor there (autowrap is off), but
      // the renderer does not rely on it: the next move is absolute.
      {"after the last column the position is not known",
       {.texts = {}, .row = 3, .column = 1, .visible = true},
       {.texts = {{3, 80, "z"}}, .row = 3, .column = 79, .visible = true},
       "\x1b[80Gz\x1b[3;79H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame frame = Showing(c.before);
    std::string bytes;
    frame.Append(Make(c.after), bytes);
    EXPECT_EQ(bytes, c.bytes) << Readable(bytes);
  }
}

TEST(Frame, FirstFrameAndTheBellsBeforeIt) {
  Frame frame;
  frame.Repaint(kRows, kColumns);
  frame.CursorHidden();
  // The bells owed go out first; the frame follows them.
  std::string bytes = "\a\a";
  // Append adds to the string it is given and keeps what is there. After "hi" the cursor is
  // already at column 5, so it is shown without a move.
  frame.Append(Make({.texts = {{2, 3, "hi"}}, .row = 2, .column = 5, .visible = true}), bytes);
  EXPECT_EQ(bytes, "\a\a\x1b[?7l\x1b[H\x1b[2J\x1b[2;3Hhi\x1b[?25h") << Readable(bytes);

  std::string bell_only = "\a";
  frame.Append(Make({.texts = {{2, 3, "hi"}}, .row = 2, .column = 5, .visible = true}), bell_only);
  EXPECT_EQ(bell_only, "\a") << "nothing changed: the bell alone";
}

// At 40 columns and 20 rows, "EDGE" at column 77 and "BOTTOM" on row 25 fall outside, and "hi"
// remains.
TEST(Frame, AResizeRepaintsWhatFits) {
  const Model model{.texts = {{1, 77, "EDGE"}, {2, 1, "hi"}, {25, 1, "BOTTOM"}},
                    .row = 2,
                    .column = 3,
                    .visible = true};
  Frame frame = Showing(model);
  // CursorHidden is not called after this, so the cursor's state is unknown to the frame.
  frame.Repaint(20, 40);
  std::string bytes;
  frame.Append(Make(model), bytes);
  // Autowrap off again, the screen cleared, only what lies inside 40x20, and
  // the cursor's visibility sent again since the repaint forgot it.
  EXPECT_EQ(bytes, "\x1b[?7l\x1b[H\x1b[2J\x1b[2Hhi\x1b[?25h") << Readable(bytes);

  // A cursor outside the smaller terminal is hidden.
  Model outside = model;
  // Row 22 lies below the 20 rows of the terminal, though still inside the model's grid.
  outside.row = 22;
  std::string hidden;
  frame.Append(Make(outside), hidden);
  EXPECT_EQ(hidden, "\x1b[?25l") << Readable(hidden);

  // Back to 80x25: everything again.
  frame.Repaint(kRows, kColumns);
  // After the clear the cursor is at the top-left corner, so CHA reaches "EDGE" on the same row.
  // That text ends in column 80, and the next move is absolute.
  std::string full;
  frame.Append(Make(model), full);
  EXPECT_EQ(full, "\x1b[?7l\x1b[H\x1b[2J\x1b[77GEDGE\x1b[2Hhi\x1b[25HBOTTOM\x1b[2;3H\x1b[?25h")
      << Readable(full);
}

// AppendFinal moves the cursor even when it is hidden, unlike Append. If the model's place is
// outside the terminal, it takes column 1 of the row below the last text that fits: "ab" on row 12
// gives row 13. With "end" on the bottom row 20, three backspaces go from column 4 to column 1 and
// the line feed scrolls.
TEST(Frame, TheLastFrameLeavesTheCursorWhereTheModelHasIt) {
  struct Case {
    std::string what;
    Model model;
    Size size;
    std::string bytes;
  };
  const Case cases[] = {
      {"hidden in the model, moved all the same",
       {.texts = {{12, 2, "ab"}}, .row = 14, .column = 5},
       {},
       "\x1b[14;5H"},
      {"the pending wrap stands in column 80",
       {.texts = {{12, 2, "ab"}}, .row = 20, .column = kPendingWrap},
       {},
       "\x1b[20;80H"},
      {"below a smaller terminal: below the last text shown",
       {.texts = {{12, 2, "ab"}, {21, 1, "not shown"}}, .row = 23, .column = 1},
       {.rows = 20, .columns = 60},
       "\x1b[13H"},
      {"right of a narrower terminal: below the last text shown",
       {.texts = {{12, 2, "ab"}, {20, 41, "not shown"}}, .row = 12, .column = 50},
       {.rows = 25, .columns = 40},
       "\x1b[13H"},
      {"text on the bottom row: a line feed there scrolls",
       {.texts = {{12, 2, "ab"}, {20, 1, "end"}}, .row = 23, .column = 1},
       {.rows = 20, .columns = 60},
       "\b\b\b\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The texts stay the same and just the cursor differs, so the expected bytes are the final
    // placing alone.
    Model first = c.model;
    first.row = 12;
    first.column = 4;
    Frame frame = Showing(first, c.size);
    std::string bytes;
    frame.AppendFinal(Make(c.model), bytes);
    EXPECT_EQ(bytes, c.bytes) << Readable(bytes);
  }
}

}  // namespace
}  // namespace velm
