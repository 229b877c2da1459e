// The command line's documents, through the real binary: each month's
// document is the dialogue's file for the same answers, byte for byte, and
// its days are the calendar's (std::chrono as an independent oracle).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/tmux_session.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::DialogueFile;
using testing::RunVelm;
using testing::ScratchDir;
using testing::VelmOutcome;

// Returns the journal a month must have: after the heading, one line per day
// with the weekday's two letters, the day and " -- ", ended CR CR LF, then
// one more CR CR LF. Worked out with std::chrono alone.
std::string ExpectedJournal(int month, int year) {
  using namespace std::chrono;
  static constexpr std::array<const char*, 7> kDays{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  const year_month first{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)}};
  const unsigned days = static_cast<unsigned>((year_month_day_last{first / last}).day());
  const weekday start{sys_days{first / 1}};
  std::string journal;
  for (unsigned d = 1; d <= days; ++d) {
    journal += std::string(kDays[(start + std::chrono::days{d - 1}).c_encoding()]) + " " +
               std::to_string(d) + " -- \r\r\n";
  }
  return journal + "\r\r\n";
}

unsigned FirstWeekday(int month, int year) {
  using namespace std::chrono;
  return weekday{sys_days{std::chrono::year{year} / static_cast<int>(month) / 1}}.c_encoding();
}

class Documents : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  VelmOutcome Velm(const std::vector<std::string>& args) { return RunVelm(Folder(), args); }
  std::string Folder() const { return dir_.path().string(); }

  ScratchDir dir_{"velm-documents"};
};

struct MonthRow {
  std::string month_arg;  // as given on the command line
  std::string year_arg;
  std::string month_keys;  // the dialogue's answers for the same month
  std::string year_keys;
  int month;  // the month and year they name
  int year;
};

TEST_F(Documents, EachMonthIsTheDialoguesFileForTheSameAnswers) {
  const std::vector<MonthRow> rows = {
      {"1", "2000", "1", "2000", 1, 2000},
      {"2", "2000", "2", "2000", 2, 2000},         // leap: divisible by 400
      {"feb", "1900", "2", "1900", 2, 1900},       // not leap: divisible by 100
      {"FEBRUARY", "2024", "2", "2024", 2, 2024},  // leap: divisible by 4
      {"Febuary", "2023", "2", "2023", 2, 2023},
      {"2", "0", "2", "0000", 2, 0},  // the year 0 is a leap year
      {"2", "-4", "2", "-004", 2, -4},
      {"2", "-100", "2", "-100", 2, -100},
      {"2", "-400", "2", "-400", 2, -400},
      {"3", "5", "3", "0005", 3, 5},
      {"03", "0005", "3", "0005", 3, 5},
      {"mar", "-5", "3", "-005", 3, -5},
      {"1", "-999", "1", "-999", 1, -999},
      {"12", "9999", "12", "9999", 12, 9999},
      {"Sep", "1752", "9", "1752", 9, 1752},
      {"10", "1582", "10", "1582", 10, 1582},
      {"march", "2026", "3", "2026", 3, 2026},
      {"apr", "+2026", "4", "2026", 4, 2026},
      {"may", "2026", "5", "2026", 5, 2026},
      {"jun", "2026", "6", "2026", 6, 2026},
      {"July", "999", "7", "0999", 7, 999},
      {"aug", "2026", "8", "2026", 8, 2026},
      {"nov", "-1", "11", "-001", 11, -1},
  };
  std::set<unsigned> first_weekdays;
  for (const MonthRow& row : rows) {
    SCOPED_TRACE(row.month_arg + " " + row.year_arg);
    const std::string dialogue = DialogueFile(Folder(), row.month_keys, row.year_keys);
    ASSERT_FALSE(dialogue.empty());
    const VelmOutcome outcome = Velm({row.month_arg, row.year_arg});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, dialogue);
    const std::string journal = ExpectedJournal(row.month, row.year);
    ASSERT_GE(outcome.out.size(), journal.size());
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - journal.size()), journal);
    first_weekdays.insert(FirstWeekday(row.month, row.year));
  }
  EXPECT_EQ(first_weekdays.size(), 7u) << "the table starts a month on every weekday";
}

// With page options the command line's document is still the dialogue's file
// for the same answers and options.
TEST_F(Documents, PageOptionsShapeBothModesAlike) {
  const std::vector<std::vector<std::string>> option_sets = {
      {"-m"},
      {"-w", "--line-ends=lf"},
      {"--monday", "--week-numbers", "--line-ends=crlf", "--day=%A %e", "--body=- [ ] "},
      {"--format=markdown", "-m", "-w", "--body=- [ ] "},
      {"--format=org", "--day=%d.%m.%Y", "--body=Notes"},
      {"--locale=C", "-m", "-w"},  // the locale's dates, through the module
      {"--locale=C", "--format=org", "-w"},
  };
  for (const auto& options : option_sets) {
    for (const MonthRow& row :
         {MonthRow{"2", "2021", "2", "2021", 2, 2021}, MonthRow{"1", "2000", "1", "2000", 1, 2000},
          MonthRow{"dec", "-5", "12", "-005", 12, -5}}) {
      std::vector<std::string> args = options;
      args.push_back(row.month_arg);
      args.push_back(row.year_arg);
      SCOPED_TRACE(::testing::PrintToString(args));
      const VelmOutcome outcome = Velm(args);
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(DialogueFile(Folder(), row.month_keys, row.year_keys, "PAGE", options),
                outcome.out);
      EXPECT_NE(outcome.out, Velm({row.month_arg, row.year_arg}).out);
    }
  }
}

// The static binary reads the names of installed locales; one that is not
// installed is a usage error naming it.
// A markdown body's code block is closed only by a fence line that
// CommonMark takes for one: at most three blanks before it and nothing but
// blanks after it. Any other leaves it open, and the body is refused before
// a file is made.
TEST_F(Documents, AMarkdownBodysFenceClosesOnlyOnAClosingLine) {
  struct Case {
    const char* closing;
    int status;
  };
  for (const Case c : {Case{"    ```", 2}, Case{"``` x", 2}, Case{"\t```", 2}, Case{"   ```  ", 0},
                       Case{"````", 0}}) {
    SCOPED_TRACE(c.closing);
    const VelmOutcome outcome =
        Velm({"--format=markdown", "--body=```", "--body=code", std::string("--body=") + c.closing,
              "1", "2026", "-o", "fence.md"});
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_EQ(std::filesystem::exists(Folder() + "/fence.md"), c.status == 0);
    if (c.status != 0) {
      EXPECT_NE(outcome.err.find("open a code block (```) that they do not close"),
                std::string::npos)
          << outcome.err;
    }
    std::filesystem::remove(Folder() + "/fence.md");
  }
}

TEST_F(Documents, LocaleNamesInTheBinary) {
  VELM_REQUIRE_LOCALE("de_DE.UTF-8");
  const VelmOutcome german = Velm({"--locale=de_DE.UTF-8", "--format=org", "3", "2024"});
  EXPECT_EQ(german.status, 0);
  EXPECT_TRUE(german.out.starts_with("#+OPTIONS: toc:nil\n* März 2024\n")) << german.out;
  EXPECT_NE(german.out.find("\n** Freitag, 1. März 2024 <2024-03-01 Fr>\n"), std::string::npos);
  const VelmOutcome from_lc_time = testing::RunShell(
      Folder(), "LC_ALL= LC_TIME=de_DE.UTF-8 " + testing::ShellQuote(testing::kVelmBinary) +
                    " --locale 3 2024");
  EXPECT_EQ(from_lc_time.status, 0);
  EXPECT_NE(from_lc_time.out.find("Tag für Tag im März 2024\r\n"), std::string::npos);
  EXPECT_NE(from_lc_time.out.find("\r\nFr 1 -- \r\n"), std::string::npos);

  const VelmOutcome missing = Velm({"--locale=xx_NOWHERE.UTF-8", "2024"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "velm: locale 'xx_NOWHERE.UTF-8' is not installed\n"
            "usage: velm [OPTION]... [[MONTH] YEAR]\n");
}

// A locale the system lacks is a run-time error (status 1) that says how to
// add it; the command it gives, run as it says (into a folder of the test's
// own, which LOCPATH then names, rather than the system's archive), makes
// velm write the page with the locale's names, as date(1) gives them.
TEST_F(Documents, AMissingLocaleSaysHowToAddIt) {
  std::string name;
  for (const char* candidate : {"nl_NL.UTF-8", "sv_SE.UTF-8", "it_IT.UTF-8", "pt_BR.UTF-8"}) {
    if (!testing::LocaleInstalled(candidate)) {
      name = candidate;
      break;
    }
  }
  if (name.empty()) GTEST_SKIP() << "every candidate locale is installed";
  const VelmOutcome missing = Velm({"--locale=" + name, "1", "2026"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  const std::string opening = "velm: locale '" + name + "' is not installed (add it with '";
  ASSERT_TRUE(missing.err.starts_with(opening)) << missing.err;
  EXPECT_NE(missing.err.find("'sudo dpkg-reconfigure locales')\n"), std::string::npos)
      << missing.err;
  EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
  std::string command = missing.err.substr(opening.size());
  command.resize(command.find('\''));
  ASSERT_TRUE(command.starts_with("sudo localedef ") && command.ends_with(" " + name)) << command;
  if (!std::filesystem::exists("/usr/share/i18n/locales/" + name.substr(0, 5))) {
    if (testing::UnderCi()) FAIL() << "the locales package is not installed";
    GTEST_SKIP() << "no locale sources (the locales package)";
  }
  command = command.substr(5, command.size() - 5 - name.size()) + "loc/" + name;
  const VelmOutcome added = testing::RunShell(Folder(), "mkdir loc && " + command);
  ASSERT_EQ(added.status, 0) << command << ": " << added.err;
  const VelmOutcome page =
      testing::RunShell(Folder(), "LOCPATH=loc " + testing::ShellQuote(testing::kVelmBinary) +
                                      " --locale=" + name + " --format=markdown 1 2026");
  EXPECT_EQ(page.status, 0) << page.err;
  const std::string month =
      testing::RunShell(Folder(), "LOCPATH=loc LC_ALL=" + name + " date -d 2026-01-15 +%B").out;
  ASSERT_GT(month.size(), 1u);
  EXPECT_NE(page.out.find(month.substr(0, month.size() - 1)), std::string::npos) << page.out;
}

// A year is its twelve months one after another, -n N months from MONTH
// YEAR on (across a new year), the same bytes to standard output, to "-o -"
// and to a file.
TEST_F(Documents, SeveralMonthsAreTheMonthDocumentsOneAfterAnother) {
  const auto month = [&](int m, int y) { return Velm({std::to_string(m), std::to_string(y)}).out; };
  std::string year_2000;
  for (int m = 1; m <= 12; ++m) year_2000 += month(m, 2000);
  const VelmOutcome whole = Velm({"2000"});
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.out, year_2000);

  const std::string expected = month(11, -1) + month(12, -1) + month(1, 0) + month(2, 0);
  EXPECT_EQ(Velm({"-n", "4", "nov", "-1"}).out, expected);
  EXPECT_EQ(Velm({"--months=4", "-o", "-", "11", "-1"}).out, expected);
  const VelmOutcome to_file = Velm({"-n4", "11", "-1", "-o", "four.txt"});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(to_file.err, "");
  EXPECT_EQ(dir_.Read("four.txt"), expected);

  EXPECT_EQ(Velm({"-n", "2", "-o", "-", "-999"}).out, month(1, -999) + month(2, -999));
  EXPECT_EQ(Velm({"--", "-n", "1", "12", "9999"}).status, 2) << "after --, -n is an argument";
  EXPECT_EQ(Velm({"-n", "1", "12", "9999"}).out, month(12, 9999));
}

// The dialogue's file for a name relative to the folder and velm's -o of the
// same month must match in a folder of their own: nothing but the document
// is written, and no temporary file stays.
TEST_F(Documents, AFileRunLeavesOnlyTheFile) {
  ASSERT_EQ(Velm({"1", "2000", "-o", "cal.txt"}).status, 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"cal.txt"});
  EXPECT_EQ(dir_.Read("cal.txt").size(), 662u);
}

// At a terminal the document is all velm writes: no banner, no screen
// codes, the terminal's settings never changed.
TEST_F(Documents, AtATerminalTheDocumentIsAllThatIsWritten) {
  VELM_REQUIRE_TMUX();
  testing::TmuxSession pane(testing::ShellQuote(testing::kVelmBinary) + " mar 2026");
  ASSERT_TRUE(pane.ok()) << pane.error();
  ASSERT_TRUE(pane.WaitForExit());
  EXPECT_EQ(pane.ExitStatus(), 0);
  EXPECT_EQ(pane.SttyAfter(), pane.SttyBefore());
  EXPECT_TRUE(pane.WrapOn());
  // The lines of the document, CR and all, as a terminal shows them.
  std::vector<std::string> expected;
  std::string line;
  for (const char ch : Velm({"mar", "2026"}).out) {
    if (ch == '\r') continue;
    if (ch != '\n') {
      line += ch;
      continue;
    }
    expected.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    line.clear();
  }
  const auto without_empty_tail = [](std::vector<std::string> lines) {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  };
  expected = without_empty_tail(expected);
  const std::vector<std::string> shown = without_empty_tail(pane.Screen());
  ASSERT_GE(shown.size(), 20u);
  ASSERT_LE(shown.size(), expected.size());
  EXPECT_EQ(shown, std::vector<std::string>(expected.end() - static_cast<long>(shown.size()),
                                            expected.end()));
}

// The manual page's examples, run as printed (with velm from the build):
// next month from date(1), a year split into files, a month into a pipe.
TEST_F(Documents, TheManualPagesExamplesDoWhatTheySay) {
  const testing::VelmOutcome page = testing::RunShell(
      Folder(), "groff -man -Tascii -P-cbou -rHY=0 -rLL=200n " +
                    testing::ShellQuote(std::string(VELM_SOURCE_DIR) + "/doc/velm.1"));
  if (page.status != 0) GTEST_SKIP() << "groff is not installed";
  const std::string next = "velm $(date -d \"$(date +%Y-%m-15) +1 month\" '+%m %Y') -o next.txt";
  const std::string split = "velm 2026 --split -o 'journal-%Y-%m.txt'";
  const std::string pipe = "velm feb 2024 | tr -d '\\r' | more";
  for (const std::string& example : {next, split, pipe}) {
    EXPECT_NE(page.out.find(example), std::string::npos) << example;
  }
  const std::string velm = "velm() { " + testing::ShellQuote(testing::kVelmBinary) + " \"$@\"; }\n";

  ASSERT_EQ(testing::RunShell(Folder(), velm + next).status, 0);
  using namespace std::chrono;
  const year_month_day today{floor<days>(system_clock::now())};
  const year_month then = year_month{today.year(), today.month()} + months{1};
  EXPECT_EQ(dir_.Read("next.txt"), Velm({std::to_string(static_cast<unsigned>(then.month())),
                                         std::to_string(static_cast<int>(then.year()))})
                                       .out);

  ASSERT_EQ(testing::RunShell(Folder(), velm + split).status, 0);
  for (int m = 1; m <= 12; ++m) {
    const std::string name =
        std::string("journal-2026-") + (m < 10 ? "0" : "") + std::to_string(m) + ".txt";
    EXPECT_EQ(dir_.Read(name), Velm({std::to_string(m), "2026"}).out) << name;
  }

  // more, with standard output not a terminal, copies its input.
  const testing::VelmOutcome piped = testing::RunShell(Folder(), velm + pipe);
  EXPECT_EQ(piped.status, 0);
  std::string without_cr = Velm({"2", "2024"}).out;
  std::erase(without_cr, '\r');
  EXPECT_EQ(piped.out, without_cr);
}

}  // namespace
}  // namespace velm
