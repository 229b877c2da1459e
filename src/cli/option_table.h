// The options velm knows, as one table that getopt_long's arguments and the
// option names in messages are made from.
//
// To add an option: give it a code below (its short letter, or the next
// number above the byte range), a row in kOptionTable, a case in
// ParseCommandLine (cli/options.cpp), and a line in --help, the manual page
// and the bash completion.
#pragma once

#include <getopt.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velm {

// The codes getopt_long gives for each option: the short letter where there
// is one, a number above the byte range where there is none.
enum OptionCode : int {
  kHelp = 'h',
  kVersion = 'V',
  kOutput = 'o',
  kMonths = 'n',
  kMonday = 'm',
  kSunday = 's',
  kWeekNumbers = 'w',
  kSplit = 256,
  kNoClobber,
  kFormat,
  kLineEnds,
  kDay,
  kBody,
  kLocale,
  kPaper,
  kDaysPerPage,
  kHand,
  kEvents,
  kTimezone,
  kLinks,
  kTemplate,
  kUpdate,
  kAnchors,
  kGridLinks,
  kDayStamps,
};

// One row per option: its long name, whether it takes a value, and its code;
// the short form is the code itself when the code is a letter. Long names
// follow util-linux cal where the meaning is the same (-n, --months).
struct OptionRow {
  const char* name;
  int has_arg;  // no_argument, required_argument or optional_argument
  int code;
};
inline constexpr std::array kOptionTable{
    OptionRow{"help", no_argument, kHelp},
    OptionRow{"version", no_argument, kVersion},
    OptionRow{"output", required_argument, kOutput},
    OptionRow{"months", required_argument, kMonths},
    OptionRow{"split", no_argument, kSplit},
    OptionRow{"no-clobber", no_argument, kNoClobber},
    OptionRow{"monday", no_argument, kMonday},
    OptionRow{"sunday", no_argument, kSunday},
    OptionRow{"week-numbers", no_argument, kWeekNumbers},
    OptionRow{"format", required_argument, kFormat},
    OptionRow{"line-ends", required_argument, kLineEnds},
    OptionRow{"day", required_argument, kDay},
    OptionRow{"body", required_argument, kBody},
    OptionRow{"locale", optional_argument, kLocale},
    OptionRow{"paper", required_argument, kPaper},
    OptionRow{"days-per-page", required_argument, kDaysPerPage},
    OptionRow{"hand", required_argument, kHand},
    OptionRow{"events", required_argument, kEvents},
    OptionRow{"timezone", required_argument, kTimezone},
    OptionRow{"links", required_argument, kLinks},
    OptionRow{"template", required_argument, kTemplate},
    OptionRow{"update", no_argument, kUpdate},
    OptionRow{"anchors", required_argument, kAnchors},
    OptionRow{"grid-links", no_argument, kGridLinks},
    OptionRow{"day-stamps", required_argument, kDayStamps},
};

// Returns getopt_long's short options for the table: "-" first, so that
// arguments come back in order as code 1 and a negative YEAR can be
// recognised before getopt would read it as options; ":" next, so that a
// missing value is told apart from an unknown option and getopt prints
// nothing.
std::string ShortOptions();

// Returns getopt_long's long options for the table, ending in a row of zeros.
std::vector<option> LongOptions();

// Returns the name of an option as the user may write it, for messages:
// "-o" where there is a letter, else "--split".
std::string OptionName(int code);

// Returns the name of an option as this element wrote it: the long name when
// the element is a long option ("--out=x" is '--output'), else the letter.
std::string TypedName(int code, std::string_view element);

// Returns the message for a long option getopt refused: unknown, ambiguous,
// a value it does not take, or a missing value. The element is the argument
// as typed.
std::string LongOptionError(std::string_view element, bool missing_value);

}  // namespace velm
