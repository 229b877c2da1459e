// Folders of day and week notes read by the readers their users have:
// PyYAML and pandoc read every markdown note's front matter and links
// (tests/document/readers/notes_folder.py, with Python's datetime as the
// oracle of dates and ISO weeks), and Emacs opens the org notes, with
// their events in org-agenda on their days
// (tests/document/readers/org_agenda_days.el).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/tab_rows.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::RunVelm;
using testing::ScratchDir;
using testing::VelmOutcome;

const std::string kCalendar = VELM_SOURCE_DIR "/tests/events/pages/january.ics";
const std::string kReaders = VELM_SOURCE_DIR "/tests/document/readers/";

// Runs notes_folder.py on the folder; returns its report, having checked
// it found no fault in the count of notes expected.
void ExpectReadersAgree(const ScratchDir& folder, int notes) {
  const testing::CommandResult read = testing::RunCommand(
      {"/usr/bin/python3", kReaders + "notes_folder.py", folder.path().string()});
  if (read.status == 77) {
    if (testing::UnderCi()) FAIL() << "PyYAML or pandoc is not installed";
    GTEST_SKIP() << "PyYAML or pandoc is not installed (scripts/install-deps test: python3-yaml, "
                    "pandoc)";
  }
  EXPECT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out, "notes " + std::to_string(notes) + "\n");
}

// A year of day and week notes (2026 has 53 ISO weeks) with events, body
// lines and relative links; then wiki links; then the days around year 1,
// whose dates before it no YAML reader can take for dates.
TEST(NotesReaders, EveryMarkdownNoteReadsAsYamlAndPandocAndEveryLinkResolves) {
  struct Row {
    std::vector<std::string> args;
    int notes;
  };
  const std::vector<Row> rows = {
      {{"--timezone=UTC", "--events=" + kCalendar, "--body=- [ ] $1 *not* a: b", "2026"}, 365 + 53},
      {{"--links=wiki", "--day=%A %-d %B [%j]", "-n", "3", "12", "2025"}, 90 + 13},
      {{"-n", "2", "12", "0", "--body=# x"}, 62 + 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.back());
    ScratchDir folder("velm-notes-readers");
    std::vector<std::string> args = row.args;
    args.insert(args.end(),
                {"--split", "-o", "daily/%Y/%Y-%m-%d.md", "-o", "weekly/week %G-W%V.md"});
    const VelmOutcome run = RunVelm(folder.path().string(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectReadersAgree(folder, row.notes);
  }
}

// January 2026's org notes, day and week, in the agenda: each day lists
// from its day note and from its week note exactly the calendar's events
// of that day (written out from the calendar by hand); every note has its
// title and every file link names a note that is there.
TEST(NotesReaders, OrgNotesShowTheirEventsInTheAgendaOnTheirDays) {
  VELM_REQUIRE_PROGRAM("emacs", "emacs-nox");
  ScratchDir folder("velm-notes-org");
  const VelmOutcome run = RunVelm(
      folder.path().string(), {"--timezone=UTC", "--events=" + kCalendar, "--body=text", "jan",
                               "2026", "--split", "-o", "d/%Y-%m-%d.org", "-o", "w/%G-W%V.org"});
  ASSERT_EQ(run.status, 0) << run.err;
  const testing::CommandResult agenda = testing::RunCommand(
      {"sh", "-c",
       "exec emacs --batch -Q -l " + testing::ShellQuote(kReaders + "org_agenda_days.el") + " " +
           testing::ShellQuote(folder.path().string()) + " 2025-12-29 35 </dev/null"});
  ASSERT_EQ(agenda.status, 0);
  const std::map<std::string, std::multiset<std::string>> expected = {
      {"2026-01-05", {"Dentist| 9:30-10:00"}}, {"2026-01-09", {"Party|22:00......"}},
      {"2026-01-10", {"Party| 0:00-2:00"}},    {"2026-01-12", {"Standup| 8:00-8:15"}},
      {"2026-01-19", {"Standup| 8:00-8:15"}},  {"2026-01-20", {"markup|12:00-13:00"}},
      {"2026-01-21", {"Call|15:00......"}},    {"2026-01-22", {"Line one Line two|"}},
      {"2026-01-26", {"Standup| 8:00-8:15"}},  {"2026-01-30", {"Ski trip|"}},
      {"2026-01-31", {"Ski trip|"}},           {"2026-02-01", {"Ski trip|"}},
  };
  std::map<std::string, std::multiset<std::string>> by_day_note, by_week_note;
  std::set<std::string> titled;
  int links = 0;
  for (const std::vector<std::string>& row : testing::TabRows(agenda.out)) {
    if (row.size() == 3 && row[0] == "title") {
      EXPECT_FALSE(row[2].empty()) << row[1];
      titled.insert(row[1]);
      continue;
    }
    if (row.size() == 4 && row[0] == "link") {
      EXPECT_EQ(row[3], "1") << row[1] << " links to " << row[2];
      ++links;
      continue;
    }
    ASSERT_EQ(row.size(), 4u);
    // The markup event's text is velm's escaped summary: its first word
    // stands for it.
    std::string text = row[2].find("bold") != std::string::npos ? "markup" : row[2];
    (row[1].starts_with("d/") ? by_day_note : by_week_note)[row[0]].insert(text + "|" + row[3]);
  }
  auto january = expected;
  january.erase("2026-02-01");  // no day note: the run is January's
  EXPECT_EQ(by_day_note, january);
  EXPECT_EQ(by_week_note, expected);
  EXPECT_EQ(titled.size(), 31u + 5u);
  // Each day note links to the days either side and its week but at the
  // run's ends; each week note to its days and neighbours.
  EXPECT_EQ(links, (31 * 3 - 2) + (31 + 5 * 2 - 2));
}

}  // namespace
}  // namespace velm
