// The sheets a planner is drawn on, and the one the system prefers.
//
// A planner is drawn on a sheet to print (A4, US Letter, A5 or any size in
// millimetres) or on a tablet's screen at its own size, so that a point of
// the page is a point of the screen and the text is as large as on paper.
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

// A sheet of paper or a tablet's screen in PostScript points (1/72 inch).
struct Paper {
  std::string name{};  // "a4", "letter", "a5", "remarkable", "150x200mm"
  double width = 0;
  double height = 0;
  bool tablet = false;  // a screen, with a toolbar at one side
};

// The sides of the smallest and largest sheet in millimetres (a sheet
// narrower than about A6 has no room for seven legible columns).
inline constexpr double kSmallestSide = 90;
inline constexpr double kLargestSide = 1200;

// The hand that writes on a tablet, whose toolbar the device puts on the
// other side.
enum class Hand { kRight, kLeft };

// Returns the sheet a planner is drawn on for the paper, with days_per_page
// days on each journal page. This is the one rule of what a paper decides:
//   - the type sizes and the journal's row pitch: the compact set on a sheet
//     under 700 points tall (A5 and every tablet), else the full one;
//   - the days per page when days_per_page is 0: four with the full set,
//     three with the compact one (the same height of writing space a day);
//   - the margins: a sheet to print keeps 12.7 mm (10 mm compact) free at
//     the top, right and bottom, inside what every printer reaches, and
//     20 mm at the left, where sheets are punched for a binder (holes of
//     6 mm whose centres are 12 mm from the edge); a tablet keeps 6 mm at
//     every edge and 12 mm more on the side of its toolbar, the left for a
//     right hand and the right for a left one.
PlannerSheet SheetOf(const Paper& paper, int days_per_page, Hand hand = Hand::kRight);

// Returns the paper of a name, in any letter case: a sheet to print (a4,
// letter, a5), a tablet's screen (remarkable, remarkable-paper-pro,
// kindle-scribe, supernote-a6x, boox-note-air), or WIDTHxHEIGHTmm with
// decimal sides of kSmallestSide to kLargestSide mm ("150x200mm",
// "148.5x210mm"); nullopt for anything else.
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
