// The option grammar as one table: every good form with what it asks for,
// and every usage error with its message.
#include "cli/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/locale_option.h"
#include "cli/month_arguments.h"
#include "cli/split_pattern.h"
#include "document/page.h"

namespace velm {
namespace {

using Action = Options::Action;

// One command line and what it must parse to. The rows name just the fields that differ from these
// defaults, and C++ takes designated initializers in declaration order only, so moving a field
// here breaks rows that set it together with a neighbour.
struct GrammarRow {
  std::vector<std::string> args;
  std::string error{};  // the whole message; empty for a good form
  // Decides how much of the row counts: month, year, months, output, split and no_clobber are
  // compared only when this is kDocuments.
  Action action = Action::kDocuments;
  // The month the run starts in, counted from 1. A year given alone starts in January, so {"2000"}
  // expects 1 here together with months = 12.
  int month = 1;
  // Year 0 is a valid year ({"0"} parses to it), so this default does not mean "no year given".
  // Rows whose form names another year have to set it.
  int year = 0;
  // How many months the run covers, the first one included: 1 for MONTH YEAR, 12 for a lone YEAR,
  // otherwise the value of -n. The largest that fits is 131988, since -999 to 9999 is 10999 years
  // of 12 months.
  long months = 1;
  // The file name or pattern as typed, with "-" and "%m" left as they are. Empty can only mean
  // that no -o was given, because an empty name is a usage error of its own.
  std::string output{};
  bool split = false;
  bool no_clobber = false;
};

// Joins the arguments into one label for failure messages. The brackets keep empty words and
// blanks visible: {"1", ""} becomes "[1][]", where a plain join would hide the second word.
// Control characters are copied raw, so the label for "\nu" runs over two lines.
std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const std::string& a : args) shown += "[" + a + "]";
  return shown;
}

// Runs each command line through ParseCommandLine and compares the outcome with its row. Good
// forms and errors share one table and one loop; a row counts as an error row as soon as its error
// text is not empty.
TEST(CommandLineGrammar, EveryFormAndEveryUsageError) {
  // Limits are tested from both sides, so a changed range needs both rows changed. From January
  // -999, 131988 months end exactly in December 9999 and 131989 are one too many; from January
  // 2000 there are 8000 years left, 96000 months, so 96001 fails; from December 9999 a count of 1
  // passes and 2 fails.
  const std::vector<GrammarRow> rows = {
      // The dialogue: nothing that asks for a document.
      {.args = {}, .action = Action::kDialogue},
      {.args = {"--"}, .action = Action::kDialogue},
      // Help and version, whatever follows them; an error before them counts.
      {.args = {"-h"}, .action = Action::kHelp},
      {.args = {"--help"}, .action = Action::kHelp},
      {.args = {"--he"}, .action = Action::kHelp},
      {.args = {"--help", "x", "-Q"}, .action = Action::kHelp},
      {.args = {"-V"}, .action = Action::kVersion},
      {.args = {"--version"}, .action = Action::kVersion},
      {.args = {"--versio"}, .action = Action::kVersion},
      {.args = {"--version", "--help"}, .action = Action::kVersion},
      {.args = {"1", "2000", "-h"}, .action = Action::kHelp},
      {.args = {"-Q", "--help"}, .error = "invalid option -- 'Q'"},
      // One month: numbers with leading zeros, names and three letters in any
      // case, "Febuary" as velm spells it.
      {.args = {"1", "2000"}, .month = 1, .year = 2000},
      {.args = {"03", "0005"}, .month = 3, .year = 5},
      {.args = {"3", "5"}, .month = 3, .year = 5},
      {.args = {"12", "+2000"}, .month = 12, .year = 2000},
      // A month takes a sign and zeros as a year does.
      {.args = {"+1", "+5"}, .month = 1, .year = 5},
      {.args = {"+012", "2000"}, .month = 12, .year = 2000},
      {.args = {"january", "2000"}, .month = 1, .year = 2000},
      {.args = {"FEB", "2024"}, .month = 2, .year = 2024},
      {.args = {"Febuary", "2024"}, .month = 2, .year = 2024},
      {.args = {"february", "2024"}, .month = 2, .year = 2024},
      {.args = {"SeP", "1752"}, .month = 9, .year = 1752},
      {.args = {"dec", "9999"}, .month = 12, .year = 9999},
      // Negative years are arguments, not options, wherever they stand.
      {.args = {"3", "-5"}, .month = 3, .year = -5},
      {.args = {"3", "-005"}, .month = 3, .year = -5},
      {.args = {"1", "-999"}, .month = 1, .year = -999},
      {.args = {"1", "-0"}, .month = 1, .year = 0},
      {.args = {"-1"}, .month = 1, .year = -1, .months = 12},
      // A year alone: its twelve months.
      {.args = {"2000"}, .month = 1, .year = 2000, .months = 12},
      {.args = {"0"}, .month = 1, .year = 0, .months = 12},
      // -n: months from MONTH YEAR on, or from January of a YEAR.
      {.args = {"-n", "3", "11", "1999"}, .month = 11, .year = 1999, .months = 3},
      {.args = {"--months=3", "11", "1999"}, .month = 11, .year = 1999, .months = 3},
      {.args = {"-n3", "2000"}, .month = 1, .year = 2000, .months = 3},
      {.args = {"-n", "+03", "2000"}, .month = 1, .year = 2000, .months = 3},
      {.args = {"-n", "131988", "1", "-999"}, .month = 1, .year = -999, .months = 131988},
      {.args = {"-n", "1", "12", "9999"}, .month = 12, .year = 9999, .months = 1},
      // Options and arguments in any order; "--" ends the options.
      {.args = {"1", "-o", "f.txt", "2000"}, .month = 1, .year = 2000, .output = "f.txt"},
      {.args = {"--output=f.txt", "1", "2000"}, .month = 1, .year = 2000, .output = "f.txt"},
      {.args = {"-of.txt", "1", "2000"}, .month = 1, .year = 2000, .output = "f.txt"},
      {.args = {"1", "2000", "-o", "-"}, .month = 1, .year = 2000, .output = "-"},
      {.args = {"-o", "-x", "1", "2000"}, .month = 1, .year = 2000, .output = "-x"},
      {.args = {"-o", "a", "-o", "b", "1", "2000"}, .month = 1, .year = 2000, .output = "b"},
      {.args = {"--", "1", "-5"}, .month = 1, .year = -5},
      {.args = {"-o", "f", "--", "-5"}, .month = 1, .year = -5, .months = 12, .output = "f"},
      {.args = {"2000", "--split", "-o", "j-%Y-%m.txt"},
       .month = 1,
       .year = 2000,
       .months = 12,
       .output = "j-%Y-%m.txt",
       .split = true},
      {.args = {"--split", "-n", "12", "2000", "-o", "m%m"},
       .month = 1,
       .year = 2000,
       .months = 12,
       .output = "m%m",
       .split = true},
      {.args = {"--no-clobber", "--split", "-n", "2", "5", "2000", "-o", "%m%%"},
       .month = 5,
       .year = 2000,
       .months = 2,
       .output = "%m%%",
       .split = true,
       .no_clobber = true},
      {.args = {"1", "2000", "--no-c", "-o", "f"},
       .month = 1,
       .year = 2000,
       .output = "f",
       .no_clobber = true},

      // Unknown options, missing and unwanted values.
      {.args = {"-x"}, .error = "invalid option -- 'x'"},
      {.args = {"-v"}, .error = "invalid option -- 'v'"},
      {.args = {"--HELP"}, .error = "unrecognized option '--HELP'"},
      {.args = {"--frobnicate=1", "1", "2000"}, .error = "unrecognized option '--frobnicate=1'"},
      {.args = {"--help=1"}, .error = "option '--help' doesn't allow an argument"},
      {.args = {"--split=yes", "2000"}, .error = "option '--split' doesn't allow an argument"},
      {.args = {"1", "2000", "-o"}, .error = "option requires an argument -- 'o'"},
      {.args = {"1", "2000", "--output"}, .error = "option '--output' requires an argument"},
      {.args = {"2000", "-n"}, .error = "option requires an argument -- 'n'"},
      {.args = {"-o", "", "1", "2000"}, .error = "option '-o': empty file name"},
      {.args = {"--output=", "1", "2000"}, .error = "option '--output': empty file name"},
      {.args = {"--out", "", "1", "2000"}, .error = "option '--output': empty file name"},
      {.args = {"-mo", "", "1", "2000"}, .error = "option '-o': empty file name"},
      // Months, years and counts out of range or not numbers.
      {.args = {"13", "2000"},
       .error = "invalid month '13' (1-12, a month name or its first three letters)"},
      {.args = {"0", "2000"},
       .error = "invalid month '0' (1-12, a month name or its first three letters)"},
      {.args = {"1.5", "2000"},
       .error = "invalid month '1.5' (1-12, a month name or its first three letters)"},
      {.args = {"+13", "2000"},
       .error = "invalid month '+13' (1-12, a month name or its first three letters)"},
      {.args = {"+", "2000"},
       .error = "invalid month '+' (1-12, a month name or its first three letters)"},
      {.args = {"--", "-1", "2000"},
       .error = "invalid month '-1' (1-12, a month name or its first three letters)"},
      {.args = {"+jan", "2000"},
       .error = "invalid month '+jan' (1-12, a month name or its first three letters)"},
      {.args = {"janu", "2000"},
       .error = "invalid month 'janu' (1-12, a month name or its first three letters)"},
      {.args = {"1", "10000"}, .error = "invalid year '10000' (a whole number from -999 to 9999)"},
      {.args = {"1", "-1000"}, .error = "invalid year '-1000' (a whole number from -999 to 9999)"},
      {.args = {"1", "2000.5"},
       .error = "invalid year '2000.5' (a whole number from -999 to 9999)"},
      {.args = {"1", ""}, .error = "invalid year '' (a whole number from -999 to 9999)"},
      {.args = {"-"}, .error = "invalid year '-' (a whole number from -999 to 9999)"},
      {.args = {"CAL.TXT"}, .error = "invalid year 'CAL.TXT' (a whole number from -999 to 9999)"},
      {.args = {"99999999999999999999"},
       .error = "invalid year '99999999999999999999' (a whole number from -999 to 9999)"},
      {.args = {"march"}, .error = "missing YEAR after the month 'march'"},
      {.args = {"-n", "0", "2000"},
       .error = "invalid number of months '0' (a whole number from 1 on)"},
      {.args = {"-n", "-3", "2000"},
       .error = "invalid number of months '-3' (a whole number from 1 on)"},
      {.args = {"-n", "x", "2000"},
       .error = "invalid number of months 'x' (a whole number from 1 on)"},
      {.args = {"-n", "+", "2000"},
       .error = "invalid number of months '+' (a whole number from 1 on)"},
      {.args = {"-n", "00", "2000"},
       .error = "invalid number of months '00' (a whole number from 1 on)"},
      // A count that no run can have says from where it runs past the end,
      // however many digits it has.
      {.args = {"-n", "131989", "1", "-999"},
       .error = "131989 months from January -999 run past December 9999"},
      {.args = {"-n", "+0999999999999999999999", "2000"},
       .error = "999999999999999999999 months from January 2000 run past December 9999"},
      {.args = {"--months=96001", "1", "2000"},
       .error = "96001 months from January 2000 run past December 9999"},
      {.args = {"-n", "2", "12", "9999"},
       .error = "2 months from December 9999 run past December 9999"},
      {.args = {"-n", "13", "9999"}, .error = "13 months from January 9999 run past December 9999"},
      // Too many arguments; options that need a month or a year.
      {.args = {"1", "2000", "x"}, .error = "unexpected argument 'x'"},
      // A usage error is one line whatever the arguments hold.
      {.args = {"1", "2000", "\nu"}, .error = "unexpected argument '\\nu'"},
      {.args = {"--x\ty", "2000"}, .error = "unrecognized option '--x\\ty'"},
      {.args = {"-\n", "2000"}, .error = "invalid option -- '\\n'"},
      {.args = {"-o", "f.txt"}, .error = "option '-o' needs a MONTH and YEAR, or a YEAR"},
      {.args = {"--output=f.txt"}, .error = "option '--output' needs a MONTH and YEAR, or a YEAR"},
      {.args = {"--months", "2"}, .error = "option '--months' needs a MONTH and YEAR, or a YEAR"},
      {.args = {"--no-clobber"},
       .error = "option '--no-clobber' needs a MONTH and YEAR, or a YEAR"},
      {.args = {"--split", "-o", "x"},
       .error = "option '--split' needs a MONTH and YEAR, or a YEAR"},
      {.args = {"-n", "2"}, .error = "option '-n' needs a MONTH and YEAR, or a YEAR"},
      // --split needs a pattern with %m (or a day's or a week's).
      {.args = {"2000", "--split"}, .error = "option '--split' needs -o PATTERN naming the files"},
      {.args = {"2000", "--split", "-o", "-"},
       .error = "option '--split' needs -o PATTERN naming the files"},
      {.args = {"2000", "--split", "-o", "y%Y.txt"},
       .error = "the --split pattern 'y%Y.txt' has no %m"},
      {.args = {"2000", "--split", "-o", "%m%"}, .error = "the --split pattern '%m%' ends in '%'"},
      // Without %Y the months must stay within one year.
      {.args = {"-n", "2", "dec", "2000", "--split", "-o", "m%m"},
       .error = "the --split pattern 'm%m' has no %Y, and the months run into another year"},
      {.args = {"-n", "13", "2000", "--split", "-o", "m%m"},
       .error = "the --split pattern 'm%m' has no %Y, and the months run into another year"},
      {.args = {"2000", "--split", "-o", "%m-%d"},
       .error = "the --split pattern '%m-%d' names days but has no %Y: every year's days would "
                "have the same names"},
      {.args = {"2000", "--split", "-o", "a\nb"}, .error = "the --split pattern 'a\\nb' has no %m"},
      {.args = {"2000", "--split", "-o", "%\n%m"},
       .error = "unknown conversion '%\\n' in the --split pattern '%\\n%m' (%Y, %m, %d, %j, %G, "
                "%V and %% are known)"},
      {.args = {"--locale", "x\ny", "2000"},
       .error = "option '--locale' takes its NAME only after '=', as in '--locale=x\\ny'"},
  };
  for (const GrammarRow& row : rows) {
    // Adds the command line to the message of any check that fails in this pass of the loop. It is
    // needed because the rows share the same check lines, so a line number alone would not tell
    // which row failed.
    SCOPED_TRACE(Shown(row.args));
    // The row holds only the words after the program name; an empty row is therefore velm started
    // without arguments.
    const ParsedCommandLine parsed = ParseCommandLine(row.args);
    // Compared for good rows too, where an unexpected message shows up as a difference from "".
    // The whole text must match, including the quoting: a newline in an argument has to come back
    // as a backslash and an n, so the message stays on one line.
    EXPECT_EQ(parsed.error, row.error);
    // Options are looked at only when no error was expected and none came. Testing both sides
    // avoids a string of follow-up failures when a good form is refused: the line above has
    // already reported it.
    if (!row.error.empty() || !parsed.error.empty()) continue;
    const Options& o = parsed.options;
    EXPECT_EQ(o.action, row.action);
    // Help, version and the dialogue are settled by the action alone. {"1", "2000", "-h"} is such
    // a row: it says nothing about what becomes of the month and year read before -h.
    if (row.action != Action::kDocuments) continue;
    EXPECT_EQ(o.first_month, row.month);
    // Signs and leading zeros are gone by now: "-005" must arrive as -5, "0005" as 5 and "-0" as
    // 0.
    EXPECT_EQ(o.first_year, row.year);
    EXPECT_EQ(o.months, row.months);
    // Without notes a later -o replaces an earlier one: "-o a -o b" leaves "b". The word after -o
    // is taken whatever it looks like, so "-o -x" names a file "-x" and is not read as an unknown
    // option.
    EXPECT_EQ(o.output, row.output);
    EXPECT_EQ(o.split, row.split);
    // Also covers abbreviated long options: "--no-c" is enough of --no-clobber to be unique, so it
    // must set the same flag.
    EXPECT_EQ(o.no_clobber, row.no_clobber);
  }
}

// Day and week notes: which patterns name each note once, the options only
// notes take, and the format a note is written in.
TEST(CommandLineGrammar, NotePatternsAndTheirUsageErrors) {
  // What one --split command line must yield when its patterns name days or weeks. A row either
  // sets error or sets the pattern fields; the two kinds are never mixed.
  struct Row {
    std::vector<std::string> args;
    std::string error{};
    // The day pattern as typed, not expanded; empty when no day notes are asked for. A pattern
    // with %d or %j lands here even if it names the week as well, as "%G-W%V/%Y-%m-%d.md" does.
    std::string day{};
    // The week pattern as typed, empty when there is none. It can stand beside a day pattern: two
    // -o options are kept apart by their conversions, not by their order.
    std::string week{};
    // The format the notes are written in. Without --format it follows the ending of the name:
    // ".md" gives markdown and ".org" gives org.
    NoteFormat format = NoteFormat::kMarkdown;
  };
  // Most of the refused patterns would give two notes one name, or one note two. "%Y-%d" would
  // name 5 January and 5 February 2026 both "2026-05". ISO week 5 of 2026 runs from 26 January to
  // 1 February, so %m has two values within it, and week 1 of 2026 starts on 29 December 2025, so
  // %Y has two as well; %G stays 2026 through all of that week.
  const std::vector<Row> rows = {
      {.args = {"2026", "--split", "-o", "daily/%Y-%m-%d.md"}, .day = "daily/%Y-%m-%d.md"},
      {.args = {"2026", "--split", "-o", "%Y/%j.org"},
       .day = "%Y/%j.org",
       .format = NoteFormat::kOrg},
      {.args = {"2026", "--split", "-o", "w/%G-W%V.md", "-o", "d/%Y%m%d.md"},
       .day = "d/%Y%m%d.md",
       .week = "w/%G-W%V.md"},
      // --format wins over the name's ending.
      {.args = {"2026", "--split", "--format=org", "-o", "%G-W%V.md"},
       .week = "%G-W%V.md",
       .format = NoteFormat::kOrg},
      // A day pattern may hold the week too; a week pattern never a month or a year.
      {.args = {"2026", "--split", "-o", "%G-W%V/%Y-%m-%d.md"}, .day = "%G-W%V/%Y-%m-%d.md"},
      {.args = {"2026", "--split", "-o", "%m-%d.md"},
       .error = "the --split pattern '%m-%d.md' names days but has no %Y: every year's days would "
                "have the same names"},
      {.args = {"2026", "--split", "-o", "%G-%d.md"},
       .error = "the --split pattern '%G-%d.md' names days but has no %Y: every year's days would "
                "have the same names"},
      {.args = {"2026", "--split", "-o", "%Y-%d.md"},
       .error = "the --split pattern '%Y-%d.md' has %d but no %m: every month's days would have "
                "the same names (%j is the day of the year)"},
      {.args = {"2026", "--split", "-o", "%G-%m-W%V.md"},
       .error = "the --split pattern '%G-%m-W%V.md' names ISO weeks, which can start in one month "
                "and end in the next: it cannot hold %m"},
      {.args = {"2026", "--split", "-o", "%Y-W%V.md"},
       .error = "the --split pattern '%Y-W%V.md' names ISO weeks, which can start in one year and "
                "end in the next: it takes %G, the year of the ISO week, not %Y"},
      {.args = {"2026", "--split", "-o", "W%V.md"},
       .error = "the --split pattern 'W%V.md' has %V but no %G: every year's weeks would have the "
                "same names"},
      {.args = {"2026", "--split", "-o", "%G.md"},
       .error =
           "the --split pattern '%G.md' has %G, the year of an ISO week, but no %V (the week)"},
      {.args = {"2026", "--split", "-o", "%Y-%m-%d%e.md"},
       .error = "unknown conversion '%e' in the --split pattern '%Y-%m-%d%e.md' (%Y, %m, %d, %j, "
                "%G, %V and %% are known)"},
      {.args = {"2026", "--split", "-o", "a/%Y-%m-%d.md", "-o", "b/%Y-%j.md"},
       .error = "the --split patterns 'a/%Y-%m-%d.md' and 'b/%Y-%j.md' name the same notes: give "
                "one of each kind"},
      {.args = {"2026", "--split", "-o", "%Y-%m.md", "-o", "b/%Y-%j.md"},
       .error = "the --split pattern '%Y-%m.md' names no day (%d, %j) or week (%V): notes take one "
                "day pattern and one week pattern at most"},
      {.args = {"2026", "--split", "--format=text", "-o", "%Y-%m-%d.txt"},
       .error = "day and week notes are markdown or org (--format=markdown or --format=org)"},
      {.args = {"2026", "--split", "--links=wiki", "-o", "%Y-%m-%d.org"},
       .error = "option '--links=wiki' applies to markdown notes (org notes link to files)"},
      {.args = {"2026", "--split", "--links=wiki", "-o", "d/%Y-%m-%d.md", "-o", "%G/W%V.md"},
       .error = "option '--links=wiki' names a note by its file name, and the file names of "
                "'%G/W%V.md' do not name each note once (the folders do not count)"},
      {.args = {"2026", "--split", "--links=wiki", "-o", "%Y/%m/%d.md"},
       .error = "option '--links=wiki' names a note by its file name, and the file names of "
                "'%Y/%m/%d.md' do not name each note once (the folders do not count)"},
      {.args = {"2026", "--split", "--links=web", "-o", "%Y-%m-%d.md"},
       .error = "invalid links 'web' (relative or wiki)"},
      {.args = {"2026", "--update", "--split", "-o", "%Y-%m.md"},
       .error = "option '--update' applies to day and week notes (--split -o with a day or week "
                "pattern)"},
      {.args = {"2026", "--template=t.md", "-o", "%Y-%m-%d.md"},
       .error = "option '--template' applies to day and week notes (--split -o with a day or week "
                "pattern)"},
      {.args = {"--links=wiki"},
       .error = "option '--links' applies to day and week notes (--split -o with a day or week "
                "pattern)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Shown(row.args));
    const ParsedCommandLine parsed = ParseCommandLine(row.args);
    // When two patterns are at fault together, the message quotes them in the order they were
    // given, so swapping the -o options of such a row changes the expected text.
    EXPECT_EQ(parsed.error, row.error);
    // A refused command line has no patterns worth comparing, so the row ends here, whether the
    // refusal was expected or not.
    if (!row.error.empty() || !parsed.error.empty()) continue;
    // Checked together with the week pattern below, so a pattern filed under the wrong kind fails
    // twice: once for the field that stayed empty and once for the one that was filled.
    EXPECT_EQ(parsed.options.day_notes, row.day);
    EXPECT_EQ(parsed.options.week_notes, row.week);
    // Reads notes.format, which is separate from the page.format that the page option rows check.
    // "--format=org" with a ".md" name must give org here.
    EXPECT_EQ(parsed.options.notes.format, row.format);
  }
}

// The page options, in the dialogue and with documents alike, and the usage
// errors of their values.
TEST(CommandLineGrammar, PageOptionsAndTheirUsageErrors) {
  // The page settings one command line must lead to. The defaults are those of velm without page
  // options, so {"2000"} needs no field at all and thereby tests the defaults themselves.
  struct Row {
    std::vector<std::string> args;
    std::string error{};
    PageFormat format = PageFormat::kText;
    // The last of -m and -s wins: "-m -s" is back at Sunday, which is why that row sets nothing,
    // while "-s --mond" ends at Monday.
    WeekStart week_start = WeekStart::kSunday;
    bool week_numbers = false;
    LineEnds line_ends = LineEnds::kOriginal;
    // 1 January 2000 was a Saturday, so "%a %-d.%m." gives "Sat 1.01.": %-d drops the leading zero
    // and %m keeps it. As empty stands for "no --day", a format that renders to nothing cannot be
    // tested through this field.
    std::string day{};  // the day format's text for 1 January 2000, empty for none
    // One entry for each --body, in the order given. {""} and {} differ: "--body=" asks for one
    // empty line, no --body asks for none.
    std::vector<std::string> body{};
    // Three cases: no value when --locale is absent, an empty string for --locale without a name,
    // and the name itself after "=". In "--locale feb 2000" the locale stays empty, because "feb"
    // is read as the month.
    std::optional<std::string> locale{};
    // Page options alone do not ask for a document: "-m" without a year is still the dialogue, and
    // the setting is kept for it.
    Action action = Action::kDocuments;
  };
  // Options that depend on the format are judged by the last --format, once all options are read.
  // That is why "--line-ends=crlf" is refused before "--format=markdown" as well as after it, and
  // why "--format=org --format=text --line-ends=lf" is good. Long options may be cut to a unique
  // beginning: "--mond" is --monday, but "--mon" could also be --months.
  const std::vector<Row> rows = {
      {.args = {"2000"}},
      {.args = {"-m"}, .week_start = WeekStart::kMonday, .action = Action::kDialogue},
      {.args = {"--monday", "2000"}, .week_start = WeekStart::kMonday},
      {.args = {"-m", "-s", "2000"}},
      {.args = {"-s", "--mond", "2000"}, .week_start = WeekStart::kMonday},
      {.args = {"--mon", "2000"}, .error = "option '--mon' is ambiguous"},
      {.args = {"-mw", "2000"}, .week_start = WeekStart::kMonday, .week_numbers = true},
      {.args = {"--week-numbers", "2000"}, .week_numbers = true},
      {.args = {"--format=markdown", "2000"}, .format = PageFormat::kMarkdown},
      {.args = {"--format", "org", "2000"}, .format = PageFormat::kOrg},
      {.args = {"--format=text", "2000"}},
      {.args = {"--format=org", "--format=text", "--line-ends=lf", "2000"},
       .line_ends = LineEnds::kLf},
      {.args = {"--line-ends=crlf", "2000"}, .line_ends = LineEnds::kCrLf},
      {.args = {"--line-ends", "original", "2000"}},
      {.args = {"--day=%a %-d.%m.", "2000"}, .day = "Sat 1.01."},
      {.args = {"--day", "%%", "2000"}, .day = "%"},
      {.args = {"--body=- [ ] ", "--body", "Notes:", "2000"}, .body = {"- [ ] ", "Notes:"}},
      {.args = {"--body=", "2000"}, .body = {""}},
      {.args = {"--locale", "2000"}, .locale = ""},
      {.args = {"--locale", "feb", "2000"}, .locale = ""},
      {.args = {"--locale=", "2000"}, .locale = ""},
      {.args = {"--locale=de_DE.UTF-8", "2000"}, .locale = "de_DE.UTF-8"},
      {.args = {"--locale=fr_FR.UTF-8"}, .locale = "fr_FR.UTF-8", .action = Action::kDialogue},
      {.args = {"--format=Markdown", "2000"},
       .error = "invalid format 'Markdown' (text, markdown, org or pdf)"},
      {.args = {"--format=", "2000"}, .error = "invalid format '' (text, markdown, org or pdf)"},
      {.args = {"--format"}, .error = "option '--format' requires an argument"},
      {.args = {"--line-ends=cr", "2000"},
       .error = "invalid line ends 'cr' (original, crlf or lf)"},
      // LF is what markdown and org are written with: no fault to ask for it.
      {.args = {"--line-ends=lf", "--format=markdown", "2000"},
       .format = PageFormat::kMarkdown,
       .line_ends = LineEnds::kLf},
      {.args = {"--format=org", "--line-ends=lf", "2000"},
       .format = PageFormat::kOrg,
       .line_ends = LineEnds::kLf},
      {.args = {"--line-ends=crlf", "--format=markdown", "2000"},
       .error = "option '--line-ends' applies to the text format only (markdown and org use LF)"},
      {.args = {"--format=org", "--line-ends=original"},
       .error = "option '--line-ends' applies to the text format only (markdown and org use LF)"},
      {.args = {"--day=%A %q", "2000"}, .error = "unknown conversion '%q' in day format '%A %q'"},
      {.args = {"--day=50%", "2000"}, .error = "a lone '%' at the end in day format '50%'"},
      {.args = {"--day"}, .error = "option '--day' requires an argument"},
      // A day line and a body line are each one line: a control character
      // other than the tab is refused, whatever the format.
      {.args = {"--day=a\n%d", "2000"},
       .error = "option '--day' holds the control character 0x0A (a day line is one line)"},
      {.args = {"--format=org", "--day=%A\r", "2000"},
       .error = "option '--day' holds the control character 0x0D (a day line is one line)"},
      {.args = {"--day=\x1b[1m%A", "2000"},
       .error = "option '--day' holds the control character 0x1B (a day line is one line)"},
      {.args = {"--day=%A\x7f"},
       .error = "option '--day' holds the control character 0x7F (a day line is one line)"},
      {.args = {"--day=%A\t%d", "2000"}, .day = "Saturday\t01"},
      {.args = {"--body=- [ ] ", "--body=a\nb", "2000"},
       .error = "option '--body' holds the control character 0x0A (give each body line its own "
                "--body)"},
      {.args = {"--format=markdown", "--body", "x\by", "2000"},
       .error = "option '--body' holds the control character 0x08 (give each body line its own "
                "--body)"},
      {.args = {"--body=\x01", "2000"},
       .error = "option '--body' holds the control character 0x01 (give each body line its own "
                "--body)"},
      {.args = {"--body=\tindented", "2000"}, .body = {"\tindented"}},
      // Markdown: a code block or an HTML block that a body opens and leaves
      // open would swallow the rest of the file (document/markdown_body.h).
      {.args = {"--format=markdown", "--body=```", "2000"},
       .error = "option '--body': its lines open a code block (```) that they do not close, "
                "which would swallow the headings after them"},
      {.args = {"--body=<!-- notes", "--format=markdown", "2000"},
       .error = "option '--body': its lines open an HTML block (<!--) that they do not close "
                "with -->, which would swallow the headings after them"},
      {.args = {"--format=markdown", "--body=~~~", "--body=code", "--body=~~~", "--body=<!-- -->",
                "--body=> ```", "2000"},
       .format = PageFormat::kMarkdown,
       .body = {"~~~", "code", "~~~", "<!-- -->", "> ```"}},
      {.args = {"--format=org", "--body=```", "2000"}, .format = PageFormat::kOrg, .body = {"```"}},
      // A closing fence has at most three blanks before it and nothing but
      // blanks after it: four blanks, or a word after it, leave the block open.
      {.args = {"--format=markdown", "--body=```", "--body=    ```", "2000"},
       .error = "option '--body': its lines open a code block (```) that they do not close, "
                "which would swallow the headings after them"},
      {.args = {"--format=markdown", "--body=```", "--body=``` x", "2000"},
       .error = "option '--body': its lines open a code block (```) that they do not close, "
                "which would swallow the headings after them"},
      {.args = {"--format=markdown", "--body=```", "--body=   ```  ", "2000"},
       .format = PageFormat::kMarkdown,
       .body = {"```", "   ```  "}},
      // The forms of one format are refused with another.
      {.args = {"--anchors=attributes", "2000"},
       .error = "option '--anchors' applies to the markdown format only (--format=markdown)"},
      {.args = {"--format=markdown", "--anchors=id", "2000"},
       .error = "invalid anchors 'id' (html or attributes)"},
      {.args = {"--format=markdown", "--grid-links", "2000"},
       .error = "option '--grid-links' applies to the org format only (--format=org)"},
      {.args = {"--day-stamps=inactive", "--format=pdf", "2000"},
       .error = "option '--day-stamps' applies to the org format only (--format=org)"},
      {.args = {"--format=org", "--day-stamps=off", "2000"},
       .error = "invalid day stamps 'off' (active or inactive)"},
      {.args = {"--format=org", "--grid-links", "--day-stamps=inactive", "2000"},
       .format = PageFormat::kOrg},
      {.args = {"--week-numbers=yes", "2000"},
       .error = "option '--week-numbers' doesn't allow an argument"},
      {.args = {"-x", "2000"}, .error = "invalid option -- 'x'"},
      // --locale takes its name only after "=": a separate word is an
      // argument, and one that is no MONTH or YEAR was meant as the name.
      {.args = {"--locale", "de_DE.UTF-8"},
       .error = "option '--locale' takes its NAME only after '=', as in '--locale=de_DE.UTF-8'"},
      {.args = {"--locale", "de_DE.UTF-8", "1", "2000"},
       .error = "option '--locale' takes its NAME only after '=', as in '--locale=de_DE.UTF-8'"},
      {.args = {"--loc", "fr", "2000"},
       .error = "option '--locale' takes its NAME only after '=', as in '--locale=fr'"},
      {.args = {"--locale", "1", "x"},
       .error = "invalid year 'x' (a whole number from -999 to 9999)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Shown(row.args));
    const ParsedCommandLine parsed = ParseCommandLine(row.args);
    EXPECT_EQ(parsed.error, row.error);
    // An error row ends here. Its other fields hold only defaults, which say nothing about the
    // refused options.
    if (!row.error.empty() || !parsed.error.empty()) continue;
    const Options& o = parsed.options;
    EXPECT_EQ(o.action, row.action);
    EXPECT_EQ(o.page.format, row.format);
    EXPECT_EQ(o.page.week_start, row.week_start);
    EXPECT_EQ(o.page.week_numbers, row.week_numbers);
    // Stays at kOriginal for markdown and org too when --line-ends is absent; a row that gives
    // "lf" with one of them expects kLf.
    EXPECT_EQ(o.page.line_ends, row.line_ends);
    // Compares number, order and exact text of the lines. Leading tabs and trailing blanks must
    // survive, as in "- [ ] " and "   ```  ".
    EXPECT_EQ(o.page.body, row.body);
    // Compares two optionals, so a missing --locale and an empty name are told apart. The name is
    // not looked up here: whether it is installed is found out by LoadLocale.
    EXPECT_EQ(o.locale, row.locale);
    EXPECT_FALSE(o.page.names);  // read by LoadLocale, not by the parser
    // Checks that a day format is present exactly when the row expects text. Being an ASSERT, a
    // failure leaves the whole test, and the rows after this one are not run.
    ASSERT_EQ(o.page.day.has_value(), !row.day.empty());
    // Rows without --day get past the check above with no format, and there is nothing to render
    // for them.
    if (o.page.day) {
      // The month is fixed at January 2000, so days[0] is the first of January, the day the
      // expected texts are written for. The week start is fixed too and does not follow the row.
      const MonthPage page = BuildMonthPage(1, 2000, WeekStart::kSunday);
      // Parsed formats are compared by what they render, not by their inner form. The English
      // names are passed in by hand because the parser leaves page.names unset, even for a row
      // with --locale.
      EXPECT_EQ(o.page.day->Render(page.days[0], 1, 2000, EnglishNames()), row.day);
    }
  }
}

// Covers the options that only the pdf format takes: paper, days per page and hand. Each good row
// says --format=pdf, so the format is checked once in the loop and has no field in the row.
TEST(CommandLineGrammar, PlannerOptionsAndTheirUsageErrors) {
  struct Row {
    std::vector<std::string> args;
    std::string error{};
    // The paper's name in its normal form, which is lower case: "Letter" becomes "letter" and
    // "148.5X210MM" becomes "148.5x210mm".
    std::string paper{};  // empty: the system's
    // 0 stands for "not given". It cannot clash with a typed value, since "--days-per-page=0" is
    // refused and the range is 1 to 8. Leading zeros are dropped: "08" is 8.
    int days_per_page = 0;
    // The right hand is the default, so "--hand right" and no --hand at all expect the same.
    // Unlike paper names, the value must be in lower case: "Left" is refused.
    pdf::Hand hand = pdf::Hand::kRight;
  };
  // The tail shared by the paper errors. It starts with the closing quote, so a row writes
  // "invalid paper 'b5" with the quote left open and appends this.
  const std::string bad_paper =
      "' (a4, letter, a5, WIDTHxHEIGHTmm of 90 to 1200 mm a side, or a tablet: see --help)";
  // Starts with a blank and follows the quoted option name. It has to be a std::string: C++ cannot
  // join two string literals with +, but it can join a literal and a string.
  const std::string only_pdf = " applies to the pdf format only (--format=pdf)";
  // Both ends of the size range are allowed: 90 and 1200 mm pass, 89.99 and 1200.01 mm do not.
  // Other rows fail for their form, not their size: "1e3x200mm" would be 1000 by 200 mm, well in
  // range, but a side takes only digits with an optional fraction, and "150.x200mm" lacks the
  // digits after its point.
  const std::vector<Row> rows = {
      {.args = {"--format=pdf", "2000"}},
      {.args = {"--format=pdf", "--paper=Letter", "2000"}, .paper = "letter"},
      {.args = {"--paper", "a5", "--format", "pdf", "1", "2000"}, .paper = "a5"},
      {.args = {"--format=pdf", "--days-per-page=1", "2000"}, .days_per_page = 1},
      {.args = {"--format=pdf", "--days-per", "08", "2000"}, .days_per_page = 8},
      {.args = {"--format=pdf", "--paper=b5", "2000"}, .error = "invalid paper 'b5" + bad_paper},
      {.args = {"--format=pdf", "--paper=reMarkable", "2000"}, .paper = "remarkable"},
      {.args = {"--format=pdf", "--paper=kindle-scribe", "--hand=left", "2000"},
       .paper = "kindle-scribe",
       .hand = pdf::Hand::kLeft},
      {.args = {"--format=pdf", "--hand", "right", "2000"}},
      {.args = {"--format=pdf", "--paper=150x200mm", "2000"}, .paper = "150x200mm"},
      {.args = {"--format=pdf", "--paper=148.5X210MM", "2000"}, .paper = "148.5x210mm"},
      {.args = {"--format=pdf", "--paper=90x1200mm", "2000"}, .paper = "90x1200mm"},
      {.args = {"--format=pdf", "--paper=89.99x200mm", "2000"},
       .error = "invalid paper '89.99x200mm" + bad_paper},
      {.args = {"--format=pdf", "--paper=150x1200.01mm", "2000"},
       .error = "invalid paper '150x1200.01mm" + bad_paper},
      {.args = {"--format=pdf", "--paper=0x0mm", "2000"},
       .error = "invalid paper '0x0mm" + bad_paper},
      {.args = {"--format=pdf", "--paper=150x200", "2000"},
       .error = "invalid paper '150x200" + bad_paper},
      {.args = {"--format=pdf", "--paper=150x200cm", "2000"},
       .error = "invalid paper '150x200cm" + bad_paper},
      {.args = {"--format=pdf", "--paper=-150x200mm", "2000"},
       .error = "invalid paper '-150x200mm" + bad_paper},
      {.args = {"--format=pdf", "--paper=150.x200mm", "2000"},
       .error = "invalid paper '150.x200mm" + bad_paper},
      {.args = {"--format=pdf", "--paper=1e3x200mm", "2000"},
       .error = "invalid paper '1e3x200mm" + bad_paper},
      {.args = {"--format=pdf", "--paper=x200mm", "2000"},
       .error = "invalid paper 'x200mm" + bad_paper},
      {.args = {"--format=pdf", "--paper=150x200x300mm", "2000"},
       .error = "invalid paper '150x200x300mm" + bad_paper},
      {.args = {"--format=pdf", "--paper=99999999999x200mm", "2000"},
       .error = "invalid paper '99999999999x200mm" + bad_paper},
      {.args = {"--format=pdf", "--paper= 150x200mm", "2000"},
       .error = "invalid paper ' 150x200mm" + bad_paper},
      {.args = {"--format=pdf", "--hand=Left", "2000"},
       .error = "invalid hand 'Left' (right or left)"},
      {.args = {"--hand=left", "2000"}, .error = "option '--hand'" + only_pdf},
      {.args = {"--format=pdf", "--days-per-page=0", "2000"},
       .error = "invalid number of days per page '0' (1 to 8)"},
      {.args = {"--format=pdf", "--days-per-page=9", "2000"},
       .error = "invalid number of days per page '9' (1 to 8)"},
      {.args = {"--format=pdf", "--days-per-page=2x", "2000"},
       .error = "invalid number of days per page '2x' (1 to 8)"},
      {.args = {"--paper=a4", "2000"}, .error = "option '--paper'" + only_pdf},
      {.args = {"--format=markdown", "--days-per-page=2", "2000"},
       .error = "option '--days-per-page'" + only_pdf},
      {.args = {"--format=pdf", "--paper=a4", "--format=org", "2000"},
       .error = "option '--paper'" + only_pdf},
      {.args = {"--format=pdf", "--line-ends=lf", "2000"},
       .error = "option '--line-ends' applies to the text format only (markdown and org use LF)"},
      {.args = {"--format=pdf"},
       .error = "the pdf format needs a MONTH and YEAR, or a YEAR (not the dialogue)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Shown(row.args));
    const ParsedCommandLine parsed = ParseCommandLine(row.args);
    EXPECT_EQ(parsed.error, row.error);
    // Past this line the row is known to be a good one, which the format check below relies on.
    if (!row.error.empty() || !parsed.error.empty()) continue;
    // Holds for each good row, so a new good row without --format=pdf would fail here.
    EXPECT_EQ(parsed.options.page.format, PageFormat::kPdf);
    // No --paper leaves paper unset, which is turned into an empty name to match the row's
    // default. The test before the arrow also keeps an unset paper from being dereferenced.
    EXPECT_EQ(parsed.options.paper ? parsed.options.paper->name : "", row.paper);
    EXPECT_EQ(parsed.options.days_per_page, row.days_per_page);
    // Follows --hand whatever the paper is: the kindle-scribe row sets both, and the remarkable
    // row, without --hand, stays at the right hand.
    EXPECT_EQ(parsed.options.hand, row.hand);
  }
}

TEST(CommandLineGrammar, LocaleNamesAreLoadedOrTheirFaultNamed) {
  // The path of the built program, from which LoadLocale gets to its module. The test therefore
  // needs the module built as well: "C" loads with this path and fails with the made-up one at the
  // end.
  const std::string velm = std::string(VELM_BINARY_DIR) + "/velm";
  // No locale asked for: LoadLocale must report nothing and leave names and dates unset.
  Options none;
  const LocaleFault nothing = LoadLocale(none, velm);
  // Joining the two texts checks in one line that both are empty, and a failure prints whichever
  // was set.
  EXPECT_EQ(nothing.usage + nothing.error, "");
  EXPECT_FALSE(none.page.names);
  EXPECT_FALSE(none.page.dates);
  Options missing;
  // Relies on no machine having a locale of this name. The fault must arrive in usage, not in
  // error.
  missing.locale = "xx_NOWHERE.UTF-8";
  EXPECT_EQ(LoadLocale(missing, velm).usage, "locale 'xx_NOWHERE.UTF-8' is not installed");
  Options c_locale;
  // The C locale belongs to the C standard, so this part needs no language installed on the
  // machine that runs the test.
  c_locale.locale = "C";
  const LocaleFault c_fault = LoadLocale(c_locale, velm);
  EXPECT_EQ(c_fault.usage + c_fault.error, "");
  // An ASSERT, because the next line dereferences names; going on without them would crash the
  // test program instead of failing the test.
  ASSERT_TRUE(c_locale.page.names);
  // The array counts months from 0, so index 1 is February. The name comes from the locale in its
  // usual spelling, not as velm's own "Febuary".
  EXPECT_EQ(c_locale.page.names->month[1], "February");
  ASSERT_TRUE(c_locale.page.dates);
  // Here the year comes first and the month counts from 1, so 2 is February, unlike the index into
  // names->month above.
  EXPECT_EQ(c_locale.page.dates->MonthYear(2000, 2), "February 2000");
  // Without its module --locale cannot be: the error names the module.
  Options no_module;
  // The same locale that has just loaded, so the path is the one thing that differs and must be
  // the cause of the failure.
  no_module.locale = "C";
  // Only the module's file name is required to appear; the rest of the message is left free.
  EXPECT_THAT(LoadLocale(no_module, "/nonexistent/velm").error,
              ::testing::HasSubstr("velm-dates.so"));
}

// getopt_long keeps state between calls; each parse must start afresh, even
// after one that stopped half-way through a cluster of short options.
TEST(CommandLineGrammar, EachParseStartsAfresh) {
  // Help is settled at the "h", so the "Q" behind it is never read, or this would be an invalid
  // option. That leaves getopt_long in the middle of a word, pointing into arguments that are gone
  // once this statement ends.
  EXPECT_EQ(ParseCommandLine(std::vector<std::string>{"-hQ"}).options.action, Action::kHelp);
  // A quite different command line straight after it. If the old position were still in force, the
  // parse could go on at the leftover "Q" or skip words at the front, and "-o f" would be refused
  // or missed.
  const ParsedCommandLine again =
      ParseCommandLine(std::vector<std::string>{"-o", "f", "1", "2000"});
  // Comes first because a leftover "Q" would show up here, as an error about an option that this
  // command line does not hold.
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(again.options.output, "f");
}

// Checks the names that --split files get, by calling ExpandSplitPattern directly. No file is made
// and no pattern is refused here; which patterns are allowed is covered by the grammar tables.
TEST(CommandLineGrammar, SplitPatternsExpandYearMonthAndPercent) {
  // Filled by position, not by field name, so the order matters: month stands before year, as in
  // the call below. Both are int, and swapping them would still compile.
  struct Row {
    std::string pattern;
    int month;
    int year;
    std::string name;
  };
  // %Y is at least four characters wide, filled with zeros, and a minus sign counts as one of
  // them: 5 gives "0005", 0 gives "0000", -5 gives "-005", and the lowest year, -999, just fits.
  // %m has two digits. "%%" becomes one "%", so "100%%-%m" for October is "100%-10".
  const std::vector<Row> rows = {
      {"journal-%Y-%m.txt", 1, 2000, "journal-2000-01.txt"},
      {"%Y%m", 12, 5, "000512"},
      {"%Y/%m", 3, 0, "0000/03"},
      {"%Y_%m", 7, -5, "-005_07"},
      {"%Y_%m", 7, -999, "-999_07"},
      {"100%%-%m", 10, 2000, "100%-10"},
  };
  for (const Row& row : rows) {
    // Two rows share the pattern "%Y_%m", so this label does not tell them apart; the expected
    // name printed with the failure does.
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(ExpandSplitPattern(row.pattern, row.month, row.year), row.name);
  }
}

}  // namespace
}  // namespace velm
