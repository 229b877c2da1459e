// The real velm with --events: each format's lines for the days of
// tests/events/pages/january.ics (in UTC), read back by the real readers
// (pandoc for markdown, Emacs' org-agenda for org); the faults that stop a
// run before anything is written; what the runs load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// The path is joined as a literal at compile time and leads from the source folder, so the
// calendar is found even though each run works in a scratch folder.
const std::string kJanuary = VELM_SOURCE_DIR "/tests/events/pages/january.ics";

// The markup-laden event of 20 January, as the calendar has it.
const std::string kMarkupSummary =
    "TODO *bold* [[x]] <2026-01-20 Tue> a_b $x$ https://example.org/a_b_c";

// Runs velm in a scratch folder of its own for each test, so that files given by bare names, such
// as jan.org, land where the test can read them back through dir_.
class EventPages : public ::testing::Test {
 protected:
  // TZ is set for this one command, so the expected times do not depend on the machine's own zone.
  // A test that needs another zone builds its line from Command instead.
  testing::VelmOutcome Velm(const std::vector<std::string>& args) {
    return testing::RunShell(dir_.path(), "TZ=UTC exec " + Command(args));
  }
  // Each argument is quoted on its own, so a blank or a shell sign in a path or value stays inside
  // that argument.
  static std::string Command(const std::vector<std::string>& args) {
    std::string command = testing::ShellQuote(testing::kVelmBinary);
    for (const std::string& a : args) command += " " + testing::ShellQuote(a);
    return command;
  }
  // The lines of text from the first that starts with `from` up to the
  // first after it that starts with `to`.
  static std::vector<std::string> Between(const std::string& text, const std::string& from,
                                          const std::string& to) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool inside = false;
    // The order of the three tests matters. A day's heading matches both `from` and `to` when they
    // are "## <a id=..." and "## ", and it does not end the search because `inside` is still false
    // when `to` is tried. Setting `inside` last keeps the heading itself out of the result.
    // Without a match for `from` the result is empty; without one for `to` it runs to the end of
    // the text.
    for (std::string line; std::getline(in, line);) {
      if (inside && line.starts_with(to)) break;
      if (inside) lines.push_back(line);
      if (line.starts_with(from)) inside = true;
    }
    return lines;
  }
  testing::ScratchDir dir_;
};

TEST_F(EventPages, MarkdownListsEachDaysEventsUnderItsHeadingAndBoldsItsDayInTheGrid) {
  const testing::VelmOutcome run = Velm({"--events=" + kJanuary, "--format=markdown", "1", "2026"});
  ASSERT_EQ(run.status, 0) << run.err;
  struct Day {
    const char* anchor;
    std::vector<std::string> lines;
  };
  // A day with events has a blank line, its items and another blank line; a day without any, such
  // as the 11th, has one blank line alone. Party runs past midnight and so is listed twice, open
  // at its end on the 9th and open at its start on the 10th. Call has a start but no end, and Ski
  // trip has no time at all.
  const std::vector<Day> days = {
      {"Day-2026-01-05", {"", "- 09:30–10:00 Dentist (Main St)", ""}},
      {"Day-2026-01-09", {"", "- 22:00–… Party", ""}},
      {"Day-2026-01-10", {"", "- …–02:00 Party", ""}},
      {"Day-2026-01-11", {""}},
      {"Day-2026-01-21", {"", "- 15:00 Call", ""}},
      {"Day-2026-01-22", {"", "- Line one Line two", ""}},
      {"Day-2026-01-31", {"", "- Ski trip", ""}},
  };
  for (const Day& day : days) {
    SCOPED_TRACE(day.anchor);
    EXPECT_EQ(Between(run.out, std::string("## <a id=\"") + day.anchor, "## "), day.lines);
  }
  // The 5th has an event and is bold in the grid. The 6th has none, so both its plain form and the
  // absence of a bold one are checked.
  EXPECT_THAT(run.out, HasSubstr(" **[5][2026-01-05]** |"));
  EXPECT_THAT(run.out, AllOf(HasSubstr(" [6][2026-01-06] |"), Not(HasSubstr("**[6]"))));
}

// pandoc's readers take the summary and location for their words alone: no
// emphasis, code, math or link of their own but the summary's URL.
TEST_F(EventPages, MarkdownReadersShowTheCalendarsTextAsItStands) {
  VELM_REQUIRE_PROGRAM("pandoc", "pandoc");
  const testing::VelmOutcome run = Velm({"--events=" + kJanuary, "--format=markdown", "1", "2026"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The stream is a temporary that is closed at the end of this statement, so the whole page is on
  // disk before pandoc opens it.
  std::ofstream(dir_ / "jan.md") << run.out;
  // The three readers differ in the markup they know, such as math or struck-out text, so an
  // escape that is enough for one may not be for another.
  for (const char* reader : {"gfm", "commonmark_x", "markdown"}) {
    SCOPED_TRACE(reader);
    // Plain output with wrapping off keeps the item on one line; a line break put in by pandoc
    // would split the text looked for below.
    const testing::CommandResult html = testing::RunCommand(
        {"pandoc", "-f", reader, "-t", "plain", "--wrap=none", dir_ / "jan.md"}, "/dev/null");
    EXPECT_THAT(html.out,
                HasSubstr("12:00–13:00 " + kMarkupSummary + " ([Room](http://evil.example) `2`)"));
    // grep works line by line, so the line ends are first turned into blanks. The match starts at
    // the 12:00 item and takes in opening tags and the text after them, ending before the first
    // closing tag, which keeps the other items out.
    const testing::CommandResult links = testing::RunCommand(
        {"sh", "-c",
         "pandoc -f " + std::string(reader) + " -t html " + testing::ShellQuote(dir_ / "jan.md") +
             " | tr '\\n' ' ' | grep -o '<li>12:00[^<]*\\(<[^/][^>]*>[^<]*\\)*'"},
        "/dev/null");
    // This also shows that grep found the item; on empty output the checks for absent tags below
    // would pass without testing anything.
    EXPECT_THAT(links.out, HasSubstr("<a href=\"https://example.org/a_b_c\""));
    EXPECT_THAT(links.out, AllOf(Not(HasSubstr("<em>")), Not(HasSubstr("<strong>")),
                                 Not(HasSubstr("<code>")), Not(HasSubstr("math")),
                                 Not(HasSubstr("<del>")), Not(HasSubstr("href=\"x\""))));
  }
}

// org-agenda lists every event on its day at its time, and nothing of the
// summary's own (its TODO, its timestamp) becomes an entry or a keyword.
TEST_F(EventPages, OrgAgendaListsEachEventOnItsDayAtItsTime) {
  VELM_REQUIRE_PROGRAM("emacs", "emacs-nox");
  const testing::VelmOutcome run =
      Velm({"--events=" + kJanuary, "--format=org", "1", "2026", "-o", "jan.org"});
  ASSERT_EQ(run.status, 0) << run.err;
  // -Q keeps the user's own Emacs settings out of the result, and a span of 31 days from 1 January
  // covers the whole month in one agenda.
  const testing::CommandResult agenda = testing::RunCommand(
      {"emacs", "--batch", "-Q", "--eval",
       "(progn (require 'org-agenda) (setq org-agenda-files (list \"" + (dir_ / "jan.org") +
           "\")) (org-batch-agenda-csv \"a\" org-agenda-start-day \"2026-01-01\" "
           "org-agenda-span 31))"},
      "/dev/null");
  // category,head,type,todo,tags,date,time,...: the events' rows, the zero
  // width spaces of the summary's guard taken out.
  std::vector<std::string> rows;
  std::istringstream in(agenda.out);
  for (std::string line; std::getline(in, line);) {
    if (line.find(" January 2026,") != std::string::npos) continue;  // a day's own heading
    // U+200B takes three bytes in UTF-8, hence the 3. The search starts again after each removal
    // until none is left.
    for (std::size_t at; (at = line.find("\u200B")) != std::string::npos;) line.erase(at, 3);
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    // A shorter line is no event row, and fields[6] below would be out of range for it.
    if (fields.size() < 7) continue;
    rows.push_back(fields[5] + " " + fields[6] + " " + fields[3] + "|" + fields[1]);
  }
  // The whole list is compared at once, so an extra entry, for instance one made from the
  // timestamp inside the summary, fails the test as a missing one does.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "2026-1-5 9:30-10:00 |Dentist",
                      "2026-1-9 22:00...... |Party",
                      "2026-1-10 0:00-2:00 |Party",
                      "2026-1-12 8:00-8:15 |Standup",
                      "2026-1-19 8:00-8:15 |Standup",
                      "2026-1-20 12:00-13:00 |TODO *bold* [[x]] <2026-01-20 Tue> a_b $x$ "
                      "[[https://example.org/a_b_c]]",
                      "2026-1-21 15:00...... |Call",
                      "2026-1-22  |Line one Line two",
                      "2026-1-26 8:00-8:15 |Standup",
                      "2026-1-30  |Ski trip",
                      "2026-1-31  |Ski trip",
                  }));
  EXPECT_THAT(run.out, Not(HasSubstr("LOCATION")));
  EXPECT_THAT(testing::ReadFile(dir_ / "jan.org"),
              HasSubstr("*** Dentist <2026-01-05 Mon 09:30-10:00>\n:PROPERTIES:\n"
                        ":LOCATION: Main St\n:END:\n** Tuesday, 6 January 2026"));
}

TEST_F(EventPages, TextIndentsTheLinesUnderTheDayInThePagesLineEndsAndMarksTheGrid) {
  const testing::VelmOutcome run = Velm({"--events=" + kJanuary, "--body=notes", "1", "2026"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The events' en dashes make the page UTF-8: its original line ends are
  // CR LF throughout, as for any page that is not ASCII.
  EXPECT_THAT(run.out, HasSubstr("Mo 5 -- \r\n  09:30–10:00 Dentist (Main St)\r\nnotes\r\n"));
  EXPECT_THAT(run.out, HasSubstr("Fr 9 -- \r\n  22:00–… Party\r\nnotes\r\n"));
  EXPECT_EQ(run.out.find("\r\r\n"), std::string::npos);
  // The grid's columns stay where they are: a mark takes a blank.
  EXPECT_THAT(run.out, HasSubstr("\r\n 4    5*   6    7    8    9*  10*  \r\n"));
  const testing::VelmOutcome lf = Velm({"--events=" + kJanuary, "--line-ends=lf", "1", "2026"});
  EXPECT_THAT(lf.out, HasSubstr("Mo 5 -- \n  09:30–10:00 Dentist (Main St)\n"));
}

TEST_F(EventPages, AFileThatCannotBeReadStopsTheRunBeforeAnythingIsWritten) {
  std::ofstream(dir_ / "old.md") << "old";
  std::ofstream(dir_ / "broken.ics") << "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART\r\n";
  struct Case {
    std::string events;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing.ics", "velm: missing.ics: No such file or directory\n"},
      {"broken.ics", "velm: broken.ics:3: a line without a ':' (NAME:VALUE is wanted)\n"},
      // A folder is its calendars: one that is broken stops the run too.
      {".", "velm: ./broken.ics:3: a line without a ':' (NAME:VALUE is wanted)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    for (const std::string output : {"old.md", "new.md"}) {
      const testing::VelmOutcome run =
          Velm({"--events=" + kJanuary, "--events=" + c.events, "2026", "-o", output});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, c.message);
    }
    EXPECT_EQ(testing::ReadFile(dir_ / "old.md"), "old");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "new.md"));
  }
  const testing::VelmOutcome zone = Velm({"--events=" + kJanuary, "--timezone=Mars/Base", "2026"});
  EXPECT_EQ(zone.status, 2);
  EXPECT_THAT(zone.err, HasSubstr("unknown time zone 'Mars/Base'"));
  // A zone's name reaches the terminal quoted like every user's text: an
  // escape sequence in it is shown, not obeyed.
  const testing::VelmOutcome escape =
      Velm({"--events=" + kJanuary, "--timezone=Eu\x1b[31mrope", "2026"});
  EXPECT_EQ(escape.status, 2);
  EXPECT_THAT(escape.err, HasSubstr("unknown time zone 'Eu\\033[31mrope'"));
  EXPECT_EQ(escape.err.find('\x1b'), std::string::npos);
}

TEST_F(EventPages, TheZoneIsTzsOrTimezones) {
  // The extra arguments go at the end of the same command, so the two ways of naming a zone differ
  // in nothing else.
  const auto dentist = [&](const std::string& zone, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--events=" + kJanuary, "--format=markdown", "1", "2026"};
    args.insert(args.end(), more.begin(), more.end());
    const testing::VelmOutcome run =
        testing::RunShell(dir_.path(), "TZ=" + zone + " exec " + Command(args));
    return Between(run.out, "## <a id=\"Day-2026-01-05", "## ");
  };
  // The event is at 09:30 UTC: Kolkata is 5:30 ahead, which gives 15:00, and New York in January
  // is 5 hours behind, which gives 04:30. The second check has TZ and --timezone disagree, and the
  // option wins.
  const std::vector<std::string> kolkata = {"", "- 15:00–15:30 Dentist (Main St)", ""};
  EXPECT_EQ(dentist("Asia/Kolkata", {}), kolkata);
  EXPECT_EQ(dentist("UTC", {"--timezone=Asia/Kolkata"}), kolkata);
  EXPECT_EQ(dentist("America/New_York", {}),
            (std::vector<std::string>{"", "- 04:30–05:00 Dentist (Main St)", ""}));
}

// The dialogue reads its month's events from the files it was given.
TEST_F(EventPages, TheDialoguesFileHasTheMonthsEvents) {
  const std::string file = testing::DialogueFile(dir_.path(), "1", "2026", "JAN.TXT",
                                                 {"--events=" + kJanuary, "--line-ends=lf"});
  EXPECT_THAT(file, HasSubstr("Mo 5 -- \n  09:30–10:00 Dentist (Main St)\n"));
}

// libical and what it brings are loaded only for --events.
TEST_F(EventPages, OnlyEventsLoadTheCalendarLibraries) {
  // LD_DEBUG=libs makes the dynamic loader report on standard error, with a "calling init" line
  // for a library it starts. The order of the redirections matters: standard error is sent to the
  // pipe first, then standard output is dropped; the other way round both would be lost.
  const auto loaded = [&](const std::string& command) {
    return testing::RunShell(dir_.path(),
                             "LD_DEBUG=libs " + command + " 2>&1 >/dev/null | grep 'calling init'")
        .out;
  };
  const std::string velm = testing::ShellQuote(testing::kVelmBinary);
  // These are the keys for the run that takes its input from a file: three answers, each ended by
  // a carriage return.
  std::ofstream(dir_ / "keys") << "1\r2000\rCAL.TXT\r";
  EXPECT_THAT(loaded(velm + " --events=" + testing::ShellQuote(kJanuary) + " 1 2026 -o F"),
              AllOf(HasSubstr("velm-events.so"), HasSubstr("libical.so")));
  for (const std::string& command : {velm + " 1 2000 -o F", velm + " 2026 -o F",
                                     velm + " --format=org 2026 -o F", velm + " < keys"}) {
    SCOPED_TRACE(command);
    const std::string libraries = loaded(command);
    // Finding libc proves that the loader's report was captured, so the absences checked next
    // cannot come from empty output.
    EXPECT_THAT(libraries, HasSubstr("libc.so"));
    for (const char* library : {"velm-events", "libical", "libicu", "glib", "libdb"}) {
      EXPECT_THAT(libraries, Not(HasSubstr(library)));
    }
  }
}

}  // namespace
}  // namespace velm
