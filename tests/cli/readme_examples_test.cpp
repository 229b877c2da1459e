// The README's examples as a newcomer types them: each runs, needs only
// programs every Debian system has, and leaves in the source folder only
// files that .gitignore covers.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::ReadFile;
using testing::RunShell;
using testing::ScratchDir;
using testing::ShellQuote;
using testing::VelmOutcome;

const std::string kSourceDir = VELM_SOURCE_DIR;

// Returns the example command lines of the README: its indented lines that
// run velm or pipe keys into it, and the examples after the last colon of a
// synopsis line ("velm [OPTION]... YEAR   the twelve months:   velm 2026 -o
// 2026.txt"). The dialogue alone ("velm") needs a person at a terminal.
std::vector<std::string> ReadmeExamples() {
  std::vector<std::string> examples;
  std::istringstream lines(ReadFile(kSourceDir + "/README.md"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("    ")) continue;
    line.erase(0, 4);
    if (line.starts_with("velm [OPTION]")) {
      std::string rest = line.substr(line.rfind(": ") + 2);
      for (std::size_t comma; (comma = rest.find(", ")) != std::string::npos;) {
        examples.push_back(rest.substr(0, comma));
        rest.erase(0, comma + 2);
      }
      examples.push_back(rest.substr(0, rest.find_last_not_of(' ') + 1));
    } else if (line.starts_with("velm ") || line.starts_with("printf ")) {
      examples.push_back(line);
    }
  }
  return examples;
}

// Runs a command line in folder with the velm of this build first in PATH.
VelmOutcome RunExample(const std::string& folder, const std::string& example) {
  return RunShell(folder, "PATH=" + ShellQuote(VELM_BINARY_DIR) + ":$PATH\n" + example);
}

TEST(ReadmeExamples, RunAndLeaveOnlyWhatGitIgnores) {
  VELM_REQUIRE_PROGRAM("git", "git");
  const std::vector<std::string> examples = ReadmeExamples();
  // One of each kind at least: a synopsis example, a pipe, piped keys.
  ASSERT_GE(examples.size(), 8u);
  const ScratchDir dir("velm-readme");
  ASSERT_TRUE(dir.ok());
  std::filesystem::copy_file(kSourceDir + "/.gitignore", dir / ".gitignore");
  ASSERT_EQ(RunShell(dir.path().string(), "git init -q").status, 0);
  for (const std::string& example : examples) {
    SCOPED_TRACE(example);
    const VelmOutcome outcome = RunExample(dir.path().string(), example);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
  }
  // What git would offer to add: only the copied .gitignore itself.
  const VelmOutcome untracked =
      RunShell(dir.path().string(), "git ls-files --others --exclude-standard");
  EXPECT_EQ(untracked.out, ".gitignore\n");
  // The examples did leave files (the check saw something to ignore).
  EXPECT_FALSE(RunShell(dir.path().string(), "git ls-files --others --ignored --exclude-standard")
                   .out.empty());
}

// The README's markdown example with a --body line gives each of the
// year's 365 days a checkbox in every reader that draws task lists, and
// an item that shows its "[ ]" in those that do not.
TEST(ReadmeExamples, TheBodyExampleIsACheckboxUnderEveryDay) {
  std::string example;
  for (const std::string& line : ReadmeExamples()) {
    if (line.find("--format=markdown") != std::string::npos &&
        line.find("--body=") != std::string::npos) {
      example = line;
    }
  }
  ASSERT_NE(example, "") << "the README has no markdown example with a body";
  const ScratchDir dir("velm-readme");
  ASSERT_EQ(RunExample(dir.path().string(), example).status, 0);
  const std::string file = example.substr(example.rfind(' ') + 1);
  struct Reader {
    const char* name;
    bool task_lists;
  };
  for (const Reader reader :
       {Reader{"pandoc-gfm", true}, Reader{"pandoc-markdown", true}, Reader{"cmark-gfm", true},
        Reader{"hugo", true}, Reader{"markdown-it", false}, Reader{"python-markdown", false}}) {
    SCOPED_TRACE(reader.name);
    const testing::CommandResult html =
        testing::RunCommand({"/usr/bin/python3", kSourceDir + "/tests/document/readers/links.py",
                             "--html", reader.name, dir / file});
    if (html.status == 77) {
      if (testing::UnderCi()) ADD_FAILURE() << reader.name << " is not installed";
      continue;
    }
    ASSERT_EQ(html.status, 0);
    std::size_t boxes = 0;
    std::size_t shown = 0;
    for (std::size_t at = 0; (at = html.out.find("<li", at)) != std::string::npos; ++at) {
      const std::string item = html.out.substr(at, html.out.find("</li>", at) - at);
      boxes += item.find("type=\"checkbox\"") != std::string::npos ? 1 : 0;
      shown += item.find("[ ]") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(boxes, reader.task_lists ? 365U : 0U);
    EXPECT_EQ(shown, reader.task_lists ? 0U : 365U);
  }
}

// Returns the programs a command line runs: the first word of the line, of
// each part after a "|" and of each "$(...)"; text in single quotes is
// taken for no command (as '-%Y-%m' and '\r' here).
std::set<std::string> Programs(const std::string& line) {
  std::string parts;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\'') {
      quoted = !quoted;
    } else if (!quoted) {
      const bool starts =
          line[i] == '|' || (line[i] == '$' && i + 1 < line.size() && line[i + 1] == '(');
      if (starts && line[i] == '$') ++i;
      parts += starts ? '\n' : line[i];
    }
  }
  std::set<std::string> programs;
  std::istringstream lines(parts);
  for (std::string part, word; std::getline(lines, part);) {
    if (std::istringstream(part) >> word && std::isalpha(static_cast<unsigned char>(word[0]))) {
      programs.insert(word);
    }
  }
  return programs;
}

// Every program of the examples but velm itself comes from a package that
// Debian marks essential, so a minimal system has it.
TEST(ReadmeExamples, NeedOnlyProgramsOfEssentialPackages) {
  VELM_REQUIRE_PROGRAM("dpkg-query", "dpkg");
  std::set<std::string> programs;
  for (const std::string& example : ReadmeExamples()) programs.merge(Programs(example));
  programs.erase("velm");
  ASSERT_TRUE(programs.count("tr") == 1) << "the pipe example is found";
  for (const std::string& name : programs) {
    SCOPED_TRACE(name);
    // The package that owns the program's file, under /bin or /usr/bin (a
    // merged /usr lists the files of essential packages under /bin).
    const VelmOutcome owner = RunShell("/", "dpkg-query -S /bin/" + name + " /usr/bin/" + name +
                                                " 2>/dev/null | sed -n 's|^\\([^:]*\\): .*/bin/" +
                                                name + "$|\\1|p' | sed 1q");
    ASSERT_FALSE(owner.out.empty()) << name << " is in no installed package";
    const std::string package = owner.out.substr(0, owner.out.find('\n'));
    const VelmOutcome essential =
        RunShell("/", "dpkg-query -W -f '${Essential}' " + ShellQuote(package));
    EXPECT_EQ(essential.out, "yes") << name << " comes from " << package << ", not essential";
  }
}

}  // namespace
}  // namespace velm
