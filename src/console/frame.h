// The frame renderer: what the terminal shows, and the bytes of one frame
// that bring it up to the console model. It needs no file descriptor; the
// terminal backend writes each frame in one write.
//
// A frame draws the runs of cells that differ from what is shown (a row whose
// rest is blank in the model is erased with EL), or clears the screen and
// draws the model's non-blank cells where that is shorter, moves the cursor
// the cheapest way, and shows or hides it. The grid is drawn at the
// terminal's top-left corner; cells outside a smaller terminal are not drawn
// and a cursor outside it is not shown.
#pragma once

#include <array>
#include <string>

#include "console/screen.h"

namespace velm {

class Frame {
 public:
  // Forgets what the terminal shows: it has rows x columns and its content is
  // not known, so the next frame repaints in full (autowrap off again, the
  // screen cleared, the model's non-blank cells drawn) and the cursor's
  // visibility is sent again.
  void Repaint(int rows, int columns);

  // Records that the cursor is hidden (the set-up sequence hid it).
  void CursorHidden() { cursor_shown_ = Shown::kOff; }

  // Appends to out the frame that brings the terminal up to model: its cells,
  // and the cursor where the model has it, shown when the model's visible
  // flag is on and the cursor lies inside the terminal, hidden otherwise.
  void Append(const Console& model, std::string& out);

  // Appends the last frame of the run: the cells, and the cursor where the
  // model has it when that lies inside the terminal, its visibility untouched
  // (the restore sequence shows it). A cursor outside the terminal goes to
  // the start of the row below the last one that shows text; when that is
  // the bottom row, a line feed there scrolls the terminal up one line.
  void AppendFinal(const Console& model, std::string& out);

 private:
  enum class Shown { kUnknown, kOff, kOn };
  using Grid = std::array<std::array<unsigned char, kColumns>, kRows>;

  void AppendCells(const Console& model, std::string& out);
  int AppendRuns(const Console& model, std::string& draw);
  void MoveCursor(std::string& out, int row, int column);

  // The terminal's size, the cells of the grid drawn on it, where its cursor
  // stands (0 = not known) and whether it is shown.
  int rows_ = kRows;
  int columns_ = kColumns;
  Grid shown_ = BlankGrid();
  bool repaint_all_ = true;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  Shown cursor_shown_ = Shown::kUnknown;

  static Grid BlankGrid() {
    Grid grid;
    for (auto& row : grid) row.fill(' ');
    return grid;
  }
};

}  // namespace velm
