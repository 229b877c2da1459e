/*
 * Output changes only memory here: characters land in the cell grid or, when redirected, are
 * appended to out, and the host sends them later. Input runs the other way: the host's ReadKeys
 * fills the key queue, and PollKey and WaitForKey read more only once it is empty. Queued keys are
 * therefore still given after the end of input, before InputExhausted is thrown.
 */
#include "console/screen.h"

#include <csignal>

#include "errors/errors.h"

namespace velm {
namespace {

constexpr Site kSiteSetCursorRow = 0x0301;
constexpr Site kSiteSetCursorColumn = 0x0302;
constexpr Site kSiteSetCursorVisible = 0x0303;

void BlankRow(std::array<unsigned char, kColumns>& row) { row.fill(' '); }

// A line end: column 1 of the next row; row 25 counts as row 24, and row 24
// scrolls the window of rows 1-24 up by one.
void LineEnd(Console& c) {
  c.column = 1;
  if (c.row == kRows) c.row = kWindowBottom;
  if (c.row == kWindowBottom) {
    // Rows 2-24 move to indexes 0-22; index 24, which is row 25, is never touched.
    for (int r = 0; r + 1 < kWindowBottom; ++r) c.cells[r] = c.cells[r + 1];
    BlankRow(c.cells[kWindowBottom - 1]);
  } else {
    ++c.row;
  }
}

void PutCharacter(Console& c, unsigned char ch) {
  // The wrap waits for the next character, so filling column 80 of row 24 does not scroll yet. A
  // code 13 at column 81 goes straight to LineEnd, so 80 characters and a line end advance one
  // row, not two.
  if (c.column == kPendingWrap) LineEnd(c);
  c.cells[c.row - 1][c.column - 1] = ch;
  ++c.column;
}

}  // namespace

void ConsoleHost::DiscardTypeAhead(Console& console) { console.keys.clear(); }

void ConsoleHost::WaitAnyKey(Console& console) {
  if (console.keys.empty() && !console.input_ended) ReadKeys(console, true);
  if (!console.keys.empty()) console.keys.pop_front();
}

void ClearScreen(Console& console) {
  for (auto& r : console.cells) BlankRow(r);
  console.row = 1;
  console.column = 1;
}

void SetCursor(Console& console, std::optional<std::int16_t> row,
               std::optional<std::int16_t> column, std::optional<std::int16_t> visible) {
  // All arguments are checked before the first is stored, so a refused call changes nothing.
  if (row && (*row < 1 || *row > kRows)) {
    RaiseRunTimeError(code::kIllegalFunctionCall, kSiteSetCursorRow);
  }
  if (column && (*column < 1 || *column > kColumns)) {
    RaiseRunTimeError(code::kIllegalFunctionCall, kSiteSetCursorColumn);
  }
  if (visible && *visible != 0 && *visible != 1) {
    RaiseRunTimeError(code::kIllegalFunctionCall, kSiteSetCursorVisible);
  }
  if (row) console.row = *row;
  if (column) console.column = *column;
  if (visible) console.visible = *visible == 1;
}

std::int16_t CursorColumn(const Console& console) {
  return console.column == kPendingWrap ? std::int16_t{1} : console.column;
}

void ScreenWrite(Console& console, std::string_view text) {
  for (const char ch : text) {
    if (console.redirected.on) {
      if (ch == '\r') {
        console.out += "\r\n";
        console.redirected.position = 0;
      } else {
        console.out += ch;
        ++console.redirected.position;
      }
    } else if (ch == '\r') {
      LineEnd(console);
    } else {
      PutCharacter(console, static_cast<unsigned char>(ch));
    }
  }
}

void SoundBell(Console& console) {
  console.out += '\a';
  ++console.bells;
}

std::string PollKey(Console& console) {
  if (console.keys.empty() && !console.input_ended && console.host != nullptr) {
    console.host->ReadKeys(console, false);
  }
  if (!console.keys.empty()) {
    std::string key = std::move(console.keys.front());
    console.keys.pop_front();
    // Two in a row end the run: the first sets after_ctrl_c and is returned, the second throws.
    // Another key between them clears the flag; a poll that finds no key leaves it set.
    const bool ctrl_c =
        key == kCtrlCKey && console.host != nullptr && console.host->InputTerminal();
    if (ctrl_c && console.after_ctrl_c) {
      console.after_ctrl_c = false;
      throw SignalEnding(SIGINT);
    }
    console.after_ctrl_c = ctrl_c;
    return key;
  }
  if (console.input_ended) throw InputExhausted();
  return {};
}

void WaitForKey(Console& console) {
  if (!console.keys.empty()) return;
  if (console.input_ended || console.host == nullptr) {
    // Recording the end makes a later PollKey throw too, instead of returning empty texts forever.
    console.input_ended = true;  // nothing more can arrive
    throw InputExhausted();
  }
  console.host->ReadKeys(console, true);
  // The read can return without a key, so callers must be ready for an empty queue.
  if (console.keys.empty() && console.input_ended) throw InputExhausted();
}

std::uint64_t ScreenPrintPosition(const Console& console) {
  if (console.redirected.on) return console.redirected.position;
  // A pending wrap gives 81 - 1 = 80 here, while CursorColumn reports 1.
  return static_cast<std::uint64_t>(console.column - 1);
}

}  // namespace velm
