// What velm's two writers of the text layout share: the page of always
// (document.h) and the page with options (text_page.h).
#pragma once

#include <string_view>

namespace velm {

// The title is centred in the 35 columns of the grid's seven cells.
inline constexpr int kTextTitleWidth = 35;
// A grid cell: a number in two places, then three blanks.
inline constexpr std::string_view kTextCellFormat = "##   ";
// The journal's heading, before the month and year.
inline constexpr std::string_view kJournalHeading = "Day by day for ";

}  // namespace velm
