#include "console/frame.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace velm {
namespace {

// The byte shown for a cell: '?' for anything outside 32..126.
char Visible(unsigned char ch) { return ch >= 32 && ch <= 126 ? static_cast<char>(ch) : '?'; }

void AppendNumber(std::string& s, int n) { s += std::to_string(n); }

// Runs of changed cells separated by at most this many unchanged ones are
// drawn as one run: rewriting a few cells is cheaper than moving the cursor.
constexpr int kMaxGap = 4;
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

}  // namespace

void Frame::Repaint(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  repaint_all_ = true;
}

// Appends the shortest of a few ways to move the terminal's cursor to row,
// column: CUP always works; on the same row BS, CHA, CUF or rewriting the
// cells in between may be shorter.
void Frame::MoveCursor(std::string& out, int row, int column) {
  if (cursor_row_ == row && cursor_column_ == column) return;
  std::string best = "\x1b[";
  if (row != 1 || column != 1) AppendNumber(best, row);
  if (column != 1) {
    best += ';';
    AppendNumber(best, column);
  }
  best += 'H';
  if (cursor_row_ == row && cursor_column_ > 0) {
    std::string cha = "\x1b[";
    AppendNumber(cha, column);
    cha += 'G';
    if (cha.size() < best.size()) best = cha;
    const int delta = column - cursor_column_;
    if (delta < 0 && static_cast<std::size_t>(-delta) < best.size()) {
      best.assign(static_cast<std::size_t>(-delta), '\b');
    } else if (delta > 0) {
      std::string cuf = "\x1b[";
      if (delta > 1) AppendNumber(cuf, delta);
      cuf += 'C';
      if (cuf.size() < best.size()) best = cuf;
      if (static_cast<std::size_t>(delta) < best.size() && column - 1 <= kColumns && row <= kRows) {
        std::string cells;
        for (int c = cursor_column_; c < column; ++c) cells += Visible(shown_[row - 1][c - 1]);
        best = cells;
      }
    }
  }
  out += best;
  cursor_row_ = row;
  cursor_column_ = column;
}

// Appends the runs of cells that bring what the terminal shows (shown_) to
// the model, and returns how many runs there were. A row whose rest is blank
// in the model is erased with EL instead of being written with blanks.
int Frame::AppendRuns(const Console& model, std::string& draw) {
  const int rows = std::min(kRows, rows_);
  const int columns = std::min(kColumns, columns_);
  int runs = 0;
  for (int r = 0; r < rows; ++r) {
    const auto& wanted = model.cells[static_cast<std::size_t>(r)];
    auto& shown = shown_[static_cast<std::size_t>(r)];
    // Columns from blank_from on are blank in the model.
    int blank_from = columns;
    while (blank_from > 0 && wanted[static_cast<std::size_t>(blank_from - 1)] == ' ') --blank_from;
    int c = 0;
    while (c < columns) {
      if (wanted[static_cast<std::size_t>(c)] == shown[static_cast<std::size_t>(c)]) {
        ++c;
        continue;
      }
      ++runs;
      MoveCursor(draw, r + 1, c + 1);
      if (c >= blank_from) {
        draw += "\x1b[K";
        for (int j = c; j < columns; ++j) shown[static_cast<std::size_t>(j)] = ' ';
        break;
      }
      // A run from c to last, taking in gaps of up to kMaxGap equal cells.
      int last = c;
      for (int j = c + 1; j < columns && j - last <= kMaxGap + 1; ++j) {
        if (wanted[static_cast<std::size_t>(j)] != shown[static_cast<std::size_t>(j)]) last = j;
      }
      for (int j = c; j <= last; ++j) {
        draw += Visible(wanted[static_cast<std::size_t>(j)]);
        shown[static_cast<std::size_t>(j)] = wanted[static_cast<std::size_t>(j)];
      }
      // Writing into the terminal's last column leaves the cursor there
      // (autowrap is off); not relying on it, the position is forgotten.
      cursor_column_ = last + 1 < columns_ ? last + 2 : 0;
      c = last + 1;
    }
  }
  return runs;
}

// Appends what brings the terminal's cells from what it shows to what the
// model holds: the changed cells, or a clear screen and the model's
// non-blank cells where that is shorter (after the model's own clear screen,
// say). More than one run hides a shown cursor first.
void Frame::AppendCells(const Console& model, std::string& out) {
  std::string draw;
  int runs = 0;
  if (!repaint_all_) runs = AppendRuns(model, draw);
  if (repaint_all_ || draw.size() > kClearScreen.size()) {
    const Grid diff_shown = shown_;
    const int diff_row = cursor_row_;
    const int diff_column = cursor_column_;
    for (auto& r : shown_) r.fill(' ');
    cursor_row_ = 1;
    cursor_column_ = 1;
    // After a stop the shell may have turned autowrap on again.
    std::string repaint(repaint_all_ ? kAutowrapOff : "");
    repaint += kClearScreen;
    const int repaint_runs = AppendRuns(model, repaint);
    if (repaint_all_ || repaint.size() < draw.size()) {
      draw = std::move(repaint);
      runs = repaint_runs;
      if (repaint_all_) cursor_shown_ = Shown::kUnknown;
    } else {
      shown_ = diff_shown;
      cursor_row_ = diff_row;
      cursor_column_ = diff_column;
    }
    repaint_all_ = false;
  }
  if (runs > 1 && cursor_shown_ == Shown::kOn) {
    out += "\x1b[?25l";  // the cursor would be seen jumping from run to run
    cursor_shown_ = Shown::kOff;
  }
  out += draw;
}

void Frame::Append(const Console& model, std::string& out) {
  AppendCells(model, out);
  const int row = model.row;
  const int column = std::min<int>(model.column, kColumns);
  const bool want_shown = model.visible && row <= rows_ && column <= columns_;
  if (want_shown) MoveCursor(out, row, column);
  if (want_shown && cursor_shown_ != Shown::kOn) {
    out += "\x1b[?25h";
    cursor_shown_ = Shown::kOn;
  } else if (!want_shown && cursor_shown_ != Shown::kOff) {
    out += "\x1b[?25l";
    cursor_shown_ = Shown::kOff;
  }
}

void Frame::AppendFinal(const Console& model, std::string& out) {
  AppendCells(model, out);
  const int row = model.row;
  const int column = std::min<int>(model.column, kColumns);
  if (row <= rows_ && column <= columns_) {
    MoveCursor(out, row, column);
    return;
  }
  // The model's cursor lies outside the terminal: what comes after the run
  // (the shell's prompt) starts the line below the last row showing text,
  // the terminal scrolled up one line when that row is its bottom one.
  const int rows = std::min(kRows, rows_);
  const int columns = std::min(kColumns, columns_);
  int last = 0;
  for (int r = rows; r >= 1 && last == 0; --r) {
    const auto& shown = shown_[static_cast<std::size_t>(r - 1)];
    if (std::any_of(shown.begin(), shown.begin() + columns,
                    [](unsigned char ch) { return ch != ' '; })) {
      last = r;
    }
  }
  if (last < rows_) {
    MoveCursor(out, last + 1, 1);
    return;
  }
  MoveCursor(out, rows_, 1);
  out += '\n';
  // The terminal's rows moved up: what it shows is no longer known.
  repaint_all_ = true;
}

}  // namespace velm
