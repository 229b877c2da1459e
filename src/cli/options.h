// The command line: what velm is asked to do, parsed from argv with
// getopt_long (options and arguments in any order, "--" ends the options).
//
//   velm                              the dialogue
//   velm [OPTION]... MONTH YEAR       one month
//   velm [OPTION]... YEAR             the twelve months of YEAR
//   velm [OPTION]... -n N MONTH YEAR  N months from MONTH YEAR on
//
// Without MONTH and YEAR velm runs the dialogue, with the page options given
// (an option that only a document can use, -o, -n, --split or --no-clobber,
// is then a usage error).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_options.h"
#include "pdf/paper.h"

namespace velm {

// The one-line usage, as --help and every usage error show it: in English,
// and in the language of velm's messages.
inline constexpr std::string_view kUsageLine = "usage: velm [OPTION]... [[MONTH] YEAR]";
std::string UsageLine();

// The years a command-line document may name, and the most months a run can
// cover (every month of those years).
inline constexpr int kFirstYear = -999;
inline constexpr int kLastYear = 9999;
inline constexpr long kMostMonths = (kLastYear - kFirstYear + 1) * 12L;  // 131,988

// A month the documents may cover: a month (1..12) of a year
// (kFirstYear..kLastYear).
struct CalendarMonth {
  int month = 1;
  int year = 0;
};

// Returns the month at index, counted from January of kFirstYear (0) to
// December of kLastYear (kMostMonths - 1).
constexpr CalendarMonth MonthAtIndex(long index) {
  return {.month = static_cast<int>(index % 12) + 1,
          .year = static_cast<int>(index / 12) + kFirstYear};
}

struct Options {
  enum class Action {
    kDialogue,   // no MONTH or YEAR: the dialogue, exactly as without arguments
    kHelp,       // -h, --help
    kVersion,    // -V, --version
    kDocuments,  // the documents of the months below
  };
  Action action = Action::kDialogue;

  // The months to write (kDocuments): count months from first_month of
  // first_year on, in calendar order.
  int first_month = 1;  // 1..12
  int first_year = 0;   // kFirstYear..kLastYear
  long first = 0;       // the same month's MonthAtIndex index
  long months = 1;      // 1..kMostMonths, never past December of kLastYear

  // Where the documents go: standard output when empty or "-"; with split,
  // a pattern of file names (%Y the year, %m the two-digit month, %% a "%").
  std::string output;
  bool split = false;       // one file per month
  bool no_clobber = false;  // an existing file is never touched

  // How the pages are laid out, in the dialogue and in the documents alike.
  PageOptions page;
  // --locale: the locale whose names, words and dates the pages take (empty:
  // the one LC_TIME chooses), read into page by LoadLocale before the run.
  std::optional<std::string> locale;

  // The printable planner (--format=pdf): the sheet (none: the system's, as
  // pdf::SystemPaperSources finds it) and the journal's days per page (0:
  // the paper's own number).
  std::optional<pdf::Paper> paper;
  int days_per_page = 0;
  // --events: the iCalendar files whose events the pages show, in order.
  std::vector<std::string> events;
  // --timezone: the zone the events are shown in (none: TZ's, as date(1)
  // reads it), made TZ by ChooseTimeZone before the run.
  std::optional<std::string> timezone;
};

// The outcome of parsing: the options, or the text of a usage error (one line
// naming the fault, without "velm: " and without a line end).
struct ParsedCommandLine {
  Options options;
  std::string error;  // empty when the command line is valid
};

// Parses the arguments after the program name. A pure function of its
// arguments: getopt_long's own state is reset first, and it prints nothing.
ParsedCommandLine ParseCommandLine(std::span<const std::string> arguments);

// Makes the --timezone of the options the process's TZ; returns the usage
// error of a zone the system's zone data does not hold, or the empty text.
std::string ChooseTimeZone(const Options& options);

// What LoadLocale found wrong: a usage error (a locale that is not
// installed), a run-time error (the locale date module cannot be loaded, or
// ICU cannot make the locale's formatters), or nothing.
struct LocaleFault {
  std::string usage;  // "locale 'xx' is not installed"
  std::string error;  // "velm-dates.so: ...: cannot open shared object file ..."
};

// Reads the names, page words and date patterns of the locale the options
// ask for into options.page (names, words, dates); the words from velm's
// catalogs, the dates through the locale date module, opened here, both
// found beside the velm binary at program (an absolute path). Does nothing
// without --locale. Returns the fault, if any.
LocaleFault LoadLocale(Options& options, const std::string& program);

// Returns the month 1..12 of a MONTH argument (1-12 with an optional '+' and
// any leading zeros, as a YEAR may have them; an English month name or its
// first three letters in any letter case, "Febuary" too), or 0 when it is
// none of them.
int ParseMonthArgument(std::string_view text);

// Returns true and sets year for a YEAR argument: a whole number from -999 to
// 9999 with an optional sign and any leading zeros.
bool ParseYearArgument(std::string_view text, int& year);

// Returns the year as the dialogue's four-character answer gives it: 2000,
// 0005, 0000, -005.
std::string FourCharacterYear(int year);

// Expands a --split pattern for one month: %Y the four-character year, %m
// the two-digit month, %% a "%". The pattern must have been accepted by the
// parser.
std::string ExpandSplitPattern(std::string_view pattern, int month, int year);

}  // namespace velm
