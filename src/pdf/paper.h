// The sheets a planner is drawn on, and the one the system prefers.
//
// The system's paper is found as the printing tools of the system find it:
// the PAPERSIZE variable, else the file PAPERCONF names or /etc/papersize
// (its first line that is not blank or a "#" comment), else the size of the
// locale's LC_PAPER category, else A4. A name or a size velm has no sheet
// for is passed over for the next source.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pdf/planner.h"

namespace velm::pdf {

// A sheet of paper in PostScript points (1/72 inch), upright.
struct Paper {
  std::string name{};  // "a4", "letter", "a5"
  double width = 0;
  double height = 0;
};

// Returns the sheet a planner is drawn on for the paper, with days_per_page
// days on each journal page (0: the paper's own number, four on A4 and US
// Letter, three on a sheet under 700 points tall, for the same height of
// writing space per day). This is the one rule of what a paper's size
// decides: its margins (12.7 mm, 10 mm on a compact sheet, well inside the
// 4 to 6.4 mm printers cannot reach), the type sizes (the compact set under
// 700 points) and the days per page.
PlannerSheet SheetOf(const Paper& paper, int days_per_page);

// Returns the sheet of a name: a4, letter or a5 in any letter case; nullopt
// for any other.
std::optional<Paper> PaperNamed(std::string_view name);

// What the system says about its paper.
struct PaperSources {
  std::optional<std::string> variable{};  // PAPERSIZE, when set
  std::optional<std::string> file{};      // the content of the paper file, when it can be read
  int locale_width = 0;                   // LC_PAPER's size in millimetres (0: unknown)
  int locale_height = 0;
};

// Returns the paper the sources name, first source first (A4 when none
// names a sheet velm has).
Paper ChoosePaper(const PaperSources& sources);

// Reads the sources from the environment, the paper file and the locale the
// environment chooses for LC_PAPER.
PaperSources SystemPaperSources();

}  // namespace velm::pdf
