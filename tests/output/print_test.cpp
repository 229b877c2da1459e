// Print statements: every item kind and separator on the screen (cells and
// redirected output) and on a file channel (the bytes of a real file).
#include "output/print.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "output/files.h"
#include "support/scratch.h"

namespace velm {
namespace {

namespace fs = std::filesystem;

// Drives the print calls with small statements and compares what comes out with literal strings.
// Helper functions build Items, Play turns each one into a call with or without a channel, and the
// result is read from a closed file, from the redirected output string or from the screen's cells.
// A Runtime holds the open channels, the console and the print positions, so helpers and table
// rows start with a fresh one and positions begin at 0. Where a test keeps one Runtime across
// calls, their order matters, since each item starts where the last one stopped.
constexpr Separator kC = Separator::kContinue;
constexpr Separator kE = Separator::kEnd;

using testing::ErrorCodeOf;

// One item of a statement.
struct Item {
  // The kind decides which of the other fields Play reads; the rest keep their defaults and are
  // ignored.
  enum Kind { kText, kNumber, kTab, kFormatted } kind;
  std::string text;  // the text, or the format
  float value = 0;
  std::int16_t column = 0;
  Separator separator = kE;
};
Item Text(std::string text, Separator s = kE) { return {Item::kText, std::move(text), 0, 0, s}; }
Item Number(float value, Separator s = kE) { return {Item::kNumber, "", value, 0, s}; }
// The separator here is only a filler: PrintTab takes none, and Play passes none. A tab that ends
// the list therefore leaves the line open, as the row "tab ends a statement" expects.
Item Tab(std::int16_t column) { return {Item::kTab, "", 0, column, kC}; }
// The format has two digit positions and three literal blanks, so 7 prints as " 7   " and 100, one
// digit too long, as "%100   ".
Item Formatted(float value, Separator s = kE) { return {Item::kFormatted, "##   ", value, 0, s}; }

// How a statement reaches its channel: the screen's items without a channel,
// or every item naming it (the only form for a file).
enum class Form { kScreen, kNamed };

// Plays the items as statements on the channel.
void Play(Runtime& rt, std::int16_t channel, const std::vector<Item>& items,
          Form form = Form::kNamed) {
  // The cast lets a test name a channel by plain number, with no enumerator needed.
  const auto named = static_cast<Channel>(channel);
  // Only channel 0 can go unnamed. With another channel the form is ignored and the items name it.
  const bool unnamed = form == Form::kScreen && channel == 0;
  for (const Item& item : items) {
    switch (item.kind) {
      case Item::kText:
        unnamed ? PrintText(rt, item.text, item.separator)
                : PrintText(rt, named, item.text, item.separator);
        break;
      case Item::kNumber:
        unnamed ? PrintNumber(rt, item.value, item.separator)
                : PrintNumber(rt, named, item.value, item.separator);
        break;
      case Item::kTab:
        unnamed ? PrintTab(rt, item.column) : PrintTab(rt, named, item.column);
        break;
      case Item::kFormatted:
        unnamed ? PrintFormatted(rt, item.text, item.value, item.separator)
                : PrintFormatted(rt, named, item.text, item.value, item.separator);
        break;
    }
  }
}

using testing::ReadFile;

// Rows count from 1 as on the screen, so row 1 reads cells[0]; row 0 would index out of bounds.
// The whole row is returned, trailing blanks included, hence the 80-character strings and the
// substr calls in the tests.
std::string Row(const Console& c, int row) {
  const auto& cells = c.cells[static_cast<std::size_t>(row - 1)];
  return {cells.begin(), cells.end()};
}

class PrintTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test prints into a folder that
  // was not made.
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path().string();
  }

  // The bytes the items leave in a file printed on channel 1.
  std::string FileBytes(const std::vector<Item>& items) {
    // The same path is opened again for each row of a table, so the expected bytes hold only if
    // opening for output discards what the last row wrote.
    Runtime rt;
    const std::string path = dir_ + "/out.txt";
    OpenForOutput(rt, path, 1);
    Play(rt, 1, items);
    // The channel is closed before the file is read, so that the comparison sees the finished
    // file.
    CloseChannels(rt);
    return ReadFile(path);
  }

  testing::ScratchDir scratch_{"velm-print"};
  std::string dir_;
};

// The bytes the items send to redirected screen output (line end CR LF).
std::string RedirectedBytes(const std::vector<Item>& items, Form form = Form::kScreen) {
  Runtime rt;
  // With this on, screen output is collected in console.out and the cursor stays where it was.
  rt.console.redirected.on = true;
  Play(rt, 0, items, form);
  return rt.console.out;
}

std::string Repeat(std::size_t n, char c) { return std::string(n, c); }

// Each row gives the bytes for a file and for the redirected screen; they differ where the line
// width or the counting of positions does. The fit rule belongs to the screen: an item that would
// pass position 80 starts a new line, unless the line is still empty. So 70 + 10 stays on the
// line, 70 + 11 breaks, and 300 characters at position 0 are written whole. A number counts with
// its blanks: " 7 " fits after 77 characters and not after 78. Formatted items are exempt.
TEST_F(PrintTest, ItemsOnFileAndRedirectedScreen) {
  const std::string a70 = Repeat(70, 'a'), a256 = Repeat(256, 'a'), a300 = Repeat(300, 'a');
  // A tab to column n aims at position n - 1. If the line is already past it, a line end comes
  // first, then the blanks: after "abcdef", column 3 gives a new line and two blanks. Zero and
  // negative columns act as column 1. On the screen a column above 80 is taken modulo 80, so 85
  // becomes 5 and writes four blanks, while a file gets all 84.
  const struct {
    const char* what;
    std::vector<Item> items;
    // A file's position wraps at 256: after 300 characters it is 44, so column 50 needs five
    // blanks. The redirected screen keeps counting, finds itself past the target and breaks the
    // line. A tab byte counts on the screen but not in a file, and a CR takes both back to
    // position 0.
    std::string file, screen;
  } kRows[] = {
      {"empty line", {Text("")}, "\r\n", "\r\n"},
      {"CR as text", {Text("\r")}, "\r\r\n", "\r\n\r\n"},
      {"continue joins", {Text("ab", kC), Text("cd")}, "abcd\r\n", "abcd\r\n"},
      {"number", {Number(7)}, " 7 \r\n", " 7 \r\n"},
      {"numbers", {Number(-7, kC), Number(0.5f)}, "-7  .5 \r\n", "-7  .5 \r\n"},
      {"formatted", {Formatted(7, kC), Formatted(31)}, " 7   31   \r\n", " 7   31   \r\n"},
      {"formatted overflow", {Formatted(100)}, "%100   \r\n", "%100   \r\n"},
      {"tab to position", {Text("abc", kC), Tab(4), Text("x")}, "abcx\r\n", "abcx\r\n"},
      {"tab forward", {Text("abc", kC), Tab(7), Text("x")}, "abc   x\r\n", "abc   x\r\n"},
      {"tab left",
       {Text("abcdef", kC), Tab(3), Text("x")},
       "abcdef\r\n  x\r\n",
       "abcdef\r\n  x\r\n"},
      {"tab 1", {Text("ab", kC), Tab(1), Text("x")}, "ab\r\nx\r\n", "ab\r\nx\r\n"},
      {"tab 0", {Text("ab", kC), Tab(0), Text("x")}, "ab\r\nx\r\n", "ab\r\nx\r\n"},
      {"tab -5", {Text("ab", kC), Tab(-5), Text("x")}, "ab\r\nx\r\n", "ab\r\nx\r\n"},
      {"tab at line start", {Tab(-32768), Text("x")}, "x\r\n", "x\r\n"},
      {"tab modulo width", {Tab(85), Text("x")}, Repeat(84, ' ') + "x\r\n", "    x\r\n"},
      {"tab 256", {Tab(256), Text("x")}, "x\r\n", Repeat(15, ' ') + "x\r\n"},
      {"tab ends a statement", {Tab(3)}, "  ", "  "},
      {"fit: too long",
       {Text(a70, kC), Text(Repeat(11, 'b'))},
       a70 + Repeat(11, 'b') + "\r\n",
       a70 + "\r\n" + Repeat(11, 'b') + "\r\n"},
      {"fit: exactly fits",
       {Text(a70, kC), Text(Repeat(10, 'b'))},
       a70 + Repeat(10, 'b') + "\r\n",
       a70 + Repeat(10, 'b') + "\r\n"},
      {"fit: position 0", {Text(a300)}, a300 + "\r\n", a300 + "\r\n"},
      {"fit: beyond 255",
       {Text("a", kC), Text(a256)},
       "a" + a256 + "\r\n",
       "a\r\n" + a256 + "\r\n"},
      {"fit: beyond width",
       {Text(Repeat(81, 'a'), kC), Text("")},
       Repeat(81, 'a') + "\r\n",
       Repeat(81, 'a') + "\r\n\r\n"},
      {"fit: empty text at 80",
       {Text(Repeat(80, 'a'), kC), Text("")},
       Repeat(80, 'a') + "\r\n",
       Repeat(80, 'a') + "\r\n"},
      {"fit counts the number's blank",
       {Text(Repeat(77, 'a'), kC), Number(7)},
       Repeat(77, 'a') + " 7 \r\n",
       Repeat(77, 'a') + " 7 \r\n"},
      {"fit breaks for a number",
       {Text(Repeat(78, 'a'), kC), Number(7)},
       Repeat(78, 'a') + " 7 \r\n",
       Repeat(78, 'a') + "\r\n 7 \r\n"},
      {"no fit rule when formatted",
       {Text(Repeat(78, 'a'), kC), Formatted(7)},
       Repeat(78, 'a') + " 7   \r\n",
       Repeat(78, 'a') + " 7   \r\n"},
      {"file position wraps at 256",
       {Text(a256, kC), Tab(3), Text("x")},
       a256 + "  x\r\n",
       a256 + "\r\n  x\r\n"},
      {"file position modulo 256",
       {Text(a300, kC), Tab(50), Text("x")},
       a300 + Repeat(5, ' ') + "x\r\n",
       a300 + "\r\n" + Repeat(49, ' ') + "x\r\n"},
      {"control bytes do not count on a file",
       {Text("a\tb", kC), Tab(5), Text("x")},
       "a\tb  x\r\n",
       "a\tb x\r\n"},
      {"CR in a text", {Text("ab\rcd", kC), Tab(4), Text("x")}, "ab\rcd x\r\n", "ab\r\ncd x\r\n"},
      {"high bytes count",
       {Text("\xc8\xc9", kC), Tab(4), Text("x")},
       "\xc8\xc9 x\r\n",
       "\xc8\xc9 x\r\n"},
  };
  // Each row's items are played three times, each time on a new Runtime, so no position carries
  // over from one run to the next.
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(FileBytes(row.items), row.file);
    EXPECT_EQ(RedirectedBytes(row.items), row.screen);
    // The same items naming their channel write the same bytes.
    EXPECT_EQ(RedirectedBytes(row.items, Form::kNamed), row.screen);
  }
}

// The line grows to 550 characters, 10 rounds of 13 and 30 of 14, so it passes both the screen's
// width of 80 and the file position's wrap at 256 without a break.
TEST_F(PrintTest, FileLinesAreNeverBroken) {
  std::vector<Item> items;
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    items.push_back(Text("0123456789", kC));
    items.push_back(Number(static_cast<float>(i), kC));
    expected += "0123456789 " + std::to_string(i) + " ";
  }
  // Everything before this was printed with kC, so an empty text is needed to end the line.
  items.push_back(Text(""));
  EXPECT_EQ(FileBytes(items), expected + "\r\n");
}

TEST(PrintFormatted, DayNumbersInTwoPositions) {
  for (int day = 1; day <= 31; ++day) {
    SCOPED_TRACE(day);
    Runtime rt;
    rt.console.redirected.on = true;
    PrintFormatted(rt, "##   ", static_cast<float>(day), kC);
    const std::string digits = std::to_string(day);
    // A day has at most two digits, which keeps the unsigned subtraction from wrapping: day 5
    // gives one blank, "5" and the format's three blanks.
    EXPECT_EQ(rt.console.out, std::string(2 - digits.size(), ' ') + digits + "   ");
  }
}

// Values beyond the days of a month: rounded to a whole number, ties to even;
// a value needing more positions is written in full after "%".
TEST(PrintFormatted, OtherValuesAndFormats) {
  // Rounding comes before the width check: 99.5 becomes 100 and no longer fits two positions. A
  // minus sign takes a position, so -5 fits and -10 does not, while -0.4 rounds to a zero without
  // a sign. Characters around the field are copied, and 1e10 is exact as a float, so its digits
  // are too.
  const struct {
    const char* format;
    float value;
    const char* expected;
  } kRows[] = {
      {"##   ", 0, " 0   "},
      {"##   ", 99, "99   "},
      {"##   ", 100, "%100   "},
      {"##   ", 123456, "%123456   "},
      {"##   ", -5, "-5   "},
      {"##   ", -10, "%-10   "},
      {"##   ", 2.5f, " 2   "},
      {"##   ", 3.5f, " 4   "},
      {"##   ", 99.5f, "%100   "},
      {"##   ", -0.4f, " 0   "},
      {"##   ", 1e10f, "%10000000000   "},
      {"###", 5, "  5"},
      {"x##y", 7, "x 7y"},
      {"#", 12, "%12"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(std::string(row.format) + " " + std::to_string(row.value));
    Runtime rt;
    rt.console.redirected.on = true;
    PrintFormatted(rt, row.format, row.value, kC);
    EXPECT_EQ(rt.console.out, row.expected);
  }
  Runtime rt;
  // A format without a "#" has no place for the value and is refused.
  EXPECT_EQ(ErrorCodeOf([&] { PrintFormatted(rt, "   ", 1, kE); }), code::kIllegalFunctionCall);
}

// The fit rule on the screen counts the cursor column.
TEST(PrintScreen, FitRuleUsesTheCursorColumn) {
  Runtime rt;
  // Column 71 is position 70, and 70 + 10 = 80 still fits.
  SetCursor(rt.console, 3, 71);
  PrintText(rt, "0123456789", kC);  // fills columns 71..80 exactly
  EXPECT_EQ(Row(rt.console, 3).substr(70), "0123456789");
  PrintText(rt, "x", kC);  // position 80: a line end first, then column 1 of row 4
  EXPECT_EQ(rt.console.row, 4);
  EXPECT_EQ(Row(rt.console, 4).substr(0, 2), "x ");
  SetCursor(rt.console, 10, 79);
  PrintNumber(rt, 7, kE);  // " 7 " does not fit in the last two columns
  // Position 78 plus three characters makes 81, so the line end comes before the number and row 10
  // stays blank.
  EXPECT_EQ(Row(rt.console, 10), std::string(80, ' '));
  EXPECT_EQ(Row(rt.console, 11).substr(0, 4), " 7  ");
  EXPECT_EQ(rt.console.row, 12);
  EXPECT_EQ(rt.console.column, 1);
}

// A full row holds the cursor at position 80 and does not move on by itself. If it did, the line
// end after 80 characters would move it a second time and leave row 2 empty.
TEST(PrintScreen, EightyCharactersAndALineEndLeaveNoEmptyRow) {
  Runtime rt;
  PrintText(rt, std::string(80, 'a'), kE);
  PrintText(rt, std::string(80, 'b'), kC);
  EXPECT_EQ(PrintPosition(rt), 80u);
  PrintTab(rt, 80);  // aims at position 79: left of 80, so a new line and 79 blanks
  PrintText(rt, "c", kE);
  EXPECT_EQ(Row(rt.console, 1), std::string(80, 'a'));
  EXPECT_EQ(Row(rt.console, 2), std::string(80, 'b'));
  EXPECT_EQ(Row(rt.console, 3), std::string(79, ' ') + "c");
  // The "c" fills column 80 of row 3, and its line end again moves down one row only.
  EXPECT_EQ(rt.console.row, 4);
  EXPECT_EQ(rt.console.column, 1);
}

TEST(PrintScreen, RedirectedOutputCountsItsOwnPosition) {
  Runtime rt;
  rt.console.redirected.on = true;
  SetCursor(rt.console, 5, 75);  // the cursor does not count when redirected
  // At the cursor's column 75 these 20 characters would not fit; they stay on the line because the
  // redirected position starts at 0.
  PrintText(rt, std::string(20, 'a'), kC);
  EXPECT_EQ(PrintPosition(rt), 20u);
  PrintText(rt, std::string(60, 'b'), kC);
  // The line now stands at 20 + 60 = 80, so even one character needs a new line.
  PrintText(rt, "c", kE);
  EXPECT_EQ(rt.console.out, std::string(20, 'a') + std::string(60, 'b') + "\r\nc\r\n");
  EXPECT_EQ(rt.console.column, 75);
}

// Items that name their channel interleave file and screen statements: a
// file line stays open while screen lines end.
TEST_F(PrintTest, NamedChannelsInterleave) {
  Runtime rt;
  rt.console.redirected.on = true;
  const std::string path = dir_ + "/out.txt";
  OpenForOutput(rt, path, 1);
  PrintTab(rt, Channel::kFile1, 3);
  PrintText(rt, Channel::kFile1, "ab", kC);
  PrintText(rt, Channel::kScreen, "screen", kE);
  // Two blanks and "ab" make 4 on the file, and the screen's line end in between did not reset it.
  EXPECT_EQ(PrintPosition(rt, Channel::kFile1), 4u);
  EXPECT_EQ(PrintPosition(rt, Channel::kScreen), 0u);
  PrintFormatted(rt, Channel::kFile1, "##", 7, kC);
  PrintNumber(rt, Channel::kScreen, 5, kC);
  PrintText(rt, Channel::kFile1, "cd", kE);
  EXPECT_EQ(PrintPosition(rt, Channel::kFile1), 0u);
  EXPECT_EQ(PrintPosition(rt, Channel::kScreen), 3u);
  PrintText(rt, Channel::kScreen, "!", kE);
  CloseChannels(rt);
  EXPECT_EQ(ReadFile(path), "  ab 7cd\r\n");
  EXPECT_EQ(rt.console.out, "screen\r\n 5 !\r\n");
}

TEST_F(PrintTest, NamingAChannelNotOpen) {
  Runtime rt;
  // Channel 1 is open, so the errors below come from the number given and not from a lack of open
  // files.
  OpenForOutput(rt, dir_ + "/out.txt", 1);
  const struct {
    std::int16_t n;
    // The code is the same for both failures and only the site tells them apart: 2 and 255 are
    // valid numbers with nothing open, while -1, 256 and 32767 lie outside the range.
    Site site;  // bad number, or not open
  } kRows[] = {{-1, 0x0401}, {2, 0x0402}, {255, 0x0402}, {256, 0x0401}, {32767, 0x0401}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.n);
    const auto channel = static_cast<Channel>(row.n);
    const std::vector<std::function<void()>> items = {
        [&] { PrintText(rt, channel, "x", kE); }, [&] { PrintNumber(rt, channel, 1, kE); },
        [&] { PrintTab(rt, channel, 3); },        [&] { PrintFormatted(rt, channel, "##", 1, kE); },
        [&] { PrintPosition(rt, channel); },
    };
    for (const auto& item : items) {
      // The exception is caught here and not through ErrorCodeOf, because its site is checked as
      // well as its code.
      try {
        item();
        ADD_FAILURE() << "no error";
      } catch (const RunTimeError& e) {
        EXPECT_EQ(e.code(), code::kBadFileNameOrNumber);
        EXPECT_EQ(e.site(), row.site);
      }
    }
  }
  CloseChannels(rt);
  // The refused calls must not have written to the channel that was open.
  EXPECT_EQ(ReadFile(dir_ + "/out.txt"), "");
  EXPECT_EQ(ErrorCodeOf([&] { PrintText(rt, Channel::kFile1, "x", kE); }),
            code::kBadFileNameOrNumber);
}

// A run without a screen: every screen item, named or on the current
// channel, writes nothing and leaves the console as it was; file items are
// written as ever.
TEST_F(PrintTest, WithoutAScreenOnlyTheFileIsWritten) {
  Runtime rt;
  rt.has_screen = false;
  rt.console.redirected.on = true;  // would show any byte sent to the screen
  const std::string path = dir_ + "/out.txt";
  OpenForOutput(rt, path, 1);
  // On a screen these items would pass the width, break lines and move the position, so any part
  // that still ran would show in the checks below.
  const std::vector<Item> items = {Text(std::string(100, 'a'), kC), Tab(30), Number(7, kC),
                                   Formatted(12, kC), Text("")};
  Play(rt, 0, items, Form::kScreen);
  Play(rt, 0, items, Form::kNamed);
  EXPECT_EQ(PrintPosition(rt), 0u);
  EXPECT_EQ(PrintPosition(rt, Channel::kScreen), 0u);
  // The file starts at position 0 and its lines are whole, although the same Runtime has just
  // played the screen items twice.
  Play(rt, 1, {Text("file", kC), Number(7)});
  Play(rt, 1, {Text("old", kC), Number(8)});
  EXPECT_EQ(ErrorCodeOf([&] { PrintFormatted(rt, Channel::kScreen, "  ", 1, kE); }),
            code::kIllegalFunctionCall)
      << "a format without a field is refused with or without a screen";
  CloseChannels(rt);
  EXPECT_EQ(ReadFile(path), "file 7 \r\nold 8 \r\n");
  EXPECT_EQ(rt.console.out, "");
  // A new Console is the reference for cells that were never written.
  const Console blank;
  EXPECT_EQ(rt.console.cells, blank.cells);
  EXPECT_EQ(rt.console.row, 1);
  EXPECT_EQ(rt.console.column, 1);
}

TEST(CharText, EveryByteAndNoMore) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 0; code <= 255; ++code) {
    const std::string text = CharText(static_cast<std::int16_t>(code));
    ASSERT_EQ(text.size(), 1u);
    // Where char is signed, byte 200 reads as -56, so it is converted before the comparison.
    EXPECT_EQ(static_cast<unsigned char>(text[0]), code);
  }
  // 256 and -1 are the nearest values outside the range; the others would show a code cut down to
  // its low byte.
  for (const std::int16_t code : std::array<std::int16_t, 5>{256, 1000, 32767, -1, -32768}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ErrorCodeOf([&] { CharText(code); }), code::kIllegalFunctionCall);
  }
}

}  // namespace
}  // namespace velm
