// velm's command line: --help, --version and the usage errors, run as the
// real binary with standard input from /dev/null; and the manual page, which
// must render without warnings and agree with --help and the README.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

using testing::RunCommand;
using testing::ShellQuote;
using testing::TmuxSession;

const std::string kVelm = std::string(VELM_BINARY_DIR) + "/velm";
const std::string kManualPage = std::string(VELM_SOURCE_DIR) + "/doc/velm.1";
const std::string kReadme = std::string(VELM_SOURCE_DIR) + "/README.md";

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Returns the version in the project's CMakeLists.txt, or the empty text.
std::string ProjectVersion() {
  const std::string cmake = testing::ReadFile(std::string(VELM_SOURCE_DIR) + "/CMakeLists.txt");
  const std::string marker = "project(velm VERSION ";
  const auto at = cmake.find(marker);
  if (at == std::string::npos) return {};
  const auto start = at + marker.size();
  return cmake.substr(start, cmake.find_first_not_of("0123456789.", start) - start);
}

// Returns the lines of text (without their line ends).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns text with every run of white space made one blank.
std::string Squeezed(const std::string& text) {
  std::string squeezed;
  for (const char ch : text) {
    const bool blank = ch == ' ' || ch == '\n' || ch == '\t';
    if (blank && (squeezed.empty() || squeezed.back() == ' ')) continue;
    squeezed += blank ? ' ' : ch;
  }
  return squeezed;
}

// Returns the part of text from the line that is heading up to the next
// line starting with stop (or the end).
std::string Section(const std::string& text, const std::string& heading, const std::string& stop) {
  const auto start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return {};
  const auto end = text.find("\n" + stop, start + heading.size() + 2);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

class Arguments : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    dir_ = scratch_.path().string();
    std::filesystem::create_directory(dir_ + "/cwd");
  }

  // Runs velm with args in an empty directory of its own; afterwards that
  // directory must still be empty.
  Outcome Velm(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"env", "-C", dir_ + "/cwd", kVelm};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
  }

  // Runs a shell command line.
  Outcome Shell(const std::string& command) { return Run({"sh", "-c", command}); }

  bool CwdEmpty() const { return std::filesystem::is_empty(dir_ + "/cwd"); }
  // The scratch folder; velm runs in its cwd folder.
  const std::string& dir() const { return dir_; }

 private:
  Outcome Run(const std::vector<std::string>& argv) {
    const std::string err = dir_ + "/stderr";
    std::filesystem::remove(err);
    const auto result = RunCommand(argv, err);
    return {result.status, result.out, testing::ReadFile(err)};
  }

  testing::ScratchDir scratch_{"velm-arguments"};
  std::string dir_;
};

TEST_F(Arguments, HelpGivesTheUsageTheKeysAndTheExitStatusesOnStandardOutput) {
  const Outcome help = Velm({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  const std::vector<std::string> lines = Lines(help.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "usage: velm [OPTION]... [[MONTH] YEAR]");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(help.out.back(), '\n');
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_LE(line.size(), 79u);
    EXPECT_TRUE(
        std::all_of(line.begin(), line.end(), [](char ch) { return ch >= 32 && ch < 127; }));
  }
  const std::string text = Squeezed(help.out);
  for (const char* word : {"Left", "Right", "Home", "End", "Backspace", "Delete", "Enter", "Esc",
                           "Up", "Down", "UP", "DN", "-.0123456789"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
  for (const char* status : {"0 when", "1 after", "2 for a usage error", "128+n"}) {
    EXPECT_NE(text.find(status), std::string::npos) << status;
  }
  // Both modes: every form of the command line and every option.
  for (const char* form : {"velm [OPTION]... MONTH YEAR", "velm [OPTION]... YEAR",
                           "velm [OPTION]... -n N MONTH YEAR"}) {
    EXPECT_NE(text.find(form), std::string::npos) << form;
  }
  for (const char* option : {"-o, --output=FILE", "-n, --months=N", "--split", "--no-clobber",
                             "-h, --help", "-V, --version", "%Y", "%m", "%%"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  EXPECT_TRUE(CwdEmpty());
}

// The first line is the project's version; the copyright line is the
// licence file's, and the licence is named.
TEST_F(Arguments, VersionIsTheProjectVersionWithItsCopyrightAndLicence) {
  const std::string version = ProjectVersion();
  ASSERT_FALSE(version.empty());
  std::string copyright;
  for (const std::string& line :
       Lines(testing::ReadFile(std::string(VELM_SOURCE_DIR) + "/LICENSE"))) {
    if (line.rfind("Copyright", 0) == 0) copyright = line;
  }
  ASSERT_FALSE(copyright.empty());
  for (const char* option : {"--version", "-V"}) {
    SCOPED_TRACE(option);
    const Outcome outcome = Velm({option});
    EXPECT_EQ(outcome.status, 0);
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "velm " + version);
    EXPECT_EQ(lines[1], copyright);
    EXPECT_NE(outcome.out.find("License MIT"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(CwdEmpty());
  }
}

// Every kind of usage error, through the real binary: the fault on one line
// after "velm: ", then the usage line; status 2; nothing on standard output,
// no banner, no file.
TEST_F(Arguments, UsageErrorsNameTheFaultThenGiveTheUsageLineWithStatusTwo) {
  const std::string usage = Lines(Velm({"--help"}).out).at(0);
  struct Case {
    std::vector<std::string> args;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {{"-x"}, "invalid option -- 'x'"},
      {{"-v"}, "invalid option -- 'v'"},
      {{"--HELP"}, "unrecognized option '--HELP'"},
      {{"--help=1"}, "option '--help' doesn't allow an argument"},
      {{"1", "2000", "-o"}, "option requires an argument -- 'o'"},
      {{"1", "2000", "--months"}, "option '--months' requires an argument"},
      {{"13", "2000"}, "invalid month '13' (1-12, a month name or its first three letters)"},
      {{"Sept", "2000"}, "invalid month 'Sept' (1-12, a month name or its first three letters)"},
      {{"1", "10000"}, "invalid year '10000' (a whole number from -999 to 9999)"},
      {{"1", "-1000"}, "invalid year '-1000' (a whole number from -999 to 9999)"},
      {{""}, "invalid year '' (a whole number from -999 to 9999)"},
      {{"-"}, "invalid year '-' (a whole number from -999 to 9999)"},
      {{"CAL.TXT"}, "invalid year 'CAL.TXT' (a whole number from -999 to 9999)"},
      {{"may"}, "missing YEAR after the month 'may'"},
      {{"-n", "0", "2000"}, "invalid number of months '0' (a whole number from 1 on)"},
      {{"-n", "2", "dec", "9999"}, "2 months from December 9999 run past December 9999"},
      {{"1", "2000", "x"}, "unexpected argument 'x'"},
      {{"-o", "f.txt"}, "option '-o' needs a MONTH and YEAR, or a YEAR"},
      {{"-n", "3"}, "option '-n' needs a MONTH and YEAR, or a YEAR"},
      {{"--split", "-o", "%m"}, "option '--split' needs a MONTH and YEAR, or a YEAR"},
      {{"--no-clobber"}, "option '--no-clobber' needs a MONTH and YEAR, or a YEAR"},
      {{"2000", "--split"}, "option '--split' needs -o PATTERN naming the files"},
      {{"2000", "--split", "-o", "y%Y.txt"}, "the --split pattern 'y%Y.txt' has no %m"},
      // Each option's bad value, quoted, and an option without its format.
      {{"--format=markdown", "--anchors=id", "2000"}, "invalid anchors 'id' (html or attributes)"},
      {{"--anchors=html", "2000"},
       "option '--anchors' applies to the markdown format only (--format=markdown)"},
      {{"--format=org", "--grid-links=yes", "2000"},
       "option '--grid-links' doesn't allow an argument"},
      {{"--grid-links", "2000"},
       "option '--grid-links' applies to the org format only (--format=org)"},
      {{"--format=org", "--day-stamps=off", "2000"},
       "invalid day stamps 'off' (active or inactive)"},
      {{"--format=pdf", "--paper=b5", "2000"},
       "invalid paper 'b5' (a4, letter, a5, WIDTHxHEIGHTmm of 90 to 1200 mm a side, or a tablet: "
       "see --help)"},
      {{"--format=pdf", "--hand=Left", "2000"}, "invalid hand 'Left' (right or left)"},
      {{"--hand=left", "2000"}, "option '--hand' applies to the pdf format only (--format=pdf)"},
      {{"--format=pdf", "--days-per-page=9", "2000"},
       "invalid number of days per page '9' (1 to 8)"},
      {{"--links=web", "2000"}, "invalid links 'web' (relative or wiki)"},
      {{"--update", "2000"},
       "option '--update' applies to day and week notes (--split -o with a day or week pattern)"},
      {{"--template=", "2000"}, "option '--template': empty file name"},
      {{"--events=", "2000"}, "option '--events': empty file name"},
      {{"--timezone=UTC", "2000"},
       "option '--timezone' needs --events: it is the zone events are shown in"},
      // A name is quoted so that the message stays one readable line: bytes
      // that are not UTF-8 and controls in octal, quotes and backslashes
      // escaped, printable UTF-8 kept.
      {{"--locale=fr\xff", "1", "2000"}, "locale 'fr\\377' is not installed"},
      {{"--locale=a'b\\c\td\xc2\x85"
        "e\xe2\x80\xa8\xc3\xa9",
        "2000"},
       "locale 'a\\'b\\\\c\\td\\302\\205e\\342\\200\\250\xc3\xa9' is not installed"},
      // A terminal or a reader takes C1 controls, as characters or as bytes
      // alone, and the Unicode line and paragraph separators for commands or
      // line breaks.
      {{"--day=%d\xc2\x9b", "1", "2000"},
       "option '--day' holds the control character U+009B (a day line is one line)"},
      {{"--body=x\x9by", "1", "2000"},
       "option '--body' holds the control character 0x9B (give each body line its own --body)"},
      {{"--body=x\xe2\x80\xa8y", "2000"},
       "option '--body' holds the line separator U+2028 (give each body line its own --body)"},
      {{"--format=org", "--day=%A\xe2\x80\xa9"},
       "option '--day' holds the paragraph separator U+2029 (a day line is one line)"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const Outcome outcome = Velm(c.args);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "") << "nothing goes to standard output, no banner";
    EXPECT_EQ(outcome.err, "velm: " + c.fault + "\n" + usage + "\n");
    EXPECT_TRUE(CwdEmpty());
  }
}

TEST_F(Arguments, HelpAndVersionFailWithStatusOneWhenStandardOutputCannotBeWritten) {
  struct Redirection {
    const char* shell;
    const char* reason;
  };
  for (const char* option : {"--help", "--version"}) {
    for (const Redirection r : {Redirection{"> /dev/full", "No space left on device"},
                                Redirection{">&-", "Bad file descriptor"}}) {
      SCOPED_TRACE(std::string(option) + " " + r.shell);
      const Outcome outcome = Shell(ShellQuote(kVelm) + " " + option + " " + r.shell);
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.err, std::string("velm: write error: ") + r.reason + "\n");
    }
  }
}

// Runs the dialogue in dir with the answers as standard input, standard
// output a pipe whose reading end is already closed and standard error to
// err_path; returns its exit status (128 + n after signal n).
int DialogueIntoAClosedPipe(const std::string& dir, const std::string& answers_path,
                            const std::string& err_path) {
  int out[2];
  if (pipe(out) != 0) return -1;
  close(out[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(answers_path.c_str(), O_RDONLY);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err, 2);
    testing::CloseFrom(3);
    signal(SIGPIPE, SIG_DFL);  // velm must not die of it all the same
    execl(kVelm.c_str(), kVelm.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A dialogue whose standard output cannot be written ends with status 1 and
// says why on standard error, in one line, as --help does.
TEST_F(Arguments, TheDialogueSaysSoWhenStandardOutputCannotBeWritten) {
  const std::string answers = dir() + "/answers";
  std::ofstream(answers, std::ios::binary) << "1\r2000\rOUT.TXT\r";
  struct Redirection {
    const char* shell;
    const char* reason;
  };
  for (const Redirection r : {Redirection{"> /dev/full", "No space left on device"},
                              Redirection{">&-", "Bad file descriptor"}}) {
    SCOPED_TRACE(r.shell);
    const Outcome outcome = Shell("cd " + ShellQuote(dir() + "/cwd") + " && " + ShellQuote(kVelm) +
                                  " < " + ShellQuote(answers) + " " + r.shell);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, std::string("velm: write error: ") + r.reason + "\n");
  }
  const std::string err = dir() + "/pipe.err";
  EXPECT_EQ(DialogueIntoAClosedPipe(dir() + "/cwd", answers, err), 1);
  EXPECT_EQ(testing::ReadFile(err), "velm: write error: Broken pipe\n");
}

// ---------------------------------------------------------------------------
// The manual page.

// Returns whether program can be run (found in PATH).
bool Available(const std::string& program) {
  return RunCommand({"sh", "-c", "command -v " + program + " >/dev/null"}).status == 0;
}

TEST_F(Arguments, ManualPageRendersWithoutWarnings) {
  if (!Available("groff")) GTEST_SKIP() << "groff is not installed";
  const Outcome groff = Shell("groff -man -Tutf8 -ww -z " + ShellQuote(kManualPage));
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.err, "");
  if (!Available("man")) return;
  const Outcome man = Shell("MANWIDTH=80 man -l --warnings " + ShellQuote(kManualPage));
  EXPECT_EQ(man.status, 0);
  EXPECT_EQ(man.err, "");
  EXPECT_NE(man.out.find("velm [OPTION]... -n N MONTH YEAR"), std::string::npos) << man.out;
}

// The manual page and --help name the same keys and answers, the manual
// page and the README the same exit statuses, and the page the project's
// version. The keys, file-name rules and statuses are spelt out once, in the
// manual page, which the README points to.
TEST_F(Arguments, ManualPageHelpAndReadmeAgree) {
  if (!Available("groff")) GTEST_SKIP() << "groff is not installed";
  // Plain ASCII, no hyphenation, long lines.
  const Outcome rendered =
      Shell("groff -man -Tascii -P-cbou -rHY=0 -rLL=200n " + ShellQuote(kManualPage));
  ASSERT_EQ(rendered.status, 0);
  const std::string page = rendered.out;
  EXPECT_NE(page.find("velm " + ProjectVersion()), std::string::npos) << "version in the footer";
  for (const char* heading :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "KEYS", "FILE NAMES", "ENVIRONMENT", "FILES",
        "EXIT STATUS", "EXAMPLES", "BUGS", "AUTHORS", "SEE ALSO"}) {
    EXPECT_NE(page.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
  }
  const std::string keys = Squeezed(Section(page, "KEYS", "FILES"));
  const std::string statuses = Squeezed(Section(page, "EXIT STATUS", "EXAMPLES"));
  const std::string help = Squeezed(Velm({"--help"}).out);
  const std::string readme = testing::ReadFile(kReadme);
  const std::string readme_statuses = Squeezed(Section(readme, "## Exit status", "## "));
  ASSERT_FALSE(keys.empty() || statuses.empty() || readme_statuses.empty());
  EXPECT_EQ(readme.find("## Editing keys"), std::string::npos) << "a second copy of the keys";
  EXPECT_NE(readme.find("`man velm`"), std::string::npos) << "the README points to the manual";
  EXPECT_NE(Section(page, "ENVIRONMENT", "FILES").find("ESCDELAY"), std::string::npos);
  EXPECT_NE(Squeezed(Section(page, "SEE ALSO", "velm " + ProjectVersion())).find("cal(1)"),
            std::string::npos);

  for (const std::string word :
       {"Left", "Right", "Home", "End", "Backspace", "Delete", "Enter", "Esc", "Up", "Down", "UP",
        "DN", "-.0123456789", "54", "Ctrl-C", "130"}) {
    SCOPED_TRACE(word);
    EXPECT_NE(keys.find(word), std::string::npos) << "manual page";
    if (word != "54") {
      EXPECT_NE(help.find(word), std::string::npos) << "--help";
    }
  }
  // Each status at the start of its entry: "0 The file ..." in the page,
  // "| 0 |" in the README's table.
  for (const std::string status : {"0", "1", "2", "128 + n"}) {
    SCOPED_TRACE(status);
    EXPECT_TRUE(statuses.find(" " + status + " ") != std::string::npos) << statuses;
    EXPECT_NE(readme_statuses.find("| " + status + " |"), std::string::npos) << readme_statuses;
  }
  // The synopsis is the usage line.
  const std::string usage = Lines(Velm({"--help"}).out).at(0);
  EXPECT_NE(Squeezed(Section(page, "SYNOPSIS", "DESCRIPTION")).find(usage.substr(7)),
            std::string::npos);
  // The example of the page and of the README is the one of --help.
  const std::string example = "printf '1\\r2000\\rCAL.TXT\\r' | velm";
  EXPECT_NE(help.find(example), std::string::npos);
  EXPECT_NE(Squeezed(Section(page, "EXAMPLES", "velm " + ProjectVersion())).find(example),
            std::string::npos);
  EXPECT_NE(readme.find(example), std::string::npos);
}

}  // namespace
}  // namespace velm
