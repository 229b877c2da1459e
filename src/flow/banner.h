// The title banner: a box of asterisks nine rows high and 80 columns wide.
#pragma once

#include "output/print.h"

namespace velm {

// Draws the banner on rows 1 to 9 from row 1, column 1, leaving the cursor
// at row 10, column 1; the cursor's visible flag does not change.
void ShowBanner(Runtime& rt);

}  // namespace velm
