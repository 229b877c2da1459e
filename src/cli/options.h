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

#include "document/notes.h"
#include "document/page_options.h"
#include "pdf/paper.h"

namespace velm {

// Returns the one-line usage, as --help and every usage error show it, in
// the language of velm's messages.
std::string UsageLine();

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
  bool split = false;                // one file per month
  bool no_clobber = false;           // an existing file is never touched
  std::vector<std::string> outputs;  // every -o, in order (output is the last)

  // Day and week notes: --split with a day or a week pattern, or one of
  // each (cli/note_patterns.h), instead of a file per month.
  std::string day_notes;      // the day notes' pattern, or empty
  std::string week_notes;     // the week notes' pattern, or empty
  NoteStyle notes;            // their format (markdown or org) and --links
  std::string note_template;  // --template: the template's file, or empty
  bool update = false;        // --update: the marked events of existing notes rewritten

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
  pdf::Hand hand = pdf::Hand::kRight;  // --hand: the side a tablet's toolbar is kept free on
  // --events: the iCalendar files whose events the pages show, in order.
  std::vector<std::string> events;
  // --timezone: the zone the events are shown in (none: TZ's, as date(1)
  // reads it), checked by TimeZoneFault and given to the calendar module.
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

}  // namespace velm
