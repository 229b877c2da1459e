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

// Returns the pattern with each "%%" made a "%" and every other conversion
// "%c" given to convert(c, name) to append to the name being made; a "%" at
// the end stays as it is.
template <typename Convert>
std::string ExpandPattern(std::string_view pattern, Convert convert) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      name += pattern[i];
      continue;
    }
    const char conversion = pattern[++i];
    if (conversion == '%') {
      name += '%';
    } else {
      convert(conversion, name);
    }
  }
  return name;
}

// Expands a --split pattern for one month: %Y the four-character year, %m
// the two-digit month, %% a "%". The pattern must have been accepted by
// SplitPatternFault.
std::string ExpandSplitPattern(std::string_view pattern, int month, int year);

}  // namespace velm
