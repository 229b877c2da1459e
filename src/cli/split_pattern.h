// The --split pattern: the file names of a run that writes a file per
// month (%Y the four-character year, %m the two-digit month, %% a "%").
#pragma once

#include <string>
#include <string_view>

namespace velm {

// Checks a --split pattern: every conversion known, a %m, and a %Y when the
// months run into more than one year (several_years), since a later year's
// months would otherwise replace the earlier ones. Returns the usage error,
// or the empty text.
std::string SplitPatternFault(std::string_view pattern, bool several_years);

// Expands a --split pattern for one month: %Y the four-character year, %m
// the two-digit month, %% a "%". The pattern must have been accepted by
// SplitPatternFault.
std::string ExpandSplitPattern(std::string_view pattern, int month, int year);

}  // namespace velm
