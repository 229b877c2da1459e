/*
 * Checks the in-memory console model: the tests write text, move the cursor and then compare
 * cells, cursor fields and the bytes collected in out. Plain output goes through ScreenWrite into
 * the cells, where a wrap stays pending after column 80 and rows 1 to 24 scroll as a window above
 * a fixed row 25. With redirected.on set, the same calls append to out and leave cells and cursor
 * alone. Key input is tested last, by queueing keys in the Console directly or by letting
 * ScriptedHost supply them to PollKey and WaitForKey.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/key_codes.h"
#include "errors/errors.h"

namespace velm {
namespace {

// The 80 characters of a row, as text.
std::string RowText(const Console& c, int row) {
  // Rows count from 1, as in SetCursor, while cells counts from 0: row 25 is cells[24]. Row 0
  // would become a huge index in the cast.
  const auto& cells = c.cells[static_cast<std::size_t>(row - 1)];
  return std::string(cells.begin(), cells.end());
}

const std::string kBlankRow(80, ' ');

// 80 distinct printable characters, so a shifted row cannot pass.
std::string Ruler() {
  std::string s;
  // Runs from '!' (33) to 'p' (112), so all 80 stay within printable ASCII.
  for (int i = 0; i < 80; ++i) s += static_cast<char>('!' + i);
  return s;
}

// Fills every row of the screen with its own letter: row 1 'A' ... row 25 'Y'.
// Leaves the cursor on row 25 with the wrap pending.
void FillRows(Console& c) {
  for (int r = 1; r <= kRows; ++r) {
    // Placing the cursor anew clears the wrap left pending by the row before. Without it the text
    // after row 24 would scroll the window and row 25 would not be reached.
    SetCursor(c, static_cast<std::int16_t>(r), 1);
    ScreenWrite(c, std::string(80, static_cast<char>('A' + r - 1)));
  }
}

// What FillRows put into row r. After one scroll, row r of the window should equal RowOf(r + 1).
std::string RowOf(int r) { return std::string(80, static_cast<char>('A' + r - 1)); }

// Compares the raw column field, which is kPendingWrap after a write into column 80, whereas
// CursorColumn reports 1 in that state.
void ExpectCursor(const Console& c, int row, int column) {
  EXPECT_EQ(c.row, row);
  EXPECT_EQ(c.column, column);
}

// The first 80 characters fill row 5; the 81st carries out the wrap, lands in row 6 column 1 and
// leaves the cursor in column 2.
TEST(ScreenWrite, EightyOneCharactersWrapToTheNextRow) {
  Console c;
  SetCursor(c, 5, 1);
  const std::string text = Ruler() + "#";
  ScreenWrite(c, text);
  EXPECT_EQ(RowText(c, 5), Ruler());
  EXPECT_EQ(RowText(c, 6), "#" + std::string(79, ' '));
  EXPECT_EQ(RowText(c, 4), kBlankRow);
  EXPECT_EQ(RowText(c, 7), kBlankRow);
  ExpectCursor(c, 6, 2);
}

// The line end uses up the pending wrap instead of adding to it: from row 5 it leads to row 6, not
// row 7. Had the wrap been carried out at once, row 6 would stay empty and "next" would land in
// row 7.
TEST(ScreenWrite, FullRowThenLineEndLeavesNoEmptyRow) {
  Console c;
  SetCursor(c, 5, 1);
  ScreenWrite(c, Ruler() + "\r" + "next");
  EXPECT_EQ(RowText(c, 5), Ruler());
  EXPECT_EQ(RowText(c, 6), "next" + std::string(76, ' '));
  EXPECT_EQ(RowText(c, 7), kBlankRow);
  ExpectCursor(c, 6, 5);
}

TEST(ScreenWrite, NineBannerLinesFillRowsOneToNine) {
  Console c;
  ClearScreen(c);
  // Each string fills its row exactly, so each "\r" meets a pending wrap and must advance by a
  // single row; otherwise the banner would come out with blank rows between.
  for (int i = 0; i < 9; ++i) ScreenWrite(c, std::string(80, '*') + "\r");
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(RowText(c, r), std::string(80, '*')) << r;
  EXPECT_EQ(RowText(c, 10), kBlankRow);
  ExpectCursor(c, 10, 1);
}

TEST(ScreenWrite, PendingWrapAfterColumnEighty) {
  Console c;
  SetCursor(c, 3, 71);
  ScreenWrite(c, "0123456789");  // the last one lands in column 80
  EXPECT_EQ(c.row, 3);
  EXPECT_EQ(c.column, kPendingWrap);
  EXPECT_EQ(CursorColumn(c), 1);
  // The two views differ while the wrap is pending: the cursor column is already that of the next
  // row, 1, but the print position still counts the 80 characters of this one.
  EXPECT_EQ(ScreenPrintPosition(c), 80u);
  EXPECT_EQ(RowText(c, 4), kBlankRow) << "the wrap waits for the next character";

  ScreenWrite(c, "x");
  EXPECT_EQ(CursorColumn(c), 2);
  EXPECT_EQ(ScreenPrintPosition(c), 1u);
  ExpectCursor(c, 4, 2);
  EXPECT_EQ(c.cells[3][0], 'x');
}

TEST(ScreenWrite, PrintPositionIsColumnMinusOne) {
  Console c;
  SetCursor(c, 1, 1);
  EXPECT_EQ(ScreenPrintPosition(c), 0u);
  ScreenWrite(c, "abc");
  EXPECT_EQ(CursorColumn(c), 4);
  EXPECT_EQ(ScreenPrintPosition(c), 3u);
}

TEST(ScreenWrite, KeepsEightBitCodes) {
  Console c;
  SetCursor(c, 1, 1);
  ScreenWrite(c, std::string{'\x80', '\xC8', '\xFF'});
  // The cells hold unsigned codes. Stored as signed char, '\x80' would compare as -128 and fail
  // here.
  EXPECT_EQ(c.cells[0][0], 128);
  EXPECT_EQ(c.cells[0][1], 200);
  EXPECT_EQ(c.cells[0][2], 255);
}

// Where the cursor stands before a line end, and what the window looks like
// afterwards.
struct LineEndCase {
  const char* name;
  std::int16_t row;
  std::int16_t column;
  // Whether rows 1 to 24 move up by one, losing row 1 and blanking row 24.
  bool scrolls;
  // The cursor's row after the line end; its column is 1 in every case.
  int row_after;
};

TEST(ScreenWrite, LineEndScrollsOnlyFromTheWindowBottom) {
  const LineEndCase cases[] = {
      {"row 23", 23, 10, false, 24},
      {"row 24", 24, 10, true, 24},
      {"row 25", 25, 10, true, 24},
      {"row 1", 1, 1, false, 2},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Console c;
    FillRows(c);
    // FillRows ends with a wrap pending on row 25; this call drops it, so the line end is judged
    // from the case's own position.
    SetCursor(c, t.row, t.column);
    ScreenWrite(c, "\r");
    ExpectCursor(c, t.row_after, 1);
    if (t.scrolls) {
      // Stops at 23 because row 24 has no row below it to take from: row 25 is not part of the
      // scroll.
      for (int r = 1; r <= 23; ++r) EXPECT_EQ(RowText(c, r), RowOf(r + 1)) << r;
      EXPECT_EQ(RowText(c, 24), kBlankRow);
    } else {
      for (int r = 1; r <= 24; ++r) EXPECT_EQ(RowText(c, r), RowOf(r)) << r;
    }
    EXPECT_EQ(RowText(c, 25), RowOf(25)) << "row 25 lies outside the window";
  }
}

// "#" lands in row 24 column 80 and leaves the wrap pending; "\r" then scrolls once, carrying that
// row to row 23. A second scroll for the wrap would show it in row 22.
TEST(ScreenWrite, PendingWrapThenLineEndScrollsOnce) {
  Console c;
  FillRows(c);
  SetCursor(c, 24, 80);
  ScreenWrite(c, "#\r");
  ExpectCursor(c, 24, 1);
  EXPECT_EQ(RowText(c, 23), std::string(79, 'X') + "#");
  EXPECT_EQ(RowText(c, 22), RowOf(23));
  EXPECT_EQ(RowText(c, 24), kBlankRow);
  EXPECT_EQ(RowText(c, 25), RowOf(25));
}

TEST(ScreenWrite, CharacterIntoRow24Column80ScrollsOnlyWithTheNext) {
  Console c;
  FillRows(c);
  SetCursor(c, 24, 80);
  ScreenWrite(c, "#");
  EXPECT_EQ(c.column, kPendingWrap);
  EXPECT_EQ(c.row, 24);
  EXPECT_EQ(RowText(c, 1), RowOf(1)) << "no scroll yet";
  EXPECT_EQ(RowText(c, 24), std::string(79, 'X') + "#");

  // This character carries out the wrap: the window scrolls first, then "$" goes into column 1 of
  // the blanked row 24.
  ScreenWrite(c, "$");
  ExpectCursor(c, 24, 2);
  EXPECT_EQ(RowText(c, 1), RowOf(2));
  EXPECT_EQ(RowText(c, 23), std::string(79, 'X') + "#");
  EXPECT_EQ(RowText(c, 24), "$" + std::string(79, ' '));
  EXPECT_EQ(RowText(c, 25), RowOf(25));
}

// There is no row 26 to wrap to, so the text continues on row 24 after a scroll, and the cursor
// leaves row 25 for the window.
TEST(ScreenWrite, WrapFromRow25ScrollsTheWindowAndKeepsRow25) {
  Console c;
  FillRows(c);  // ends with the wrap pending on row 25
  ASSERT_EQ(c.row, 25);
  ASSERT_EQ(c.column, kPendingWrap);
  ScreenWrite(c, "$");
  ExpectCursor(c, 24, 2);
  EXPECT_EQ(RowText(c, 1), RowOf(2));
  EXPECT_EQ(RowText(c, 23), RowOf(24));
  EXPECT_EQ(RowText(c, 24), "$" + std::string(79, ' '));
  EXPECT_EQ(RowText(c, 25), RowOf(25));
}

// A SetCursor call and whether it is accepted.
struct SetCursorCase {
  const char* name;
  // In all three arguments nullopt stands for one left out. Those given are checked even when the
  // others are missing, as "row 0 alone" and "visible 2 alone" show.
  std::optional<std::int16_t> row;
  std::optional<std::int16_t> column;
  std::optional<std::int16_t> visible;
  bool accepted;
};

TEST(SetCursor, AcceptsTheScreenAndRefusesAnythingElseWithError5) {
  const SetCursorCase cases[] = {
      {"row 25 column 80", 25, 80, std::nullopt, true},
      {"row 1 column 1", 1, 1, std::nullopt, true},
      {"visible 0", std::nullopt, 10, 0, true},
      {"visible 1", std::nullopt, 10, 1, true},
      {"nothing given", std::nullopt, std::nullopt, std::nullopt, true},
      {"row 0", 0, 1, std::nullopt, false},
      {"row 26", 26, 1, std::nullopt, false},
      {"row -1", -1, 1, std::nullopt, false},
      {"row 0 alone", 0, std::nullopt, std::nullopt, false},
      {"column 0", 1, 0, std::nullopt, false},
      {"column 81", 1, 81, std::nullopt, false},
      {"column 81 alone", std::nullopt, 81, std::nullopt, false},
      {"column -32768", std::nullopt, -32768, std::nullopt, false},
      {"visible 2", std::nullopt, 10, 2, false},
      {"visible -1", std::nullopt, 10, -1, false},
      {"visible 2 alone", std::nullopt, std::nullopt, 2, false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Console c;
    if (t.accepted) {
      EXPECT_NO_THROW(SetCursor(c, t.row, t.column, t.visible));
      // A new Console stands at row 1, column 1 with the cursor hidden, so these are the values an
      // omitted argument must leave.
      EXPECT_EQ(c.row, t.row.value_or(1));
      EXPECT_EQ(c.column, t.column.value_or(1));
      EXPECT_EQ(c.visible, t.visible.value_or(0) == 1);
    } else {
      try {
        SetCursor(c, t.row, t.column, t.visible);
        // Without this a call that throws nothing would pass unnoticed, since the check of the
        // code sits in the handler.
        ADD_FAILURE() << "accepted";
      } catch (const RunTimeError& e) {
        EXPECT_EQ(e.code(), 5);
      }
    }
  }
}

TEST(SetCursor, OmittedArgumentsKeepTheirValues) {
  Console c;
  EXPECT_FALSE(c.visible) << "the cursor starts hidden";
  SetCursor(c, 12, 2);
  SetCursor(c, std::nullopt, 30);
  ExpectCursor(c, 12, 30);
  EXPECT_FALSE(c.visible);

  SetCursor(c, std::nullopt, 31, 1);
  EXPECT_TRUE(c.visible);
  SetCursor(c, 3, 4);
  ExpectCursor(c, 3, 4);
  EXPECT_TRUE(c.visible) << "kept when omitted";

  SetCursor(c, std::nullopt, 5, 0);
  ExpectCursor(c, 3, 5);
  EXPECT_FALSE(c.visible);
  SetCursor(c, std::nullopt, 6);
  ScreenWrite(c, "abc");
  ClearScreen(c);
  EXPECT_FALSE(c.visible) << "hidden until SetCursor shows it";
  SetCursor(c, std::nullopt, 7, 1);
  EXPECT_TRUE(c.visible);
}

// Giving the column alone keeps row 7 but still drops the wrap, so "y" goes to column 10 of that
// row, cells[6][9]. A surviving wrap would have sent it to row 8.
TEST(SetCursor, ColumnAloneClearsAPendingWrapOnTheSameRow) {
  Console c;
  SetCursor(c, 7, 80);
  ScreenWrite(c, "z");
  ASSERT_EQ(c.column, kPendingWrap);
  SetCursor(c, std::nullopt, 10);
  ScreenWrite(c, "y");
  ExpectCursor(c, 7, 11);
  EXPECT_EQ(c.cells[6][9], 'y');
  EXPECT_EQ(RowText(c, 8), kBlankRow);
}

// Unlike a scroll, clearing also blanks row 25. It drops the pending wrap with the move to row 1,
// column 1, and keeps the cursor's visibility, hence a run for either setting.
TEST(ClearScreen, BlanksAll25RowsAndHomesTheCursor) {
  for (const bool visible : {false, true}) {
    SCOPED_TRACE(visible ? "visible" : "hidden");
    Console c;
    FillRows(c);
    SetCursor(c, 25, 80, visible ? 1 : 0);
    ScreenWrite(c, "#");  // wrap pending on row 25
    ClearScreen(c);
    for (int r = 1; r <= kRows; ++r) EXPECT_EQ(RowText(c, r), kBlankRow) << r;
    ExpectCursor(c, 1, 1);
    EXPECT_EQ(c.visible, visible);
  }
}

TEST(SoundBell, SendsByte7AndLeavesTheScreen) {
  Console c;
  SetCursor(c, 4, 9);
  ScreenWrite(c, "ab");
  // A copy, not a reference, so the later comparison would reveal any cell the bell changed.
  const auto before = c.cells;
  SoundBell(c);
  SoundBell(c);
  EXPECT_EQ(c.bells, 2u);
  EXPECT_EQ(c.out, "\a\a");
  EXPECT_EQ(c.cells, before);
  ExpectCursor(c, 4, 11);
  EXPECT_EQ(ScreenPrintPosition(c), 10u);
}

TEST(RedirectedOutput, SendsBytesAndLeavesCellsAndCursor) {
  Console c;
  SetCursor(c, 12, 2);
  c.redirected.on = true;
  const auto before = c.cells;
  ScreenWrite(c, "Month?\rab");
  // A line end goes out as two bytes, "\r\n", though the program writes "\r" alone.
  EXPECT_EQ(c.out, "Month?\r\nab");
  EXPECT_EQ(c.cells, before);
  ExpectCursor(c, 12, 2);
  EXPECT_EQ(CursorColumn(c), 2) << "the screen cursor's column";
  // Counted from the "ab" after the line end. Taken from the screen cursor in column 2, it would
  // be 1.
  EXPECT_EQ(ScreenPrintPosition(c), 2u);
}

TEST(RedirectedOutput, PrintPositionCountsSinceTheLastLineEnd) {
  Console c;
  c.redirected.on = true;
  ScreenWrite(c, std::string(100, 'x'));
  EXPECT_EQ(c.redirected.position, 100u) << "no wrap at 80";
  EXPECT_EQ(ScreenPrintPosition(c), 100u);

  ClearScreen(c);
  SetCursor(c, 5, 40, 1);
  EXPECT_EQ(c.redirected.position, 100u) << "only a line end resets it";
  EXPECT_EQ(CursorColumn(c), 40);

  SoundBell(c);
  EXPECT_EQ(c.redirected.position, 100u) << "the bell is not a character";
  EXPECT_EQ(c.out.back(), '\a');

  ScreenWrite(c, "\r");
  EXPECT_EQ(c.redirected.position, 0u);
  ScreenWrite(c, "abc");
  EXPECT_EQ(ScreenPrintPosition(c), 3u);
  EXPECT_EQ(c.out, std::string(100, 'x') + "\a\r\nabc");
  EXPECT_EQ(c.bells, 1u);
}

// A host that hands over scripted key texts, one per ReadKeys call, and then
// reports the end of input.
class ScriptedHost : public ConsoleHost {
 public:
  explicit ScriptedHost(std::vector<std::string> keys, bool typed = false)
      : keys_(std::move(keys)), typed_(typed) {}
  bool InputTerminal() const override { return typed_; }
  // Does not block even when wait is true; it only records which kind of call was made, so a test
  // can tell a poll from a wait.
  void ReadKeys(Console& console, bool wait) override {
    (wait ? waits_ : polls_)++;
    if (next_ < keys_.size()) {
      console.keys.push_back(keys_[next_++]);
    } else {
      console.input_ended = true;
    }
  }
  void Flush(Console&) override {}
  int polls_ = 0;
  int waits_ = 0;

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  bool typed_;
};

TEST(PollKey, ReturnsWaitingKeysInOrderAndEmptyWhenNoneWaits) {
  Console c;
  // With no host and no queued key, PollKey returns an empty text, where WaitForKey throws
  // InputExhausted.
  EXPECT_EQ(PollKey(c), "");
  c.keys = {"a", KeyText(ExtendedKey::kLeft), "\x03"};
  EXPECT_EQ(PollKey(c), "a");
  EXPECT_EQ(PollKey(c), KeyText(ExtendedKey::kLeft));
  EXPECT_EQ(PollKey(c), "\x03");
  EXPECT_EQ(PollKey(c), "");
}

TEST(PollKey, AsksTheHostWithoutWaitingAndEndsWithTheInput) {
  Console c;
  // Built with a length because the literal "\0" would make an empty string, which is what PollKey
  // returns when no key waits.
  ScriptedHost host({"1", std::string(1, '\0')});
  c.host = &host;
  EXPECT_EQ(PollKey(c), "1");
  EXPECT_EQ(PollKey(c), std::string(1, '\0'));
  EXPECT_THROW(PollKey(c), InputExhausted);
  EXPECT_EQ(host.waits_, 0);
  // Two polls bring the keys and the third finds the end of input.
  EXPECT_EQ(host.polls_, 3);
}

// Ctrl-C typed twice in a row ends the run as an interrupt: the second one is
// not given. Any key between, or keys that are not typed (redirected input,
// or no host), leave every Ctrl-C an ordinary key.
TEST(PollKey, SecondCtrlCInARowTypedOnTheTerminalEndsTheRun) {
  const std::string ctrl_c = "\x03";
  const std::string left = KeyText(ExtendedKey::kLeft);
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    bool typed;
    std::size_t given;  // keys given before the ending; all of them when none
    bool ends;
  };
  const Case cases[] = {
      {"two in a row", {"1", ctrl_c, ctrl_c, "2"}, true, 2, true},
      {"at once", {ctrl_c, ctrl_c}, true, 1, true},
      {"three in a row end at the second", {ctrl_c, ctrl_c, ctrl_c}, true, 1, true},
      {"a letter between", {ctrl_c, "a", ctrl_c, "b"}, true, 4, false},
      {"an extended key between", {ctrl_c, left, ctrl_c}, true, 3, false},
      {"a code 0 between", {ctrl_c, std::string(1, '\0'), ctrl_c}, true, 3, false},
      {"other control keys", {ctrl_c, "\x1c", "\x1a", ctrl_c}, true, 4, false},
      {"a pair after a lone one", {ctrl_c, "x", ctrl_c, ctrl_c}, true, 3, true},
      {"redirected input", {ctrl_c, ctrl_c, ctrl_c}, false, 3, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Console c;
    ScriptedHost host(t.keys, t.typed);
    c.host = &host;
    std::vector<std::string> given;
    int signal_number = 0;
    try {
      // Leaves only by an exception: the script runs out and PollKey throws InputExhausted, unless
      // a second Ctrl-C throws SignalEnding first.
      for (;;) given.push_back(PollKey(c));
    } catch (const SignalEnding& ending) {
      signal_number = ending.signal_number();
    } catch (const InputExhausted&) {
    }
    EXPECT_EQ(signal_number, t.ends ? SIGINT : 0);
    // Must stop the test on a mismatch: std::equal below reads as many entries of t.keys as were
    // given, and a longer list would run past its end.
    ASSERT_EQ(given.size(), t.given);
    EXPECT_TRUE(std::equal(given.begin(), given.end(), t.keys.begin()));
  }

  // Keys queued with no host are not typed.
  Console bare;
  bare.keys = {ctrl_c, ctrl_c};
  EXPECT_EQ(PollKey(bare), ctrl_c);
  EXPECT_EQ(PollKey(bare), ctrl_c);
}

// The same rule for keys the host had already queued: a pair read in one go.
TEST(PollKey, CtrlCPairQueuedTogetherEndsAtTheSecond) {
  Console c;
  ScriptedHost host({}, true);
  c.host = &host;
  c.keys = {"\x03", "\x03", "z"};
  EXPECT_EQ(PollKey(c), "\x03");
  try {
    PollKey(c);
    ADD_FAILURE() << "the second Ctrl-C was given";
  } catch (const SignalEnding& ending) {
    EXPECT_EQ(ending.signal_number(), SIGINT);
  }
  // Both keys came from the queue, so the rule holds without the host being asked for more.
  EXPECT_EQ(host.polls_, 0);
}

TEST(WaitForKey, ReturnsAtOnceWhenAKeyWaitsAndThrowsWhenNoneCanArrive) {
  Console c;
  c.keys = {"a"};
  EXPECT_NO_THROW(WaitForKey(c));
  // Waiting does not take the key; it stays queued for the next PollKey.
  EXPECT_EQ(c.keys.size(), 1u);
  c.keys.clear();
  EXPECT_THROW(WaitForKey(c), InputExhausted) << "no host";

  Console d;
  ScriptedHost host({"z"});
  d.host = &host;
  WaitForKey(d);
  EXPECT_EQ(host.waits_, 1);
  EXPECT_EQ(PollKey(d), "z");
  EXPECT_THROW(WaitForKey(d), InputExhausted);
  // The first failed wait set input_ended, and that state lasts, so a repeated wait throws again.
  EXPECT_THROW(WaitForKey(d), InputExhausted) << "stays ended";
}

}  // namespace
}  // namespace velm
