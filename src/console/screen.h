// The text console: a 25x80 grid of character cells with one cursor, a text
// window of rows 1-24 that scrolls at line ends while row 25 stays, a visible
// flag for the cursor, the bell, and a queue of key texts.
//
// The model is the truth. Where standard output is a terminal, the terminal
// backend (the ConsoleHost) shows the model on it before every wait for a key
// and at the end of the run; where standard output is redirected, ScreenWrite
// sends its characters to standard output as bytes instead of the cells.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace velm {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kWindowBottom = 24;  // rows 1-24 scroll; row 25 does not
inline constexpr int kPendingWrap = 81;   // cursor column after writing into column 80

struct Console;

// The platform edge the console stands on. The terminal backend implements
// it; tests script it. The defaults are those of a host with no terminal at
// either end.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // Moves the input that is waiting into console.keys as key texts. With
  // wait, first brings the screen up to the model and blocks until input
  // arrives (or a pending Esc times out). Redirected input delivers one byte
  // per call and blocks for it either way. Sets console.input_ended at the
  // end of input.
  virtual void ReadKeys(Console& console, bool wait) = 0;
  // Sends what standard output is owed: console.out and, on a terminal, the
  // cells and cursor that changed.
  virtual void Flush(Console& console) = 0;

  // Returns whether standard input and standard output are both terminals.
  virtual bool BothTerminal() const { return false; }
  // Returns whether standard input is a terminal: the keys are typed.
  virtual bool InputTerminal() const { return false; }
  // Returns whether standard output is a terminal.
  virtual bool OutputTerminal() const { return false; }
  // Discards type-ahead: the key texts already queued and whatever input
  // waits unread.
  virtual void DiscardTypeAhead(Console& console);
  // Brings the screen up to date and waits for exactly one key press of any
  // kind, neither echoed nor interpreted; the end of input ends the wait
  // (console.input_ended is set). The default takes one key text.
  virtual void WaitAnyKey(Console& console);
  // Ends the run's use of the console: brings the screen up to the model one
  // last time and puts back whatever the run changed. Idempotent; failures
  // are ignored.
  virtual void Restore() noexcept {}
};

struct Console {
  // cells[row - 1][column - 1]; each holds one 8-bit character code.
  std::array<std::array<unsigned char, kColumns>, kRows> cells;
  std::int16_t row = 1;     // 1..25
  std::int16_t column = 1;  // 1..81, 81 = pending wrap
  bool visible = false;

  // Standard output when it is not the terminal: ScreenWrite sends the
  // characters as bytes instead of writing cells, and counts the characters
  // written since the last line end (the redirected print position; the
  // bell does not count).
  struct Redirected {
    bool on = false;
    std::uint64_t position = 0;
  } redirected;
  // Bytes owed to standard output (redirected text, bells), sent by Flush.
  std::string out;
  std::uint64_t bells = 0;

  // Key texts decoded and waiting, oldest first.
  std::deque<std::string> keys;
  bool input_ended = false;
  // The last key PollKey gave was a Ctrl-C typed on the terminal.
  bool after_ctrl_c = false;

  ConsoleHost* host = nullptr;  // none in tests of the pure model

  Console() {
    for (auto& r : cells) r.fill(' ');
  }
};

// Blanks all 25 rows and puts the cursor at row 1, column 1; the visible flag
// does not change.
void ClearScreen(Console& console);

// Moves the cursor and sets the visible flag; an omitted argument keeps its
// value. Raises error 5 for a row outside 1..25, a column outside 1..80 or a
// visible value other than 0 or 1.
void SetCursor(Console& console, std::optional<std::int16_t> row,
               std::optional<std::int16_t> column, std::optional<std::int16_t> visible = {});

// Returns the cursor column, 1..80; 1 while the wrap is pending.
std::int16_t CursorColumn(const Console& console);

// Writes the characters of text at the cursor, one by one; code 13 is a line
// end. Redirected, the characters go to standard output (a line end as CR LF).
void ScreenWrite(Console& console, std::string_view text);

// Sounds the bell (byte 7 to standard output); screen and cursor stay.
void SoundBell(Console& console);

// The key text of Ctrl-C, an ordinary key of code 3.
inline constexpr std::string_view kCtrlCKey = "\x03";

// Returns the next waiting key text, or the empty text at once when none
// waits (redirected input: waits for one byte). Throws InputExhausted at the
// end of input. A Ctrl-C typed on the terminal straight after another one,
// with no key between, is not given: it ends the run as an interrupt does
// (throws SignalEnding with SIGINT). Redirected input gives every byte.
std::string PollKey(Console& console);

// Waits, without spinning, until a key text waits in console.keys (or a
// pending Esc has timed out). Throws InputExhausted at the end of input.
void WaitForKey(Console& console);

// The print position of the screen channel: the cursor column minus 1
// (80 while the wrap is pending), or the redirected count.
std::uint64_t ScreenPrintPosition(const Console& console);

}  // namespace velm
