// Pages written by the real velm and read as sites and other readers read
// them: Hugo's default configuration, cmark-gfm, pandoc, markdown-it and
// Liquid (the template language of Jekyll), through
// tests/document/readers/links.py; Emacs follows the org pages' links and
// lists their agenda.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/tab_rows.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using namespace std::chrono;
using testing::RunVelm;
using testing::ScratchDir;

const std::string kLinks = VELM_SOURCE_DIR "/tests/document/readers/links.py";

// A reader's view of a file: its exit status (77: not installed) and output.
testing::CommandResult Read(const std::string& reader, const std::string& path, bool html) {
  std::vector<std::string> command = {"/usr/bin/python3", kLinks};
  if (html) command.emplace_back("--html");
  command.insert(command.end(), {reader, path});
  return testing::RunCommand(command);
}

// True when the reader is there; a missing one is a failure under CI and a
// message elsewhere.
bool Installed(const testing::CommandResult& result, const std::string& reader) {
  if (result.status != 77) return true;
  if (testing::UnderCi()) ADD_FAILURE() << reader << " is not installed";
  std::printf("[  SKIPPED ] %s is not installed (scripts/install-deps test)\n", reader.c_str());
  return false;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

void WriteCalendar(const ScratchDir& dir, const std::string& events) {
  std::ofstream(dir / "cal.ics", std::ios::binary)
      << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\n"
      << events << "END:VCALENDAR\r\n";
}

std::string Event(const std::string& uid, const std::string& start, const std::string& summary,
                  const std::string& more = "") {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:" + start + "\r\nSUMMARY:" + summary + "\r\n" +
         more + "END:VEVENT\r\n";
}

// With --anchors=attributes every grid link of a year lands on its own
// day's heading in Hugo's default configuration, which drops the <a id>
// anchors, and in pandoc's readers that take heading attributes.
TEST(SiteReadersTest, AttributeAnchorsLandInHugoAndPandoc) {
  ScratchDir dir("velm-site");
  ASSERT_EQ(RunVelm(dir.path().string(), {"--format=markdown", "--anchors=attributes", "-m", "-w",
                                          "--body=### Notes", "2026", "-o", "year.md"})
                .status,
            0);
  for (const std::string reader : {"hugo", "pandoc-markdown", "pandoc-commonmark_x"}) {
    SCOPED_TRACE(reader);
    const testing::CommandResult result = Read(reader, dir / "year.md", false);
    if (!Installed(result, reader)) continue;
    ASSERT_EQ(result.status, 0);
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> links;
    for (const auto& row : testing::TabRows(result.out)) {
      if (row.size() == 3 && row[0] == "H") headings.push_back(row[2]);
      if (row.size() == 3 && row[0] == "L") links.push_back(row);
    }
    ASSERT_EQ(links.size(), 365U);
    sys_days day = sys_days(2026y / January / 1);
    for (const auto& link : links) {
      const year_month_day date(day);
      EXPECT_EQ(link[1], std::to_string(unsigned(date.day())));
      const int target = std::stoi(link[2]);
      ASSERT_GE(target, 0) << "the link of day " << link[1] << " lands nowhere";
      ASSERT_LT(static_cast<std::size_t>(target), headings.size());
      EXPECT_EQ(headings[static_cast<std::size_t>(target)],
                std::string(kDays[weekday(day).c_encoding()]) + ", " +
                    std::to_string(unsigned(date.day())) + " " +
                    kMonths[unsigned(date.month()) - 1] + " 2026");
      day += days(1);
    }
  }
}

// A day's events and a body that starts with a list item or an indented
// line are two blocks in every CommonMark reader: the events' list stays
// tight and holds the events alone.
TEST(SiteReadersTest, TheEventsListAndTheBodyStayApart) {
  ScratchDir dir("velm-site");
  WriteCalendar(dir, Event("a", "20260105T093000Z", "Dentist") +
                         Event("b", "20260105T120000Z", "Lunch") +
                         Event("c", "20260120T080000Z", "Standup"));
  struct Case {
    std::vector<std::string> body;
    std::size_t body_lists;  // lists the body makes under each day
  };
  const std::vector<Case> cases = {
      {{"- [ ] &nbsp;"}, 1},         {{"- [ ] "}, 1},          {{"", "- one", "- two"}, 1},
      {{" - close to the edge"}, 1}, {{"  indented text"}, 0}, {{"\tcode"}, 0},
      {{"* another marker"}, 1},  // a list of its own already
  };
  const std::vector<std::string> readers = {"pandoc-commonmark_x", "pandoc-gfm", "markdown-it",
                                            "cmark-gfm", "hugo"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.back());
    std::vector<std::string> args = {"--format=markdown", "--events=cal.ics", "--timezone=UTC"};
    for (const std::string& line : c.body) args.push_back("--body=" + line);
    args.insert(args.end(), {"1", "2026", "-o", "jan.md"});
    ASSERT_EQ(RunVelm(dir.path().string(), args).status, 0);
    for (const std::string& reader : readers) {
      SCOPED_TRACE(reader);
      const testing::CommandResult html = Read(reader, dir / "jan.md", true);
      if (!Installed(html, reader)) continue;
      ASSERT_EQ(html.status, 0);
      // Two days with events, 31 days with the body.
      EXPECT_EQ(Count(html.out, "<ul"), 2 + 31 * c.body_lists) << html.out;
      // The events' items are not loose (a paragraph inside each), as in
      // one list of both, and hold their events alone.
      for (const std::string summary : {"Dentist", "Lunch", "Standup"}) {
        const std::size_t at = html.out.find(summary);
        ASSERT_NE(at, std::string::npos) << summary;
        const std::size_t item = html.out.rfind("<li", at);
        ASSERT_NE(item, std::string::npos);
        EXPECT_EQ(html.out.substr(item, at - item).find("<p>"), std::string::npos) << summary;
        EXPECT_EQ(html.out.substr(at, html.out.find("</li>", at) - at).find_first_of("<"),
                  std::string::npos)
            << summary;
      }
    }
  }
}

// A summary, a location or a URL holding Liquid's "{%" or "{{" passes
// through Liquid (Jekyll's templates) as text, unchanged, and pandoc shows
// it as it stands.
TEST(SiteReadersTest, LiquidReadsEventTextsAsText) {
  VELM_REQUIRE_PROGRAM("ruby", "ruby and ruby-liquid");
  ScratchDir dir("velm-site");
  WriteCalendar(dir, Event("a", "20260105T093000Z", "Read {% raw %} and {{ page.title }}",
                           "LOCATION:{%x\r\n") +
                         Event("b", "20260106", "See https://example.org/{%y}/{{z}}"));
  ASSERT_EQ(RunVelm(dir.path().string(), {"--format=markdown", "--events=cal.ics", "--timezone=UTC",
                                          "1", "2026", "-o", "jan.md"})
                .status,
            0);
  if (testing::RunCommand({"ruby", "-rliquid", "-e", "1"}).status != 0) {
    if (testing::UnderCi()) FAIL() << "ruby-liquid is not installed";
    GTEST_SKIP() << "ruby-liquid is not installed (scripts/install-deps test)";
  }
  const testing::CommandResult liquid =
      testing::RunCommand({"ruby", "-rliquid", "-e",
                           "t = Liquid::Template.parse(File.read(ARGV[0]), error_mode: :strict); "
                           "print t.render!({}, strict_variables: true)",
                           dir / "jan.md"});
  ASSERT_EQ(liquid.status, 0) << liquid.out;
  EXPECT_EQ(liquid.out, dir.Read("jan.md"));
  VELM_REQUIRE_PROGRAM("pandoc", "pandoc");
  const testing::CommandResult html =
      testing::RunCommand({"pandoc", "--from=gfm", "--to=html", dir / "jan.md"});
  ASSERT_EQ(html.status, 0);
  EXPECT_NE(html.out.find("Read {% raw %} and {{ page.title }} ({%x)"), std::string::npos)
      << html.out;
  // The URL's link leads where the calendar's URL does.
  const std::size_t href = html.out.find("href=\"https://example.org/");
  ASSERT_NE(href, std::string::npos) << html.out;
  const std::string target = html.out.substr(href + 6, html.out.find('"', href + 6) - (href + 6));
  std::string decoded;
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] == '%' && i + 2 < target.size() && std::isxdigit(target[i + 1]) &&
        std::isxdigit(target[i + 2])) {
      decoded += static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += target[i];
    }
  }
  EXPECT_EQ(decoded, "https://example.org/{%y}/{{z}}");
}

// With --grid-links every day of the org grid is a link that Emacs follows
// to its own day's heading and that its HTML export keeps, one options line
// a file holds, and the export numbers no section; a --split file is a file.
TEST(SiteReadersTest, OrgGridLinksLandAndExportWithoutNumbers) {
  VELM_REQUIRE_PROGRAM("emacs", "emacs-nox");
  ScratchDir dir("velm-site");
  ASSERT_EQ(RunVelm(dir.path().string(), {"--format=org", "--grid-links", "--day-stamps=inactive",
                                          "-m", "-w", "--body=- [ ] ", "2026", "-o", "year.org"})
                .status,
            0);
  ASSERT_EQ(RunVelm(dir.path().string(), {"--format=org", "--grid-links", "-n", "2", "1", "2026",
                                          "--split", "-o", "m-%m.org"})
                .status,
            0);
  const auto follow = [&](const std::string& name) {
    const testing::CommandResult run =
        testing::RunCommand({"emacs", "--batch", "-Q", "-l",
                             VELM_SOURCE_DIR "/tests/document/readers/org_links.el", dir / name});
    EXPECT_EQ(run.status, 0);
    return testing::TabRows(run.out);
  };
  const std::vector<std::vector<std::string>> year = follow("year.org");
  ASSERT_EQ(year.size(), 1 + 365 + 2U);
  EXPECT_EQ(year.front(), (std::vector<std::string>{"options", "1"}));
  sys_days day = sys_days(2026y / January / 1);
  for (std::size_t i = 1; i <= 365; ++i, day += days(1)) {
    const year_month_day date(day);
    const std::string d = std::to_string(unsigned(date.day()));
    ASSERT_EQ(year[i].size(), 3U);
    EXPECT_EQ(year[i][1], d);
    EXPECT_TRUE(year[i][2].starts_with(std::string(kDays[weekday(day).c_encoding()]) + ", " + d +
                                       " " + kMonths[unsigned(date.month()) - 1] + " 2026 "))
        << year[i][2];
  }
  EXPECT_EQ(year[366], (std::vector<std::string>{"export-links", "365", "365"}));
  EXPECT_EQ(year[367], (std::vector<std::string>{"section-numbers", "0"}));
  for (const std::string name : {"m-01.org", "m-02.org"}) {
    EXPECT_EQ(follow(name).front(), (std::vector<std::string>{"options", "1"})) << name;
  }
}

// The agenda lists every day's heading beside the events with active day
// stamps (the default), and the events alone, at their times, with
// --day-stamps=inactive.
TEST(SiteReadersTest, InactiveDayStampsLeaveTheAgendaToTheEvents) {
  VELM_REQUIRE_PROGRAM("emacs", "emacs-nox");
  ScratchDir dir("velm-site");
  WriteCalendar(dir, Event("a", "20260105T093000Z", "Dentist", "DTEND:20260105T100000Z\r\n") +
                         "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;VALUE=DATE:20260120\r\n"
                         "SUMMARY:Holiday\r\nEND:VEVENT\r\n");
  for (const bool inactive : {false, true}) {
    SCOPED_TRACE(inactive ? "inactive" : "active");
    std::vector<std::string> args = {
        "--format=org", "--events=cal.ics", "--timezone=UTC", "1", "2026", "-o", "jan.org"};
    if (inactive) args.push_back("--day-stamps=inactive");
    ASSERT_EQ(RunVelm(dir.path().string(), args).status, 0);
    const testing::CommandResult agenda = testing::RunCommand(
        {"emacs", "--batch", "-Q", "--eval",
         "(progn (require 'org-agenda) (setq org-agenda-files (list \"" + (dir / "jan.org") +
             "\")) (org-agenda-list nil \"2026-01-01\" 31) "
             "(princ (buffer-substring-no-properties (point-min) (point-max))))"});
    ASSERT_EQ(agenda.status, 0);
    // Each entry is a line that starts with the file's category.
    std::vector<std::string> entries;
    for (const auto& row : testing::TabRows(agenda.out)) {
      const std::string line = row[0];
      if (const std::size_t at = line.find("jan:"); at != std::string::npos) {
        std::string entry = line.substr(at + 4);
        entry = entry.substr(entry.find_first_not_of(' '));
        entries.push_back(entry.substr(0, entry.find_last_not_of(' ') + 1));
      }
    }
    if (inactive) {
      EXPECT_EQ(entries, (std::vector<std::string>{"9:30-10:00 Dentist", "Holiday"}));
    } else {
      EXPECT_EQ(entries.size(), 31U + 2U);
      EXPECT_EQ(entries.front(), "Thursday, 1 January 2026");
    }
  }
}

}  // namespace
}  // namespace velm
