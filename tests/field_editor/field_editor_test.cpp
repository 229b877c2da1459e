/*
 * Feeds scripts of keys to EditField on a Console in memory and checks the returned text, the
 * cells of the field's row, the cursor and the number of bells. The tables of cases go through
 * RunCases, which has Edit prepare the screen, queue the keys, run one edit and gather an Outcome.
 * Other tests set up a Console themselves, or attach a RecordingHost, which hands over one key per
 * poll and notes the screen before it; the random test compares those notes with Reference, a
 * model made of plain string operations. Positions count from 1, and position p is column p + 1 of
 * row 12, stored in cells[11][p].
 */
#include "field_editor/field_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_codes.h"
#include "console/screen.h"
#include "errors/errors.h"

namespace velm {
namespace {

// The count and character form keeps code 0 as a string of one character, where the literal "\0"
// would give an empty string.
std::string Char(int code) { return std::string(1, static_cast<char>(code)); }

const std::string kEnter = "\r";
const std::string kEsc = "\x1b";
const std::string kBackspace = "\b";
const std::string kLeft = KeyText(ExtendedKey::kLeft);
const std::string kRight = KeyText(ExtendedKey::kRight);
const std::string kUp = KeyText(ExtendedKey::kUp);
const std::string kDown = KeyText(ExtendedKey::kDown);
const std::string kHome = KeyText(ExtendedKey::kHome);
const std::string kEnd = KeyText(ExtendedKey::kEnd);
const std::string kDel = KeyText(ExtendedKey::kDelete);

// Key texts for the characters of text, one key each.
std::vector<std::string> Typed(std::string_view text) {
  std::vector<std::string> keys;
  for (const char ch : text) keys.emplace_back(1, ch);
  return keys;
}

// Concatenates scripts.
std::vector<std::string> Keys(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (const auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
  return keys;
}

// n must not be negative: the cast would turn it into a huge count.
std::vector<std::string> Repeat(const std::string& key, int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), key);
}

// It differs from the blank that an empty field holds, so even a blank written outside the field
// shows.
constexpr char kOutside = '~';

using FieldSetup = FieldSpec;

// What one edit returned and what it left on the console, copied out because Edit's Console is
// gone once it returns.
struct Outcome {
  std::string result;
  bool left_by_arrow = false;
  std::string field;  // row 12, the field's cells from column 2
  int cursor_column = 0;
  std::uint64_t bells = 0;
};

// Blanks the field's cells on row 12 and fills the rest of the row with a
// mark the editor must not overwrite; hides the cursor elsewhere.
void PrepareScreen(Console& c, int length) {
  // The whole row is marked first and the field then cut out of it. For length 54 that blanks
  // columns 2 to 55. The bound on kColumns keeps a field that is too long from indexing past the
  // row.
  for (auto& cell : c.cells[11]) cell = kOutside;
  for (int col = 2; col <= length + 1 && col <= kColumns; ++col) {
    c.cells[11][static_cast<std::size_t>(col - 1)] = ' ';
  }
  // Starting far from row 12 and hidden means that Edit's checks of the row and the visible cursor
  // pass only if EditField sets both.
  SetCursor(c, 3, 40, 0);
}

// begin() + 1 is column 2, the first cell of the field. The length must fit in the row from there.
std::string FieldCells(const Console& c, int length) {
  return std::string(c.cells[11].begin() + 1, c.cells[11].begin() + 1 + length);
}

// Runs one edit of the script and checks what every edit must leave: the
// cursor visible on row 12, nothing outside the field written.
Outcome Edit(const FieldSetup& s, const std::vector<std::string>& keys) {
  Console c;
  PrepareScreen(c, s.length);
  // All keys are queued beforehand and no host is attached, so a script without an ending key
  // makes EditField throw InputExhausted instead of waiting.
  c.keys.assign(keys.begin(), keys.end());
  Outcome o;
  const FieldAnswer answer = EditField(c, s);
  o.result = answer.text;
  o.left_by_arrow = answer.left_by_arrow;
  EXPECT_TRUE(c.keys.empty()) << "the script ends the edit with its last key";
  EXPECT_EQ(c.row, 12);
  EXPECT_TRUE(c.visible);
  // Column 1 is the cell just left of the field, and the loop starts at length + 2, the first
  // column after it. For length 54 that is column 56.
  EXPECT_EQ(c.cells[11][0], kOutside);
  for (int col = s.length + 2; col <= kColumns; ++col) {
    EXPECT_EQ(c.cells[11][static_cast<std::size_t>(col - 1)], kOutside) << "column " << col;
  }
  o.field = FieldCells(c, s.length);
  o.cursor_column = c.column;
  o.bells = c.bells;
  return o;
}

// resize also cuts, so a text longer than the field would lose its end here.
std::string Padded(std::string text, int length) {
  text.resize(static_cast<std::size_t>(length), ' ');
  return text;
}

// One row of a table. The members are filled by position, so a row that leaves by an arrow has to
// write out its bells as well, as in 5, 0, true; rows that stop at the cursor column expect no
// bell and no arrow.
struct Case {
  const char* name;
  FieldSetup setup;
  std::vector<std::string> keys;
  std::string result;
  std::string field;  // padded with blanks to the field's length
  int cursor_column;
  std::uint64_t bells = 0;
  bool leaves_by_arrow = false;
};

void RunCases(const std::vector<Case>& cases) {
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    // Each row gets a fresh Console, so the order of the rows plays no part, and a failed row does
    // not keep the later ones from running.
    const Outcome o = Edit(t.setup, t.keys);
    EXPECT_EQ(o.result, t.result);
    EXPECT_EQ(o.left_by_arrow, t.leaves_by_arrow);
    EXPECT_EQ(o.field, Padded(t.field, t.setup.length));
    EXPECT_EQ(o.cursor_column, t.cursor_column);
    EXPECT_EQ(o.bells, t.bells);
  }
}

// With length 54 the last cell is column 55, the highest cursor column in the tables that use
// these setups.
const FieldSetup kText{.length = 54, .insert = true};
const FieldSetup kOverwrite{.length = 54};
const FieldSetup kNumeric{.length = 54, .numeric = true};
const FieldSetup kNumericInsert{
    .length = 54, .numeric = true, .insert = true};  // insert plays no part

TEST(EditField, EndingKeys) {
  // An arrow returns UP or DN in place of the typed text, which stays on the screen. Typing the
  // letters UP and pressing Enter returns the same string, so only left_by_arrow tells the two
  // apart. In " 1 2  " the leading and inner blanks are kept, and the cursor is in column 8, after
  // all six typed characters.
  RunCases({
      {"Enter on an empty field", kText, {kEnter}, "", "", 2},
      {"Esc keeps the input", kText, Keys({Typed("12"), {kEsc}}), "12", "12", 4},
      {"only trailing blanks go", kText, Keys({Typed(" 1 2  "), {kEnter}}), " 1 2", " 1 2", 8},
      {"Up after typing", kText, Keys({Typed("abc"), {kUp}}), "UP", "abc", 5, 0, true},
      {"Down after typing", kNumeric, Keys({Typed("12"), {kLeft, kDown}}), "DN", "12", 3, 0, true},
      {"Up on an empty field", kText, {kUp}, "UP", "", 2, 0, true},
      {"letters sharing the extended codes are text", kText, Keys({Typed("GHKMOPS"), {kEnter}}),
       "GHKMOPS", "GHKMOPS", 9},
      {"typed UP is only text", kText, Keys({Typed("UP"), {kEnter}}), "UP", "UP", 4},
      {"typed DN and Esc", kText, Keys({Typed("DN"), {kEsc}}), "DN", "DN", 4},
  });
}

TEST(EditField, MovingKeys) {
  const FieldSetup three{.length = 3, .insert = true};
  // Right and End move over cells that were never typed in, up to the last one, and the blanks
  // passed over do not appear in the result. A move that is blocked at either end is silent: these
  // rows expect no bell.
  RunCases({
      {"Left at position 1", kText, {kLeft, kEnter}, "", "", 2},
      {"Backspace at position 1", kText, {kBackspace, kEnter}, "", "", 2},
      {"Right from position 1", kText, {kRight, kEnter}, "", "", 3},
      {"Right stops at the last cell", kText, Keys({Repeat(kRight, 60), {kEnter}}), "", "", 55},
      {"Right at the last cell of a short field", three, Keys({Repeat(kRight, 5), {kEnter}}), "",
       "", 4},
      {"Left back to 1 and no further", kText, Keys({Typed("abc"), Repeat(kLeft, 5), {kEnter}}),
       "abc", "abc", 2},
      {"End goes to the last cell", kText, {kEnd, kEnter}, "", "", 55},
      {"Home from the end", kText, {kEnd, kHome, kEnter}, "", "", 2},
      {"Home then overwrite", kOverwrite, Keys({Typed("abc"), {kHome}, Typed("X"), {kEnter}}),
       "Xbc", "Xbc", 3},
  });
}

TEST(EditField, TypingAtTheLastCell) {
  const FieldSetup numeric_short{.length = 3, .numeric = true};
  // On the last cell the cursor has nowhere to go, so the next character replaces the one just
  // typed. A text field bells each time, a numeric field does not. In the three-cell case 1, 2 and
  // 3 fill the field, 4 replaces 3 and 5 replaces 4, leaving 125.
  RunCases({
      {"text: End then a letter replaces and bells",
       kText,
       {kEnd, "x", kEnter},
       std::string(53, ' ') + "x",
       std::string(53, ' ') + "x",
       55,
       1},
      {"text: the cursor stays on the last cell",
       kText,
       {kEnd, "x", "y", kEnter},
       std::string(53, ' ') + "y",
       std::string(53, ' ') + "y",
       55,
       2},
      {"overwrite: End then a letter bells too",
       kOverwrite,
       {kEnd, "x", kEnter},
       std::string(53, ' ') + "x",
       std::string(53, ' ') + "x",
       55,
       1},
      {"numeric: End then a digit replaces silently",
       kNumeric,
       {kEnd, "7", "8", kEnter},
       std::string(53, ' ') + "8",
       std::string(53, ' ') + "8",
       55,
       0},
      {"numeric: typing past the last cell", numeric_short, Keys({Typed("12345"), {kEnter}}), "125",
       "125", 4},
  });
}

TEST(EditField, InsertAndOverwrite) {
  const FieldSetup four{.length = 4, .insert = true};
  const FieldSetup three{.length = 3, .insert = true};
  // In the four-cell case X turns "abc" into "Xabc", which is full; Y then gives "XYab", and the c
  // pushed off the end is lost without a bell. The bell depends on the cursor being on the last
  // cell, not on a character being dropped.
  RunCases({
      {"insert shifts right", kText, Keys({Typed("abc"), {kHome}, Typed("XY"), {kEnter}}), "XYabc",
       "XYabc", 4},
      {"insert in the middle", kText, Keys({Typed("abcd"), {kLeft, kLeft}, Typed("-"), {kEnter}}),
       "ab-cd", "ab-cd", 5},
      {"insert drops the last position", four, Keys({Typed("abc"), {kHome}, Typed("XY"), {kEnter}}),
       "XYab", "XYab", 4},
      {"insert at the last cell moves nothing and bells", three,
       Keys({Typed("ab"), {kEnd}, Typed("Z"), {kEnter}}), "abZ", "abZ", 4, 1},
      {"overwrite replaces", kOverwrite,
       Keys({Typed("abcd"), {kLeft, kLeft}, Typed("-"), {kEnter}}), "ab-d", "ab-d", 5},
      {"numeric always overwrites", kNumericInsert,
       Keys({Typed("1234"), {kHome}, Typed("9"), {kEnter}}), "9234", "9234", 3},
      {"insert with blanks", kText, Keys({Typed("ab"), {kHome}, Typed("  "), {kEnter}}), "  ab",
       "  ab", 4},
  });
}

TEST(EditField, DeleteAndBackspace) {
  const FieldSetup four{.length = 4, .insert = true};
  const FieldSetup ten{.length = 10, .insert = true};
  // Backspace does not pull the rest of the text left as Del does. From "ABCDE" with the cursor on
  // D, D moves over C and leaves a blank behind, giving "ABD E" with E in place. The single bells
  // in the four-cell rows come from typing d into the last cell, not from the deleting keys.
  RunCases({
      {"Del at the last cell blanks it only", four, Keys({Typed("abcd"), {kEnd, kDel, kEnter}}),
       "abc", "abc", 5, 1},
      {"Del pulls the right part left", ten, Keys({Typed("abcde"), {kHome, kRight, kDel, kEnter}}),
       "acde", "acde", 3},
      {"Del at position 1 of a full field", four,
       Keys({Typed("abcd"), {kHome, kDel, kDel, kEnter}}), "cd", "cd", 2, 1},
      {"Del on an empty field", kText, {kDel, kEnter}, "", "", 2},
      {"Backspace moves only the character under the cursor", ten,
       Keys({Typed("ABCDE"), {kLeft, kLeft, kBackspace, kEnter}}), "ABD E", "ABD E", 4},
      {"Backspace after typed text erases the last one", kText,
       Keys({Typed("abc"), {kBackspace, kEnter}}), "ab", "ab", 4},
      {"Backspace twice", kText, Keys({Typed("abc"), {kBackspace, kBackspace, kEnter}}), "a", "a",
       3},
      {"Backspace on the last cell", four, Keys({Typed("abcd"), {kBackspace, kEnter}}), "abd",
       "abd", 4, 1},
      {"Backspace in a numeric field", kNumeric,
       Keys({Typed("123"), {kLeft}, {kBackspace}, {kEnter}}), "13", "13", 3},
  });
}

TEST(EditField, NumericFieldTakesTheNumericCharactersAnywhere) {
  // Only the character is checked, not whether the text makes a number, so "--1..2-" is returned
  // as typed.
  RunCases({
      {"all twelve", kNumeric, Keys({Typed("-.0123456789"), {kEnter}}), "-.0123456789",
       "-.0123456789", 14},
      {"any number of signs and points", kNumeric, Keys({Typed("--1..2-"), {kEnter}}), "--1..2-",
       "--1..2-", 9},
  });
}

TEST(EditField, RefusedKeysBellAndChangeNothing) {
  // Keys that hold a code 0 are built from characters or by a function, since a plain literal
  // would end at the zero.
  const std::vector<std::string> everywhere = {
      "\t", KeyText(ExtendedKey::kF1), KeyText(ExtendedKey::kInsert), KeyText(ExtendedKey::kPageUp),
      KeyText(ExtendedKey::kPageDown), KeyText(ExtendedKey::kShiftTab),
      KeyText(ExtendedKey::kCtrlLeft), KeyText(ExtendedKey::kF12), KeyText(ExtendedKey::kCtrl2),
      "\x03" /* Ctrl-C */, Char(127), Char(128), Char(200), Char(255), Char(0) /* a lone code 0 */,
      "\n", "\x01",
      // extended codes no key gives, a digit's and a letter's
      std::string{'\0', '5'}, std::string{'\0', 'r'}};
  // The numeric field refuses even a blank and a plus sign. H, K and P are among the letters that
  // share the extended codes; typed alone they must be refused as letters, not acted on as moves.
  const std::vector<std::string> in_numeric_only = {"a", "Z", " ", "+", ",", "e", "H", "K", "P"};

  for (const bool numeric : {false, true}) {
    std::vector<std::string> refused = everywhere;
    if (numeric) refused.insert(refused.end(), in_numeric_only.begin(), in_numeric_only.end());
    for (const auto& key : refused) {
      // The key is printed as numbers because most of these codes cannot be read as text in a
      // failure message.
      SCOPED_TRACE(testing::Message()
                   << (numeric ? "numeric" : "text") << " key codes "
                   << testing::PrintToString(std::vector<int>(key.begin(), key.end())));
      const FieldSetup s{.length = 54, .numeric = numeric, .insert = true};
      // Left puts the cursor on the 2, so a refused key that wrote, inserted, deleted or moved
      // would change the text or the column. The bell is counted per key, so a key of two
      // characters still gives one.
      const Outcome o = Edit(s, {"1", "2", kLeft, key, kEnter});
      EXPECT_EQ(o.result, "12");
      EXPECT_EQ(o.field, Padded("12", 54));
      EXPECT_EQ(o.cursor_column, 3);
      EXPECT_EQ(o.bells, 1u);
    }
  }
}

TEST(EditField, TextFieldTakesEveryPrintableCharacter) {
  // Codes 32 to 126 are 95 characters, more than the 79 cells of the widest field, so they are
  // typed in two edits of 79 and 16. Neither part ends in a blank, so trimming takes nothing away;
  // the blank that opens the first part has to be kept.
  std::string all;
  for (int code = 32; code <= 126; ++code) all += static_cast<char>(code);
  const FieldSetup s{.length = 79};
  const Outcome o = Edit(s, Keys({Typed(all.substr(0, 79)), {kHome}, {kEnter}}));
  EXPECT_EQ(o.result, all.substr(0, 79));
  EXPECT_EQ(o.bells, 1u) << "the 79th character landed on the last cell";
  const Outcome rest = Edit(s, Keys({Typed(all.substr(79)), {kEnter}}));
  EXPECT_EQ(rest.result, all.substr(79));
  EXPECT_EQ(rest.bells, 0u);
}

TEST(EditField, DefaultTextIsInTheBufferButNotDrawn) {
  // The default makes the screen and the buffer differ until a key draws. Enter returns "AB" from
  // a field that looks empty. Del shifts the buffer to "B" and draws it, while End and z draw only
  // the z, though the result is "AB", seven blanks and "z".
  const FieldSetup with_default{.default_text = "AB  ", .length = 10, .insert = true};
  RunCases({
      {"Enter returns it trimmed", with_default, {kEnter}, "AB", "", 2},
      {"Del draws what moves", with_default, {kDel, kEnter}, "B", "B         ", 2},
      {"typing after End keeps it",
       with_default,
       {kEnd, "z", kEnter},
       "AB       z",
       "         z",
       11,
       1},
      {"overwrite over it", FieldSetup{.default_text = "12", .length = 4, .numeric = true},
       Keys({Typed("9"), {kEnter}}), "92", "9", 3},
      {"as long as the field",
       FieldSetup{.default_text = "abcd", .length = 4, .insert = true},
       {kEnter},
       "abcd",
       "",
       2},
      {"Up ignores it", with_default, {kUp}, "UP", "", 2, 0, true},
  });
}

TEST(EditField, DefaultLongerThanTheFieldIsError5) {
  Console c;
  // The queued Enter would end the edit at once, so finding it still there afterwards shows that
  // no key was read.
  c.keys = {kEnter};
  try {
    EditField(c, {.default_text = "abcd", .length = 3, .insert = true});
    FAIL() << "accepted";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  EXPECT_EQ(c.keys.size(), 1u) << "refused at entry, before any key";
}

TEST(EditField, FieldPastColumn80IsRefusedBySetCursor) {
  Console c;
  // Position 80 would be column 81, outside the screen. End moves the cursor there and so brings
  // on the error.
  c.keys = {kEnd, kEnter};
  try {
    EditField(c, {.length = 80, .insert = true});
    FAIL() << "accepted";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code(), 5);
  }
}

TEST(EditField, WidestFieldReachesColumn80WithoutScrolling) {
  Console c;
  // Row 13 is filled with a letter so that a wrap or a scroll caused by writing in column 80 would
  // show.
  for (auto& cell : c.cells[12]) cell = 'r';
  // x and y are both typed on the last cell, which gives the two bells. The cursor stays there in
  // between, so Del blanks the x before y is written.
  c.keys = {kEnd, "x", kDel, "y", kEnter};
  const std::string result = EditField(c, {.length = 79, .insert = true}).text;
  EXPECT_EQ(result, std::string(78, ' ') + "y");
  EXPECT_EQ(c.cells[11][79], 'y');
  EXPECT_EQ(c.cells[12][0], 'r') << "row 13 untouched: no wrap or scroll";
  EXPECT_EQ(c.row, 12);
  EXPECT_EQ(c.column, 80);
  EXPECT_EQ(c.bells, 2u);
}

TEST(EditField, EntryPlacesTheCursorOnRow12Column2) {
  Console c;
  // The cursor starts at another place, so a key echoed where the cursor happened to be would land
  // in cells[19][69] instead of the field.
  SetCursor(c, 20, 70, 0);
  c.keys = {"a", kEnter};
  EditField(c, {.length = 54, .insert = true});
  EXPECT_EQ(c.cells[11][1], 'a');
  EXPECT_EQ(c.cells[19][69], ' ');
  EXPECT_EQ(c.row, 12);
  EXPECT_EQ(c.column, 3);
  EXPECT_TRUE(c.visible);
}

TEST(EditField, RunningOutOfKeysEndsTheInput) {
  Console c;
  // Neither key ends the edit. Both are still handled and drawn before the exception, and the
  // cursor is left in column 4, ready for a third character.
  c.keys = {"a", "b"};
  EXPECT_THROW(EditField(c, {.length = 54, .insert = true}), InputExhausted);
  EXPECT_EQ(c.cells[11][1], 'a');
  EXPECT_EQ(c.cells[11][2], 'b');
  EXPECT_EQ(c.column, 4) << "the cursor waits visible at its column";
  EXPECT_TRUE(c.visible);
}

TEST(EditField, RedirectedOutputGetsTheEcho) {
  Console c;
  c.redirected.on = true;
  c.keys = {"a", "b", kHome, "c", kEnter};
  // Home writes nothing. For c at position 1 of "ab", positions 4, 3 and 2 are written as blank, b
  // and a, and then c itself, which gives the " bac" expected below. The screen cells stay blank,
  // since the echo goes to the output only.
  EXPECT_EQ(EditField(c, {.length = 4, .insert = true}).text, "cab");
  // Each typed key first shifts positions 4 down to the one after the
  // cursor, then writes itself.
  EXPECT_EQ(c.out,
            "   a"
            "  b"
            " bac");
  EXPECT_EQ(c.cells[11][1], ' ');
  EXPECT_EQ(c.column, 3);
}

// Hands over one scripted key per poll and records, at every poll, the field
// cells, the cursor and its visibility.
class RecordingHost : public ConsoleHost {
 public:
  // The state at one poll, copied because the console goes on changing after it.
  struct Snapshot {
    std::string field;
    int row;
    int column;
    bool visible;
  };
  RecordingHost(std::vector<std::string> keys, int length)
      : keys_(std::move(keys)), length_(length) {}
  // The snapshot is taken before the key is handed over, so snapshot i shows the effect of the
  // keys before key i. Once the script runs out the input is marked as ended, so an edit that
  // missed its ending key cannot wait for ever.
  void ReadKeys(Console& console, bool wait) override {
    if (wait) return;  // the poll below already delivered or ended
    snapshots.push_back(
        {FieldCells(console, length_), console.row, console.column, console.visible});
    if (next_ < keys_.size()) {
      console.keys.push_back(keys_[next_++]);
    } else {
      console.input_ended = true;
    }
  }
  void Flush(Console&) override {}
  std::vector<Snapshot> snapshots;

 private:
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  int length_;
};

// Keys typed on a terminal: two Ctrl-C in a row end the field, and the run,
// as an interrupt does; the first is refused with its bell. A key between
// them keeps both ordinary.
TEST(EditField, SecondCtrlCInARowOnTheTerminalEndsAsAnInterrupt) {
  // Only the answer about the terminal differs from RecordingHost. The rule of two Ctrl-C depends
  // on it: the random test uses the plain host, where Ctrl-C is an ordinary refused key however
  // often it comes.
  class TypedHost : public RecordingHost {
   public:
    using RecordingHost::RecordingHost;
    bool InputTerminal() const override { return true; }
  };
  const std::string ctrl_c = "\x03";
  for (const bool numeric : {false, true}) {
    SCOPED_TRACE(numeric ? "numeric" : "text");
    const FieldSpec field_spec{.length = 10, .numeric = numeric, .insert = true};
    {
      Console c;
      TypedHost host({"1", ctrl_c, ctrl_c, kEnter}, 10);
      c.host = &host;
      try {
        EditField(c, field_spec);
        ADD_FAILURE() << "the field ended normally";
      } catch (const SignalEnding& ending) {
        EXPECT_EQ(ending.signal_number(), SIGINT);
      }
      // The first Ctrl-C bells and the second throws without a bell. The three polls are those for
      // 1 and the two Ctrl-C.
      EXPECT_EQ(c.bells, 1u);
      EXPECT_EQ(FieldCells(c, 10), Padded("1", 10));
      EXPECT_EQ(host.snapshots.size(), 3u) << "Enter was never polled";
    }
    {
      Console c;
      // The 2 breaks the row, so the second Ctrl-C counts as a first one again: both are refused
      // with a bell and Enter ends the field normally.
      TypedHost host({"1", ctrl_c, "2", ctrl_c, kEnter}, 10);
      c.host = &host;
      EXPECT_EQ(EditField(c, field_spec).text, "12");
      EXPECT_EQ(c.bells, 2u);
    }
  }
}

// A reference of the buffer and position, written from the editing rules as
// string operations, independent of the editor's step-by-step screen work.
struct Reference {
  std::string buffer;
  int p = 1;
  std::uint64_t bells = 0;

  // Applies one key that does not end the edit; Enter, Esc, Up and Down have no rule here and must
  // not be passed.
  void Key(const std::string& key, bool numeric, bool insert) {
    const int length = static_cast<int>(buffer.size());
    const auto u = [&](std::size_t i) { return static_cast<unsigned char>(key[i]); };
    if (key == kLeft) {
      p = std::max(1, p - 1);
    } else if (key == kRight) {
      p = std::min(length, p + 1);
    } else if (key == kHome) {
      p = 1;
    } else if (key == kEnd) {
      p = length;
    } else if (key == kDel) {
      // Taking out position p and adding a blank at the end shifts the rest left: "abcd" at
      // position 2 becomes "acd ".
      buffer.erase(static_cast<std::size_t>(p - 1), 1);
      buffer.push_back(' ');
    } else if (key == kBackspace) {
      if (p > 1) {
        // Only this one character moves, and at position 1 nothing happens, not even a bell.
        buffer[static_cast<std::size_t>(p - 2)] = buffer[static_cast<std::size_t>(p - 1)];
        buffer[static_cast<std::size_t>(p - 1)] = ' ';
        --p;
      }
    } else if (numeric) {
      if (key.size() == 1 && std::string_view("-.0123456789").find(key[0]) != std::string::npos) {
        buffer[static_cast<std::size_t>(p - 1)] = key[0];
        p = std::min(length, p + 1);
      } else {
        ++bells;
      }
    } else if (u(0) >= 32 && u(0) <= 126) {
      if (insert) {
        // Inserting before dropping the last character pushes the right part along; at the last
        // position the old character is the one dropped, so it is simply replaced.
        buffer.insert(static_cast<std::size_t>(p - 1), 1, key[0]);
        buffer.pop_back();
      } else {
        buffer[static_cast<std::size_t>(p - 1)] = key[0];
      }
      // The position is tested before it moves. Tested afterwards, a character typed at position 2
      // of 3 would bell too, though it only brings the cursor to the last cell.
      if (p == length) ++bells;
      p = std::min(length, p + 1);
    } else {
      ++bells;
    }
  }
};

// With an empty default the screen shows the buffer at every poll, and the
// cursor stands visible at the position's column.
TEST(EditField, RandomScriptsMatchTheReferenceAtEveryPoll) {
  // Keys that end an edit are left out, so a script ends with its last key and nowhere earlier.
  // Refused keys are in it so that the bell counts are tested as well.
  const std::vector<std::string> pool = {"a",
                                         "b",
                                         "Z",
                                         " ",
                                         "-",
                                         ".",
                                         "0",
                                         "7",
                                         "9",
                                         "~",
                                         "\t",
                                         "\x03",
                                         Char(0),
                                         Char(127),
                                         Char(200),
                                         kLeft,
                                         kRight,
                                         kHome,
                                         kEnd,
                                         kDel,
                                         kBackspace,
                                         KeyText(ExtendedKey::kF1),
                                         KeyText(ExtendedKey::kInsert)};
  // The seed is fixed and the numbers are reduced with % and not with a library distribution, so
  // the same scripts come up on each run and a failing round can be repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 400; ++round) {
    // Lengths of 1 to 12 against scripts of up to 39 keys make the cursor meet both ends often. At
    // length 1 the first cell is also the last.
    const std::int16_t length = static_cast<std::int16_t>(1 + rng() % 12);
    const bool numeric = rng() % 3 == 0;
    const bool insert = rng() % 2 == 0;
    std::vector<std::string> keys;
    const std::size_t count = rng() % 40;
    for (std::size_t i = 0; i < count; ++i) keys.push_back(pool[rng() % pool.size()]);
    keys.push_back(rng() % 2 ? kEnter : kEsc);
    SCOPED_TRACE(testing::Message() << "round " << round << " length=" << length
                                    << " numeric=" << numeric << " insert=" << insert);

    Console c;
    RecordingHost host(keys, length);
    c.host = &host;
    const FieldAnswer answer =
        EditField(c, {.length = length, .numeric = numeric, .insert = insert});
    const std::string& result = answer.text;

    Reference ref{std::string(static_cast<std::size_t>(length), ' ')};
    // One poll per key is expected, and the loop below indexes the snapshots by key, so a mismatch
    // has to stop the test here.
    ASSERT_EQ(host.snapshots.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const auto& shot = host.snapshots[i];
      SCOPED_TRACE(testing::Message() << "before key " << i);
      ASSERT_EQ(shot.field, ref.buffer);
      ASSERT_EQ(shot.row, 12);
      // Position p stands in column p + 1, as the field starts in column 2.
      ASSERT_EQ(shot.column, 1 + ref.p);
      ASSERT_TRUE(shot.visible);
      // The model moves on only after the comparison, in step with snapshots taken before each
      // key. Leaving out the ending key means ref holds the final buffer and bells after the loop.
      if (i + 1 < keys.size()) ref.Key(keys[i], numeric, insert);  // the last one ends it
    }
    // Only trailing blanks are cut from the model's buffer, and a buffer of blanks alone gives the
    // empty string.
    const std::size_t end = ref.buffer.find_last_not_of(' ');
    EXPECT_EQ(result, end == std::string::npos ? "" : ref.buffer.substr(0, end + 1));
    EXPECT_EQ(c.bells, ref.bells);
    EXPECT_FALSE(answer.left_by_arrow);
  }
}

}  // namespace
}  // namespace velm
