// The markdown and org pages read by their real readers: pandoc (GitHub's
// markdown, its own markdown and CommonMark with extensions as input),
// Python-Markdown, markdown-it, Emacs' org parser and exporter, and pandoc's
// org reader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "document/markdown_body.h"
#include "document/page_writer.h"
#include "output/files.h"
#include "support/locales.h"
#include "support/scratch.h"
#include "support/tab_rows.h"
#include "support/tmux_session.h"

namespace velm {
namespace {

using namespace std::chrono;

struct Month {
  int y, m;
};

// The months of one file: a whole year with week 53 at both ends, months of
// negative years, of year 0 and of the range's last year.
const std::vector<Month> kMonths = [] {
  std::vector<Month> months;
  for (int m = 1; m <= 12; ++m) months.push_back({2020, m});
  months.push_back({2021, 1});
  for (const Month month : {Month{-44, 3}, Month{-1, 12}, Month{0, 1}, Month{9999, 12}}) {
    months.push_back(month);
  }
  return months;
}();

int Length(const Month& month) {
  return static_cast<int>(
      unsigned((year(month.y) / std::chrono::month(static_cast<unsigned>(month.m)) / last).day()));
}

std::string WritePages(const testing::ScratchDir& dir, const std::string& name,
                       const PageOptions& options, const std::vector<Month>& months) {
  Runtime rt;
  rt.has_screen = false;
  const std::string path = dir / name;
  OpenForOutput(rt, path, 1);
  PageWriter writer(options);
  for (const Month& month : months) {
    writer.Write(rt, writer.Prepare(static_cast<float>(month.m), static_cast<float>(month.y)));
  }
  CloseChannels(rt);
  return path;
}

// A markdown reader, as tests/document/readers/links.py runs it, and the
// package that brings it.
struct Reader {
  const char* name;
  const char* package;
};
constexpr Reader kReaders[] = {
    {"pandoc-gfm", "pandoc"},
    {"pandoc-markdown", "pandoc"},
    {"pandoc-commonmark_x", "pandoc"},
    {"python-markdown", "python3-markdown"},
    {"markdown-it", "nodejs, npm and npm ci in tests/document/readers (scripts/install-deps test)"},
};

struct Heading {
  int level;
  std::string text;
};
struct Link {
  std::string text;
  int heading;  // the index of the heading it lands on, -1 for none
};
struct Reading {
  bool installed = false;
  std::vector<Heading> headings;
  std::vector<Link> links;
};

// Reads the file with the reader. A reader that is not installed gives a
// reading with installed false.
Reading Read(const Reader& reader, const std::string& path) {
  const testing::CommandResult result = testing::RunCommand(
      {"/usr/bin/python3", VELM_SOURCE_DIR "/tests/document/readers/links.py", reader.name, path});
  Reading reading;
  if (result.status == 77) return reading;
  reading.installed = true;
  EXPECT_EQ(result.status, 0) << reader.name;
  for (const std::vector<std::string>& f : testing::TabRows(result.out)) {
    if (f.size() == 3 && f[0] == "H") reading.headings.push_back({std::stoi(f[1]), f[2]});
    if (f.size() == 3 && f[0] == "L") reading.links.push_back({f[1], std::stoi(f[2])});
  }
  return reading;
}

// Reads the file with every reader: a missing one is skipped with a message,
// or a failure under CI.
template <typename Check>
void ReadWithEach(const std::string& path, Check check) {
  for (const Reader& reader : kReaders) {
    SCOPED_TRACE(reader.name);
    const Reading reading = Read(reader, path);
    if (!reading.installed) {
      if (testing::UnderCi()) ADD_FAILURE() << reader.name << " is not installed";
      std::printf("[  SKIPPED ] %s is not installed (%s)\n", reader.name, reader.package);
      continue;
    }
    check(reading);
  }
}

// Checks that the grid's links are the days 1..length of each month in
// order and that each lands on its own day's heading: after each month's
// title (h1), the day headings (h2), each followed by the body_headings
// headings of its body. Returns the day headings' texts.
std::vector<std::string> ExpectEveryLinkLands(const Reading& reading,
                                              const std::vector<Month>& months,
                                              std::size_t body_headings) {
  std::vector<std::string> day_headings;
  std::size_t link = 0;
  std::size_t heading = 0;
  for (const Month& month : months) {
    if (heading >= reading.headings.size()) break;
    EXPECT_EQ(reading.headings[heading++].level, 1);
    for (int d = 1; d <= Length(month); ++d, ++link, heading += 1 + body_headings) {
      if (link >= reading.links.size() || heading >= reading.headings.size()) {
        ADD_FAILURE() << "the file ends before day " << d << " of " << month.y << "-" << month.m;
        return day_headings;
      }
      EXPECT_EQ(reading.headings[heading].level, 2);
      EXPECT_EQ(reading.links[link].text, std::to_string(d));
      EXPECT_EQ(reading.links[link].heading, static_cast<int>(heading))
          << "day " << d << " of " << month.y << "-" << month.m << " links elsewhere";
      day_headings.push_back(reading.headings[heading].text);
    }
  }
  EXPECT_EQ(link, reading.links.size());
  EXPECT_EQ(heading, reading.headings.size());
  return day_headings;
}

constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

// Every grid link lands on its own day's heading in every reader, whatever
// the day format, the body and the locale: the anchors are velm's own.
TEST(ReadersTest, EveryGridLinkLandsOnItsDayInEveryReader) {
  testing::ScratchDir dir("velm-readers");
  struct Case {
    std::string day;  // the day format; "-" for the default
    std::vector<std::string> body;
    const char* locale;  // nullptr: English
    std::size_t body_headings = 0;
  };
  const Case cases[] = {
      {"-", {"- [ ] "}, nullptr},
      {"%A", {"### Notes", "", "- [ ] call", "- [x] done"}, nullptr, 1},
      {"%-d", {"<b>bold</b> and <i>italic</i> &amp; &lt;tags&gt; &copy;"}, nullptr},
      {"%d.%m.%Y", {"<div class=\"note\">a note</div>", "", "<!-- a comment -->"}, nullptr},
      // Body headings that repeat a day's heading, earlier in the file than
      // that day.
      {"%Y-%m-%d", {"## 2020-03-05"}, nullptr, 1},
      {"%A", {"# Sunday"}, nullptr, 1},
      {"%a %e", {"&#35; not a heading", "`` code ``"}, nullptr},
      {"", {"    ## in code"}, nullptr},
      {"%A, %-d. %B %Y", {"- [ ] "}, "de_DE.UTF-8"},
      {"-", {"### Notes"}, "fr_FR.UTF-8", 1},
      {"-", {}, "ja_JP.UTF-8"},
      {"%-d", {}, "ja_JP.UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day + " / " + (c.body.empty() ? "" : c.body.front()) + " / " +
                 (c.locale ? c.locale : "en"));
    PageOptions options;
    options.format = PageFormat::kMarkdown;
    options.week_start = c.body_headings > 0 ? WeekStart::kMonday : WeekStart::kSunday;
    options.week_numbers = c.body_headings > 0;
    if (c.day != "-") options.day = DayFormat::Parse(c.day);
    options.body = c.body;
    if (c.locale != nullptr) {
      if (!testing::LocaleInstalled(c.locale)) {
        if (testing::UnderCi()) ADD_FAILURE() << c.locale << " is not installed";
        continue;
      }
      options.names = LocaleNames(c.locale);
    }
    ASSERT_EQ(PageOptionsFault(options), "");
    const std::string path = WritePages(dir, "pages.md", options, kMonths);
    ReadWithEach(path, [&](const Reading& reading) {
      const std::vector<std::string> texts =
          ExpectEveryLinkLands(reading, kMonths, c.body_headings);
      if (c.day == "-" && c.locale == nullptr) {
        // The default headings read as chrono's dates.
        std::size_t h = 0;
        for (const Month& month : kMonths) {
          for (int d = 1; d <= Length(month) && h < texts.size(); ++d, ++h) {
            const auto date =
                sys_days(year(month.y) / std::chrono::month(static_cast<unsigned>(month.m)) /
                         day(static_cast<unsigned>(d)));
            EXPECT_EQ(texts[h], std::string(kDays[weekday(date).c_encoding()]) + ", " +
                                    std::to_string(d) + " " + kMonthNames[month.m - 1] + " " +
                                    std::to_string(month.y));
          }
        }
      }
    });
  }
}

// A heading reads as its text stands, one heading on one line, whatever
// markup, blanks or tabs the day format holds.
TEST(ReadersTest, EveryReaderShowsTheHeadingAsItsTextStands) {
  testing::ScratchDir dir("velm-readers");
  struct Case {
    std::string day;    // the day format
    std::string shown;  // the heading of 1 January, as a reader shows it
  };
  const Case cases[] = {
      {"Tag — %-d_x (y) [z] *e* `c` \\ # x #", "Tag — 1_x (y) [z] *e* `c` \\ # x #"},
      {"<b>%-d</b> &amp; &lt; &x ~s~ ~~t~~ ^u^ $m$ @cite {#id} !",
       "<b>1</b> &amp; &lt; &x ~s~ ~~t~~ ^u^ $m$ @cite {#id} !"},
      {"  %A \t %-d  ", "Wednesday 1"},
      {"###", "###"},
      {"", "2020-01-01"},
      {" ", "2020-01-01"},
      {"[x]: #y %-d", "[x]: #y 1"},
      {"<!-- %-d", "<!-- 1"},
      {"a -- b --- c ... d %-d", "a -- b --- c ... d 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    PageOptions options;
    options.format = PageFormat::kMarkdown;
    options.day = DayFormat::Parse(c.day);
    const std::vector<Month> january = {{2020, 1}};
    const std::string path = WritePages(dir, "pages.md", options, january);
    ReadWithEach(path, [&](const Reading& reading) {
      const std::vector<std::string> texts = ExpectEveryLinkLands(reading, january, 0);
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts[0], c.shown);
    });
  }
}

// The body check's verdict is the CommonMark readers' own: a body is refused
// exactly when the heading after it (an empty line, then "## after") is lost
// in pandoc's CommonMark and GitHub readers or in markdown-it.
TEST(ReadersTest, TheBodyCheckRefusesWhatTheCommonMarkReadersSwallow) {
  testing::ScratchDir dir("velm-readers");
  const std::vector<std::vector<std::string>> bodies = {
      {"```"},
      {"```", "code", "```"},
      {"```", "    ```"},
      {"```", "``` x"},
      {"```", "   ```  "},
      {"~~~~", "~~~"},
      {"````", "```", "````"},
      {"```", "~~~"},
      {"```a```"},
      {"  ```"},
      {"    ```"},
      {"a", "    ```"},
      {"para", "```"},
      {"> ```"},
      {"> ```", "```"},
      {"> a", "```"},
      {"> a", "b", "```"},
      {">```", ">code"},
      {"- ```"},
      {"- a", "```"},
      {"- a", "  ```"},
      {"- a", "", "  ```"},
      {"-", "", "  ```"},
      {"1. <!--"},
      {"1) ```"},
      {"2. a", "```"},
      {"* > ```"},
      {"\t```"},
      {">\t```"},
      {"<pre>"},
      {"<PRE class=x>"},
      {"<pre>x</pre>"},
      {"<pre>", "", "text"},
      {"<prefix>"},
      {"<script>"},
      {"<style>"},
      {"<textarea>"},
      {"<script>", "</script>"},
      {"<!--"},
      {"<!-- a -->"},
      {"<!-- a", "b -->"},
      {"<!-->"},
      {"<?php"},
      {"<? ?>"},
      {"<!DOCTYPE"},
      {"<!DOCTYPE html>"},
      {"<![CDATA["},
      {"<![CDATA[ ]]>"},
      {"<div>", "```"},
      {"<div>", "", "```"},
      {"<DIV>"},
      {"</div>", "```"},
      {"<x-tag>", "```"},
      {"<del>", "```"},
      {"para", "<del>", "```"},
      {"<a href=\"x\" title='y' data-z=w>", "```"},
      {"<a href=\"x>", "```"},
      {"- <pre>"},
      {"> <pre>"},
      {"<b>bold</b> <pre>"},
      {"`<pre>`"},
      {"\\<pre>"},
  };
  for (const std::vector<std::string>& body : bodies) {
    std::string shown;
    for (const std::string& line : body) shown += line + "⏎";
    SCOPED_TRACE(shown);
    std::string text = "# before\n\n";
    for (const std::string& line : body) text += line + "\n";
    text += "\n## after\n";
    const std::string path = dir / "body.md";
    std::ofstream(path, std::ios::binary) << text;
    bool refused_by_a_reader = false;
    bool read = false;
    for (const Reader& reader : {kReaders[0], kReaders[2], kReaders[4]}) {
      const Reading reading = Read(reader, path);
      if (!reading.installed) continue;
      read = true;
      bool kept = false;
      for (const Heading& heading : reading.headings) kept = kept || heading.text == "after";
      refused_by_a_reader = refused_by_a_reader || !kept;
    }
    if (!read) {
      if (testing::UnderCi()) FAIL() << "no CommonMark reader is installed";
      GTEST_SKIP() << "no CommonMark reader is installed (scripts/install-deps test)";
    }
    EXPECT_EQ(!MarkdownBodyFault(body).empty(), refused_by_a_reader);
  }
}

// Emacs' org parser reads every day heading with its date: the active
// timestamp of the title is chrono's date of the day, from year 0 on; a day
// of a negative year has its heading without one.
TEST(ReadersTest, OrgParsesEveryDayHeadingWithItsDate) {
  VELM_REQUIRE_PROGRAM("emacs", "emacs-nox");
  testing::ScratchDir dir("velm-readers");
  std::vector<std::optional<CalendarNames>> names = {std::nullopt};
  for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (testing::LocaleInstalled(locale)) {
      names.push_back(LocaleNames(locale));
    } else if (testing::UnderCi()) {
      ADD_FAILURE() << locale << " is not installed";
    }
  }
  for (const auto& locale_names : names) {
    for (const bool monday : {false, true}) {
      PageOptions options;
      options.format = PageFormat::kOrg;
      options.week_start = monday ? WeekStart::kMonday : WeekStart::kSunday;
      options.week_numbers = true;
      options.body = {"- [ ] "};
      options.names = locale_names;
      const std::string path = WritePages(dir, "pages.org", options, kMonths);
      const testing::CommandResult parsed =
          testing::RunCommand({"emacs", "--batch", "-Q", "-l",
                               VELM_SOURCE_DIR "/tests/document/readers/org_days.el", path});
      ASSERT_EQ(parsed.status, 0);
      const std::vector<std::vector<std::string>> lines = testing::TabRows(parsed.out);
      std::size_t i = 0;
      for (const Month& month : kMonths) {
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(lines[i++][0], "1");  // the title
        for (int d = 1; d <= Length(month); ++d, ++i) {
          ASSERT_LT(i, lines.size());
          ASSERT_EQ(lines[i].size(), 3U);
          EXPECT_EQ(lines[i][0], "2");
          char date[32];
          std::snprintf(date, sizeof date, "%04d-%02d-%02d", month.y, month.m, d);
          EXPECT_EQ(lines[i][2], month.y >= 0 ? date : "-") << lines[i][1];
        }
      }
      ASSERT_LT(i, lines.size());
      EXPECT_EQ(lines[i][0], "tables");
      EXPECT_EQ(lines[i][1], std::to_string(kMonths.size()));
      EXPECT_EQ(i + 1, lines.size());
    }
  }
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

// Emacs exports the page without a table of contents; pandoc's org reader
// right-aligns every cell of the grid, as Emacs does.
TEST(ReadersTest, OrgExportsWithoutContentsAndAlignsTheGridRight) {
  testing::ScratchDir dir("velm-readers");
  PageOptions options;
  options.format = PageFormat::kOrg;
  options.week_numbers = true;
  const std::vector<Month> months = {{2026, 1}, {2026, 2}};
  const std::string path = WritePages(dir, "pages.org", options, months);
  // Two months of 8 columns (the week and the days): January's header and 5
  // rows, February's header and 4 rows.
  constexpr std::size_t kColumns = 2 * 8;
  constexpr std::size_t kCells = (1 + 5 + 1 + 4) * 8;
  if (testing::ProgramInPath("emacs")) {
    const testing::CommandResult html =
        testing::RunCommand({"emacs", "--batch", "-Q", "--eval",
                             "(progn (require 'ox-html) (find-file \"" + path +
                                 "\") (princ (org-export-as 'html nil nil t)))"});
    ASSERT_EQ(html.status, 0);
    EXPECT_EQ(Count(html.out, "table-of-contents"), 0U) << html.out.substr(0, 400);
    // A <col> for each column, a <th> or <td> for each cell.
    EXPECT_EQ(Count(html.out, "class=\"org-right\""), kColumns + kCells);
    EXPECT_EQ(Count(html.out, "&lt;r&gt;"), 0U) << "the cookie row is exported";
  } else if (testing::UnderCi()) {
    ADD_FAILURE() << "emacs is not installed";
  }
  VELM_REQUIRE_PROGRAM("pandoc", "pandoc");
  const testing::CommandResult html =
      testing::RunCommand({"pandoc", "--from=org", "--to=html", path});
  ASSERT_EQ(html.status, 0);
  EXPECT_EQ(Count(html.out, "text-align: right"), kCells);
  EXPECT_EQ(Count(html.out, "&lt;r&gt;"), 0U);
}

}  // namespace
}  // namespace velm
