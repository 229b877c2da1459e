/*
 * Scans a --split pattern into a set of flags, decides its kind and its fault from them, and fills
 * it in for one day or one week. NotePatternFault judges a pattern by the kind SplitKindOf gives
 * it. It belongs before DayNoteName and WeekNoteName, which check nothing and write a conversion
 * they do not handle as its bare character.
 */
#include "cli/note_patterns.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <iterator>

#include "cli/month_arguments.h"
#include "cli/quote.h"
#include "cli/split_pattern.h"
#include "language/messages.h"

namespace velm {
namespace {

// Which conversions a pattern holds.
struct Conversions {
  bool year = false;      // %Y
  bool iso_year = false;  // %G
  bool month = false;     // %m
  bool day = false;       // %d
  bool yearday = false;   // %j
  bool week = false;      // %V
  // 0 stands for none.
  char unknown = 0;       // the first conversion velm does not know
  bool lone_percent = false;
};

Conversions ConversionsOf(std::string_view pattern) {
  Conversions c;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    // A "%" at the very end has no conversion to read, so the scan stops before the index passes
    // the text.
    if (i + 1 == pattern.size()) {
      c.lone_percent = true;
      break;
    }
    // Stepping over the conversion keeps "%%d" a literal percent and a "d", not a day.
    switch (pattern[++i]) {
      case 'Y':
        c.year = true;
        break;
      case 'G':
        c.iso_year = true;
        break;
      case 'm':
        c.month = true;
        break;
      case 'd':
        c.day = true;
        break;
      case 'j':
        c.yearday = true;
        break;
      case 'V':
        c.week = true;
        break;
      case '%':
        break;
      default:
        if (c.unknown == 0) c.unknown = pattern[i];
    }
  }
  return c;
}

std::string FourCharacters(std::int64_t year) { return FourCharacterYear(static_cast<int>(year)); }

void TwoDigits(int value, std::string& out) {
  fmt::format_to(std::back_inserter(out), FMT_COMPILE("{:02}"), value);
}

}  // namespace

SplitKind SplitKindOf(std::string_view pattern) {
  const Conversions c = ConversionsOf(pattern);
  // Days are tested first, so a day pattern may hold week conversions too: "%G-W%V/%Y-%m-%d" is
  // one note per day.
  if (c.day || c.yearday) return SplitKind::kDay;
  if (c.week || c.iso_year) return SplitKind::kWeek;
  return SplitKind::kMonth;
}

std::string NotePatternFault(std::string_view pattern) {
  const Conversions c = ConversionsOf(pattern);
  const std::string quoted = Quote(pattern);
  if (c.lone_percent) return Translate("the --split pattern %s ends in '%%'", {quoted});
  if (c.unknown != 0) {
    return Translate(
        "unknown conversion %s in the --split pattern %s (%%Y, %%m, %%d, %%j, %%G, %%V and %%%% "
        "are known)",
        {Quote("%" + std::string(1, c.unknown)), quoted});
  }
  if (SplitKindOf(pattern) == SplitKind::kDay) {
    if (!c.year) {
      return Translate(
          "the --split pattern %s names days but has no %%Y: every year's days would have the "
          "same names",
          {quoted});
    }
    // Only %d needs the month: "%Y-%j" passes, "%Y-%d" does not.
    if (c.day && !c.month) {
      return Translate(
          "the --split pattern %s has %%d but no %%m: every month's days would have the same "
          "names (%%j is the day of the year)",
          {quoted});
    }
    return {};
  }
  // Whatever is not a day pattern is judged as a week from here on, so a month pattern must not be
  // passed in: "%Y-%m" would get this message about weeks.
  if (c.month) {
    return Translate(
        "the --split pattern %s names ISO weeks, which can start in one month and end in the "
        "next: it cannot hold %%m",
        {quoted});
  }
  if (c.year) {
    return Translate(
        "the --split pattern %s names ISO weeks, which can start in one year and end in the "
        "next: it takes %%G, the year of the ISO week, not %%Y",
        {quoted});
  }
  if (!c.week) {
    return Translate(
        "the --split pattern %s has %%G, the year of an ISO week, but no %%V (the week)", {quoted});
  }
  if (!c.iso_year) {
    return Translate(
        "the --split pattern %s has %%V but no %%G: every year's weeks would have the same names",
        {quoted});
  }
  return {};
}

std::string DayNoteName(std::string_view pattern, const PageDay& day, int month,
                        std::int32_t year) {
  return ExpandPattern(pattern, [&](char conversion, std::string& out) {
    switch (conversion) {
      case 'Y':
        out += FourCharacters(year);
        break;
      case 'G':
        // The ISO week's year can differ from the calendar year near New Year: for 1 January 2021,
        // %Y gives 2021 but %G gives 2020, with %V as 53.
        out += FourCharacters(day.iso_year);
        break;
      case 'm':
        TwoDigits(month, out);
        break;
      case 'd':
        TwoDigits(day.day, out);
        break;
      case 'V':
        TwoDigits(day.iso_week, out);
        break;
      case 'j':
        fmt::format_to(std::back_inserter(out), FMT_COMPILE("{:03}"), day.day_of_year);
        break;
      default:
        out += conversion;
    }
  });
}

// The year and week passed in are those of the whole week, so one that spans two years still has a
// single name: 2021 and 5 turn "weekly/%G-W%V.md" into "weekly/2021-W05.md".
std::string WeekNoteName(std::string_view pattern, std::int64_t iso_year, int week) {
  return ExpandPattern(pattern, [&](char conversion, std::string& out) {
    if (conversion == 'G') {
      out += FourCharacters(iso_year);
    } else if (conversion == 'V') {
      TwoDigits(week, out);
    } else {
      out += conversion;
    }
  });
}

}  // namespace velm
