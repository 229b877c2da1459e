// The bash completion script, run by bash itself: what it offers for each
// kind of word, and that it, --help and the manual page name the same
// options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/option_table.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::RunShell;
using testing::ScratchDir;
using testing::ShellQuote;

const std::string kScript = std::string(VELM_SOURCE_DIR) + "/completion/velm";

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    std::ofstream(dir_ / "journal.txt") << "";
    std::filesystem::create_directory(dir_.path() / "jottings");
  }
  // Completes the last word of the line as bash would (a line ending in a
  // blank completes an empty word); bash splits words at "=", as it does by
  // default.
  std::vector<std::string> Complete(const std::string& line) {
    const std::string script = "source " + ShellQuote(kScript) +
                               "\n"
                               "line=$1\n"
                               "read -ra COMP_WORDS <<< \"$line\"\n"
                               "[[ $line == *' ' ]] && COMP_WORDS+=('')\n"
                               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               "_velm\n"
                               "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    const auto outcome =
        RunShell(dir_.path().string(), "bash -c " + ShellQuote(script) + " _ " + ShellQuote(line));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return Words(outcome.out);
  }
  ScratchDir dir_{"velm-completion"};
};

using List = std::vector<std::string>;

TEST_F(Completion, OffersOptionsTheirValuesFilesAndMonthNames) {
  struct Case {
    std::string line;
    List offered;
  };
  const List months{"january", "february", "march",     "april",   "may",      "june",
                    "july",    "august",   "september", "october", "november", "december"};
  const std::vector<Case> cases = {
      {"velm --no", {"--no-clobber"}},
      {"velm --mo", {"--months", "--monday"}},
      {"velm -V", {"-V"}},
      {"velm --format = ", {"text", "markdown", "org", "pdf"}},
      {"velm --format=pdf --paper ",
       {"a4", "letter", "a5", "remarkable", "remarkable-paper-pro", "kindle-scribe",
        "supernote-a6x", "boox-note-air"}},
      {"velm --format=pdf --paper=su", {"supernote-a6x"}},
      {"velm --format=pdf --hand ", {"right", "left"}},
      {"velm --paper = l", {"letter"}},
      {"velm --format = m", {"markdown"}},
      {"velm --format m", {"markdown"}},
      {"velm --line-ends = c", {"crlf"}},
      {"velm --links ", {"relative", "wiki"}},
      {"velm --format=markdown --anchors = a", {"attributes"}},
      {"velm --format=org --day-stamps in", {"inactive"}},
      {"velm --template jou", {"journal.txt"}},
      {"velm --events = jot", {"jottings"}},
      {"velm -o jo", {"jottings", "journal.txt"}},
      {"velm --output = jou", {"journal.txt"}},
      {"velm 2000 --split -o j", {"jottings", "journal.txt"}},
      {"velm ", months},
      {"velm ma", {"march", "may"}},
      {"velm MA", {"march", "may"}},
      {"velm -n 3 ju", {"june", "july"}},
      {"velm -m -o journal.txt ", months},
      {"velm --body x ", months},
      {"velm -- ", months},
      // A YEAR, the value of -n, --day or --body: nothing to offer.
      {"velm mar ", {}},
      {"velm 2000 ", {}},
      {"velm -n ", {}},
      {"velm --day = ", {}},
      // The day format's conversions, after a "%".
      {"velm --day = %G", {"%G"}},
      {"velm --day %A_%-", {"%A_%-d", "%A_%-e", "%A_%-m", "%A_%-j", "%A_%-V"}},
      {"velm --body ", {}},
      // After "--" a word with a "-" is an argument (a negative year).
      {"velm -- -", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.line + "]");
    List got = Complete(c.line);
    List want = c.offered;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

// Every zone offered for --timezone is one velm takes: the zone data's
// folder holds files that are no zone.
TEST_F(Completion, OffersOnlyTheZonesVelmTakes) {
  std::ofstream(dir_ / "cal.ics") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";
  const List zones = Complete("velm --events cal.ics --timezone ");
  ASSERT_GE(zones.size(), 10u) << "no zone data in /usr/share/zoneinfo";
  std::string loop = "for zone in";
  for (const std::string& zone : zones) loop += " " + ShellQuote(zone);
  loop += "; do " + ShellQuote(testing::kVelmBinary) +
          " --events=cal.ics --timezone=\"$zone\" 1 2026 > /dev/null 2>&1 || echo \"$zone\"; done";
  EXPECT_EQ(RunShell(dir_.path().string(), loop).out, "");
}

// A value given after its option, as the next word or after "=", is no
// MONTH: the month names are offered next, for every option that takes one.
TEST_F(Completion, SkipsTheValueOfEveryOptionThatTakesOne) {
  const List months = Complete("velm ");
  ASSERT_EQ(months.size(), 12u);
  for (const OptionRow& row : kOptionTable) {
    if (row.has_arg != required_argument) continue;
    std::vector<std::string> names{std::string("--") + row.name};
    if (row.code < 128) names.push_back(std::string("-") + static_cast<char>(row.code));
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(Complete("velm " + name + " v "), months);
      if (name.starts_with("--")) {
        EXPECT_EQ(Complete("velm " + name + " = v "), months);
      }
    }
  }
}

// Every option velm knows is listed by --help, offered by the completion
// and described in the manual page, and none of them names another.
TEST_F(Completion, HelpTheManualPageAndTheCompletionNameTheSameOptions) {
  const std::string help =
      RunShell(dir_.path().string(), ShellQuote(testing::kVelmBinary) + " --help").out;
  std::set<std::string> listed;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // An option's line: two blanks, then "-x, --name" or "--name".
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos || first < 2 || line[first] != '-') continue;
    std::istringstream words(line.substr(first));
    for (std::string word; words >> word;) {
      if (word.back() == ',') word.pop_back();
      if (word.size() < 2 || word[0] != '-') break;
      listed.insert(word.substr(0, word.find_first_of("=[")));
    }
  }
  ASSERT_GE(listed.size(), 10u) << help;
  std::set<std::string> known;
  for (const OptionRow& row : kOptionTable) {
    known.insert(std::string("--") + row.name);
    if (row.code < 128) known.insert(std::string("-") + static_cast<char>(row.code));
  }
  EXPECT_EQ(listed, known) << "--help and the option table";

  const std::string script = testing::ReadFile(kScript);
  const auto start = script.find("_velm_options='");
  ASSERT_NE(start, std::string::npos);
  const auto end = script.find('\'', start + 15);
  const List offered_list = Words(script.substr(start + 15, end - start - 15));
  const std::set<std::string> offered(offered_list.begin(), offered_list.end());
  EXPECT_EQ(offered, listed);

  const auto page =
      RunShell(dir_.path().string(), "groff -man -Tascii -P-cbou -rHY=0 -rLL=200n " +
                                         ShellQuote(std::string(VELM_SOURCE_DIR) + "/doc/velm.1"));
  if (page.status != 0) GTEST_SKIP() << "groff is not installed";
  // A name as a whole word: "--day" is not found in "--day-stamps".
  for (const std::string& option : listed) {
    bool found = false;
    for (auto at = page.out.find(option); !found && at != std::string::npos;
         at = page.out.find(option, at + 1)) {
      const char next = page.out[at + option.size()];
      found = !(std::isalnum(static_cast<unsigned char>(next)) || next == '-');
    }
    EXPECT_TRUE(found) << option << " in the manual page";
  }
}

// The manual page names where each install puts the completion: the
// Debian package under /usr, cmake --install under /usr/local, and the
// package that loads it. Where that is comes from a real install.
TEST_F(Completion, TheManualPageNamesWhereTheInstallsPutIt) {
  const std::string prefix = dir_ / "prefix";
  const auto installed =
      RunShell(dir_.path().string(), "cmake --install " + ShellQuote(VELM_BINARY_DIR) +
                                         " --prefix " + ShellQuote(prefix) + " > /dev/null");
  ASSERT_EQ(installed.status, 0) << installed.err;
  std::string where;  // the completion's path in the prefix
  for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix)) {
    if (entry.is_regular_file() && testing::ReadFile(entry.path()) == testing::ReadFile(kScript)) {
      where = entry.path().string().substr(prefix.size());
    }
  }
  ASSERT_FALSE(where.empty()) << "no completion installed";
  std::string page = testing::ReadFile(std::string(VELM_SOURCE_DIR) + "/doc/velm.1");
  for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
  const auto files = page.find(".SH FILES");
  ASSERT_NE(files, std::string::npos);
  const std::string section = page.substr(files, page.find(".SH", files + 1) - files);
  const std::string folder = where.substr(0, where.rfind('/'));
  EXPECT_NE(section.find("/usr" + where), std::string::npos) << section;
  EXPECT_NE(section.find("/usr/local" + folder), std::string::npos) << section;
  EXPECT_NE(section.find(".B bash-completion\n"), std::string::npos) << "the package that loads it";
}

}  // namespace
}  // namespace velm
