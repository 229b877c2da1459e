/*
 * Judges a --split pattern and turns an accepted one into a file name. Both passes take a '%'
 * together with the character after it, so "%%m" is the text "%m" and does not count as a month.
 */
#include "cli/split_pattern.h"

#include "cli/month_arguments.h"
#include "cli/quote.h"
#include "language/messages.h"

namespace velm {

std::string SplitPatternFault(std::string_view pattern, bool several_years) {
  bool month = false;
  bool year = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    // Must come before the look-ahead below, which would otherwise read past the end of the
    // pattern.
    if (i + 1 == pattern.size()) {
      return Translate("the --split pattern %s ends in '%%'", {Quote(pattern)});
    }
    const char conversion = pattern[++i];
    if (conversion == 'm') month = true;
    if (conversion == 'Y') year = true;
    if (conversion != 'm' && conversion != 'Y' && conversion != '%') {
      return Translate(
          "unknown conversion %s in the --split pattern %s (%%Y, %%m, %%d, %%j, %%G, %%V and %%%% "
          "are known)",
          {Quote("%" + std::string(1, conversion)), Quote(pattern)});
    }
  }
  if (!month) return Translate("the --split pattern %s has no %%m", {Quote(pattern)});
  if (!year && several_years) {
    return Translate("the --split pattern %s has no %%Y, and the months run into another year",
                     {Quote(pattern)});
  }
  return {};
}

std::string ExpandSplitPattern(std::string_view pattern, int month, int year) {
  return ExpandPattern(pattern, [&](char conversion, std::string& name) {
    if (conversion == 'Y') {
      name += FourCharacterYear(year);
    } else if (conversion == 'm') {
      // Month 7 gives '0' and then '7'; two digits are enough for 0 to 99.
      name += static_cast<char>('0' + month / 10);
      name += static_cast<char>('0' + month % 10);
    } else {
      // ExpandPattern handles "%%" itself, so an accepted pattern does not come here.
      name += conversion;
    }
  });
}

}  // namespace velm
