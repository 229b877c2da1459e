// Day and week notes through the real binary: which notes a run writes and
// where, that the notes stay the user's (never replaced, only the marked
// events rewritten by --update), templates, and errors that stop a run.
// The days and ISO weeks are worked out with std::chrono.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using namespace std::chrono;
using testing::RunVelm;
using testing::ScratchDir;
using testing::VelmOutcome;
namespace fs = std::filesystem;

const std::string kCalendar = VELM_SOURCE_DIR "/tests/events/pages/january.ics";

// Every file under the folder, by its path from it, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).string()] = testing::ReadFile(entry.path());
    }
  }
  return files;
}

std::string DateName(sys_days day) {
  const year_month_day ymd{day};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()));
  return text;
}

// The ISO 8601 week of a day: the year and week of its week's Thursday.
std::string IsoWeekName(sys_days day) {
  const sys_days thursday = day - (weekday{day} - Thursday);
  const year y = year_month_day{thursday}.year();
  const sys_days first_thursday = sys_days{y / January / Thursday[1]};
  const int week = int((thursday - first_thursday).count() / 7) + 1;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-W%02d", int(y), week);
  return text;
}

// The lines of a note between velm's marks, with the marks.
std::string MarkedPart(const std::string& note, const std::string& date) {
  const std::string begin = "<!-- velm events " + date + " -->\n";
  const std::size_t from = note.find(begin);
  if (from == std::string::npos) return {};
  const std::string end = "<!-- velm events end -->\n";
  const std::size_t to = note.find(end, from);
  return to == std::string::npos ? std::string() : note.substr(from, to + end.size() - from);
}

class Notes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  VelmOutcome Velm(const std::vector<std::string>& args) {
    return RunVelm(dir_.path().string(), args);
  }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  ScratchDir dir_{"velm-notes"};
};

// A note per day in folders the pattern names, made as needed; a note per
// ISO week whose Thursday lies in the run, 52 or 53 for a year; nothing
// else in the folder (no temporary left).
TEST_F(Notes, EachDayAndEachIsoWeekOfTheRunHasOneNote) {
  struct Row {
    std::vector<std::string> args;
    sys_days first, last;  // the run's days
  };
  const std::vector<Row> rows = {
      {{"2026"}, sys_days{2026y / January / 1}, sys_days{2026y / December / 31}},  // 53 weeks
      {{"2027"}, sys_days{2027y / January / 1}, sys_days{2027y / December / 31}},  // 52
      {{"-n", "2", "dec", "2020"},
       sys_days{2020y / December / 1},
       sys_days{2021y / January / 31}},  // 2020-W53 ends in 2021
      {{"feb", "2024"}, sys_days{2024y / February / 1}, sys_days{2024y / February / 29}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.front());
    ScratchDir folder("velm-notes-run");
    std::vector<std::string> args = row.args;
    args.insert(args.end(), {"--split", "-o", "daily/%Y/%m/%Y-%m-%d.md", "-o", "weeks/%G-W%V.md"});
    const VelmOutcome run = RunVelm(folder.path().string(), args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::string> expected;
    for (sys_days d = row.first; d <= row.last; d += days{1}) {
      const std::string date = DateName(d);
      expected["daily/" + date.substr(0, 4) + "/" + date.substr(5, 2) + "/" + date + ".md"];
      const sys_days thursday = d - (weekday{d} - Thursday);
      if (thursday >= row.first && thursday <= row.last)
        expected["weeks/" + IsoWeekName(d) + ".md"];
    }
    const auto tree = Tree(folder.path());
    std::vector<std::string> names, wanted;
    for (const auto& [name, bytes] : tree) names.push_back(name);
    for (const auto& [name, bytes] : expected) wanted.push_back(name);
    EXPECT_EQ(names, wanted);
    for (const auto& [name, bytes] : tree) {
      if (name.starts_with("daily/")) {
        const std::string date = fs::path(name).stem().string();
        EXPECT_TRUE(bytes.starts_with("---\ndate: " + date + "\n")) << name;
      }
    }
  }
  std::size_t weeks_2026 = 0;
  {
    ScratchDir folder("velm-notes-run");
    ASSERT_EQ(RunVelm(folder.path().string(), {"2026", "--split", "-o", "%G-W%V.org"}).status, 0);
    weeks_2026 = Tree(folder.path()).size();
  }
  EXPECT_EQ(weeks_2026, 53u);
}

// Each note's marked part holds the day's events as the month page lists
// them under that day's heading; a week note holds all seven days', those
// in the next month too.
TEST_F(Notes, EachNoteHoldsExactlyItsDaysEvents) {
  const VelmOutcome page = Velm(
      {"--format=markdown", "--timezone=UTC", "--events=" + kCalendar, "-n", "2", "1", "2026"});
  ASSERT_EQ(page.status, 0) << page.err;
  ASSERT_EQ(Velm({"--timezone=UTC", "--events=" + kCalendar, "jan", "2026", "--split", "-o",
                  "d/%Y-%m-%d.md", "-o", "w/%G-W%V.md"})
                .status,
            0);
  const std::string week5 = Read("w/2026-W05.md");  // 26 January to 1 February
  for (sys_days d = sys_days{2026y / January / 1}; d <= sys_days{2026y / February / 1};
       d += days{1}) {
    const std::string date = DateName(d);
    SCOPED_TRACE(date);
    // The month page's items under the day's heading.
    const std::size_t heading = page.out.find("<a id=\"Day-" + date + "\"></a>");
    ASSERT_NE(heading, std::string::npos);
    const std::size_t end = page.out.find("\n## ", heading);
    std::string items;
    const std::string section = page.out.substr(heading, end - heading);
    for (std::size_t at = section.find("\n- "); at != std::string::npos;
         at = section.find("\n- ", at + 1)) {
      items += section.substr(at + 1, section.find('\n', at + 1) - at);
    }
    const std::string part =
        "<!-- velm events " + date + " -->\n" + items + "<!-- velm events end -->\n";
    if (d <= sys_days{2026y / January / 31}) {
      EXPECT_EQ(MarkedPart(Read("d/" + date + ".md"), date), part);
    }
    if (d >= sys_days{2026y / January / 26}) {
      EXPECT_EQ(MarkedPart(week5, date), part);
    }
  }
}

// A second run writes no byte over the notes the user edited, nor over the
// others; it writes a note the user removed, and says how many it left.
TEST_F(Notes, ASecondRunLeavesEveryNoteAsTheUserLeftIt) {
  const std::vector<std::string> args = {
      "--timezone=UTC", "--events=" + kCalendar, "jan", "2026", "--split", "-o", "%Y-%m-%d.md"};
  ASSERT_EQ(Velm(args).status, 0);
  Write("2026-01-05.md", "my own words\n");
  Write("2026-01-09.md", Read("2026-01-09.md") + "\nMore.\n");
  fs::remove(dir_ / "2026-01-20.md");
  chmod((dir_ / "2026-01-21.md").c_str(), 0444);  // read-only: still never touched
  const auto before = Tree(dir_.path());
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, {"--no-clobber"}, {"--body=x"}}) {
    std::vector<std::string> again = args;
    again.insert(again.end(), extra.begin(), extra.end());
    const VelmOutcome run = Velm(again);
    EXPECT_EQ(run.status, 0);
    auto after = Tree(dir_.path());
    ASSERT_TRUE(after.contains("2026-01-20.md"));
    after.erase("2026-01-20.md");
    auto unchanged = before;
    unchanged.erase("2026-01-20.md");
    EXPECT_EQ(after, unchanged);
    EXPECT_EQ(run.err, "velm: notes already there, left as they were: " +
                           std::string(extra.empty() ? "30" : "31") + "\n");
  }
}

// --update rewrites the lines between the marks and nothing else; a note
// whose marks are gone is named and left as it is.
TEST_F(Notes, UpdateRewritesOnlyTheMarkedEvents) {
  const std::string old_calendar =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260105T090000Z\r\nDTEND:20260105T100000Z\r\n"
      "SUMMARY:Old meeting\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20260107T090000Z\r\nSUMMARY:Gone\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n";
  Write("old.ics", old_calendar);
  for (const std::string format : {"md", "org"}) {
    SCOPED_TRACE(format);
    const std::string day = "d-%Y-%m-%d." + format;
    const std::string week = "w-%G-W%V." + format;
    ASSERT_EQ(Velm({"--timezone=UTC", "--events=old.ics", "jan", "2026", "--split", "-o", day, "-o",
                    week})
                  .status,
              0);
    // The user's words around and among the marks, CR LF line ends in one.
    const std::string n5 = "d-2026-01-05." + format;
    const std::string n7 = "d-2026-01-07." + format;
    const std::string n8 = "d-2026-01-08." + format;
    Write(n5, "Top words\n" + Read(n5) + "Bottom words\n");
    std::string crlf;
    for (const char c : Read(n7)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Write(n7, crlf);
    std::string unmarked = Read(n8);
    unmarked.erase(unmarked.find(format == "md" ? "<!-- velm events end" : "# velm events end"));
    Write(n8, unmarked);
    const auto before = Tree(dir_.path());

    const VelmOutcome update = Velm({"--timezone=UTC", "--events=" + kCalendar, "--update", "jan",
                                     "2026", "--split", "-o", day, "-o", week});
    ASSERT_EQ(update.status, 0);
    EXPECT_NE(update.err.find("velm: " + n8 + ": the marks around velm's events are gone"),
              std::string::npos)
        << update.err;
    const auto after = Tree(dir_.path());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.at(n8), unmarked);
    // Every line that differs is an event line, between the marks.
    std::size_t changed = 0;
    for (const auto& [name, old_text] : before) {
      const std::string& new_text = after.at(name);
      if (new_text == old_text) continue;
      ++changed;
      const auto strip_events = [&](const std::string& text) {
        std::string kept;
        bool inside = false;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
          const std::string line = text.substr(start, end + 1 - start);
          const bool end_mark = line.find("velm events end") != std::string::npos;
          const bool begin_mark = !end_mark && line.find("velm events ") != std::string::npos;
          if (!inside || end_mark) kept += line;
          if (begin_mark) inside = true;
          if (end_mark) inside = false;
        }
        return kept + text.substr(start);
      };
      EXPECT_EQ(strip_events(new_text), strip_events(old_text)) << name;
    }
    // The days whose events changed: 5, 7, 9, 10, 12, 19, 20, 21, 22, 26, 30 and
    // 31 January in day notes; and weeks 2 to 5, which hold them.
    EXPECT_EQ(changed, 12u + 4u);
    const std::string n5_after = after.at(n5);
    EXPECT_TRUE(n5_after.starts_with("Top words\n")) << n5_after;
    EXPECT_TRUE(n5_after.ends_with("Bottom words\n")) << n5_after;
    EXPECT_NE(n5_after.find("Dentist"), std::string::npos);
    EXPECT_EQ(n5_after.find("Old meeting"), std::string::npos);
    EXPECT_EQ(after.at(n7).find('\n', 0), after.at(n7).find("\r\n") + 1);
    EXPECT_EQ(after.at(n7).find("Gone"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      if (entry.path().extension() == "." + format) fs::remove(entry.path());
    }
  }
}

// --update goes through notes of every kind: what is no regular file (a
// folder, a FIFO, a link to nothing or to itself) is named and left as it
// is, and the run goes on; a link to a note elsewhere is written through,
// the link kept; odd bytes, CR LF lines and a last line without its end
// stay; marks in the user's fenced code are the user's text, and so is a
// mark without its date.
TEST_F(Notes, UpdateLeavesWhatItCannotRewriteAndGoesOn) {
  const std::vector<std::string> args = {"jan", "2026", "--split", "-o", "n/%Y-%m-%d.md"};
  ASSERT_EQ(Velm(args).status, 0);
  const auto note = [&](int day) {
    char name[32];
    std::snprintf(name, sizeof name, "n/2026-01-%02d.md", day);
    return std::string(name);
  };
  fs::remove(dir_ / note(5));
  fs::create_directory(dir_ / note(5));
  fs::remove(dir_ / note(9));
  fs::create_symlink("../nowhere/9.md", dir_ / note(9));
  fs::remove(dir_ / note(10));
  fs::create_symlink("2026-01-10.md", dir_ / note(10));
  fs::remove(dir_ / note(12));
  ASSERT_EQ(mkfifo((dir_ / note(12)).c_str(), 0600), 0);
  fs::create_directory(dir_ / "elsewhere");
  Write("elsewhere/19.md", "Mine.\n" + Read(note(19)));
  fs::remove(dir_ / note(19));
  fs::create_symlink("../elsewhere/19.md", dir_ / note(19));
  std::string crlf;
  for (const char c : Read(note(20))) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  crlf.resize(crlf.size() - 2);  // no line end after the end mark
  Write(note(20), crlf);
  const std::string odd = std::string("\0\xff\xc3(", 4);
  Write(note(21), odd + "\n" + Read(note(21)) + odd);
  const std::string fenced =
      "```\n<!-- velm events 2026-01-22 -->\n- my example\n<!-- velm events end -->\n```\n";
  Write(note(22), fenced + Read(note(22)));
  Write(note(26), "<!-- velm events -->\n" + Read(note(26)));  // no date: no mark

  std::vector<std::string> update = args;
  update.insert(update.end(), {"--update", "--timezone=UTC", "--events=" + kCalendar});
  const VelmOutcome run = Velm(update);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "velm: n/2026-01-05.md: not a regular file: left as it is\n"
            "velm: n/2026-01-09.md: a symbolic link to no file: left as it is\n"
            "velm: n/2026-01-10.md: a symbolic link to no file: left as it is\n"
            "velm: n/2026-01-12.md: not a regular file: left as it is\n"
            "velm: notes already there, left as they were: 24\n");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_TRUE(fs::is_symlink(dir_ / note(19)));
  const std::string linked = Read("elsewhere/19.md");
  EXPECT_TRUE(linked.starts_with("Mine.\n---\n")) << linked;
  EXPECT_NE(linked.find("- 08:00\u201308:15 Standup\n<!-- velm events end -->\n"),
            std::string::npos);
  const std::string crlf_after = Read(note(20));
  EXPECT_TRUE(crlf_after.ends_with("\\`2\\`)\r\n<!-- velm events end -->")) << crlf_after;
  EXPECT_EQ(crlf_after.find('\n'), crlf_after.find("\r\n") + 1);
  const std::string odd_after = Read(note(21));
  EXPECT_TRUE(odd_after.starts_with(odd + "\n---\n"));
  EXPECT_TRUE(odd_after.ends_with("15:00 Call\n<!-- velm events end -->\n" + odd));
  const std::string fenced_after = Read(note(22));
  EXPECT_TRUE(fenced_after.starts_with(fenced)) << fenced_after;
  EXPECT_NE(fenced_after.find("Line one Line two\n<!-- velm events end -->\n"), std::string::npos);
  const std::string dateless = Read(note(26));
  EXPECT_TRUE(dateless.starts_with("<!-- velm events -->\n---\n"));
  EXPECT_NE(dateless.find("- 08:00\u201308:15 Standup\n"), std::string::npos);
  EXPECT_NE(Read(note(31)).find("- Ski trip\n"), std::string::npos);  // the run went on
}

// A template is the note: every placeholder filled in, the rest as it
// stands; a placeholder velm does not know stops the run before any note.
TEST_F(Notes, ATemplateIsTheNoteWithItsPlaceholdersFilledIn) {
  Write("t.md",
        "---\ntitle: \"{{title}}\"\n---\n{{date}} {{ date:%A %-d %B %Y (%j) }} {{week}}\n"
        "<{{prev}}> <{{next}}>\n{{events}}\n{{body}}\n{not} {{{date}}}\n");
  ASSERT_EQ(Velm({"--timezone=UTC", "--events=" + kCalendar, "--template=t.md", "--body=- one",
                  "--body=- two", "--day=%a %d", "-n", "2", "jan", "2026", "--split", "-o",
                  "%Y-%m-%d.md"})
                .status,
            0);
  EXPECT_EQ(Read("2026-01-05.md"),
            "---\ntitle: \"Mon 05\"\n---\n2026-01-05 Monday 5 January 2026 (005) 2026-W02\n"
            "<[2026-01-04](2026-01-04.md)> <[2026-01-06](2026-01-06.md)>\n"
            "<!-- velm events 2026-01-05 -->\n- 09:30\u201310:00 Dentist (Main St)\n"
            "<!-- velm events end -->\n- one\n- two\n{not} {2026-01-05}\n");
  // The run's first and last days link to no note that is not there.
  EXPECT_TRUE(Read("2026-01-01.md").find("\n<> <[2026-01-02](2026-01-02.md)>\n") !=
              std::string::npos);
  EXPECT_TRUE(Read("2026-02-28.md").find("\n<[2026-02-27](2026-02-27.md)> <>\n") !=
              std::string::npos);

  struct Row {
    std::string text;
    std::string error;
  };
  const std::vector<Row> rows = {
      {"{{date}} {{time}}", "unknown placeholder '{{time}}'"},
      {"{{Date}}", "unknown placeholder '{{Date}}'"},
      {"{{date:%Q}}",
       "unknown conversion '%Q' in day format '%Q' in the placeholder '{{date:%Q}}'"},
      {"{{title", "a '{{' without its '}}'"},
      {"Events: {{events}}\n", "the placeholder '{{events}}' stands on a line of its own"},
      {"{{title}}\n{{ events }} x", "the placeholder '{{ events }}' stands on a line of its own"},
      {"  {{events}}", "the placeholder '{{events}}' stands on a line of its own"},
      {"{{date:%A\n%Q}}",
       "unknown conversion '%Q' in day format '%A %Q' in the placeholder '{{date:%A %Q}}'\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ScratchDir folder("velm-notes-template");
    std::ofstream(folder / "t.md") << row.text;
    const VelmOutcome run = RunVelm(folder.path().string(),
                                    {"--template=t.md", "2026", "--split", "-o", "d/%Y-%m-%d.md"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("velm: the template 't.md': " + row.error)) << run.err;
    EXPECT_EQ(Tree(folder.path()).size(), 1u);  // the template alone
    EXPECT_FALSE(fs::exists(folder.path() / "d"));
  }
  // A template that is no file is named, and no note begun; a FIFO with no
  // writer does not hold velm up.
  fs::create_directory(dir_ / "folder.md");
  ASSERT_EQ(mkfifo((dir_ / "fifo.md").c_str(), 0600), 0);
  for (const auto& [name, reason] :
       std::vector<std::pair<std::string, std::string>>{{"none.md", "No such file or directory"},
                                                        {"folder.md", "Is a directory"},
                                                        {"fifo.md", "not a regular file"}}) {
    const VelmOutcome run = Velm({"--template=" + name, "2026", "--split", "-o", "x/%Y-%m-%d.md"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velm: " + name + ": " + reason + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "x"));
  }
}

// A template whose lines end CR LF makes notes whose every line does, the
// lines filled in too; --update keeps them so.
TEST_F(Notes, ACrLfTemplateMakesCrLfNotes) {
  Write("t.md", "---\r\ndate: {{date}}\r\n---\r\n# {{title}}\r\n{{events}}\r\n{{body}}\r\n");
  const std::vector<std::string> args = {
      "--template=t.md", "--body=one", "--body=two",  "jan", "2026",
      "--split",         "-o",         "%Y-%m-%d.md", "-o",  "%G-W%V.md"};
  std::vector<std::string> first = args;
  first.insert(first.end(), {"--timezone=UTC", "--events=" + kCalendar});
  ASSERT_EQ(Velm(first).status, 0);
  std::vector<std::string> update = args;
  update.push_back("--update");  // no calendar: every event goes
  const auto all_crlf = [&] {
    for (const std::string name : {"2026-01-05.md", "2026-01-21.md", "2026-W04.md"}) {
      const std::string note = Read(name);
      SCOPED_TRACE(name);
      EXPECT_NE(note.find("<!-- velm events end -->\r\n"), std::string::npos);
      std::size_t lines = 0;
      for (std::size_t at = note.find('\n'); at != std::string::npos;
           at = note.find('\n', at + 1)) {
        EXPECT_TRUE(at > 0 && note[at - 1] == '\r') << at;
        ++lines;
      }
      EXPECT_GT(lines, 7u);
    }
  };
  all_crlf();
  EXPECT_NE(Read("2026-01-05.md").find("Dentist (Main St)\r\n"), std::string::npos);
  ASSERT_EQ(Velm(update).status, 0);
  all_crlf();
  EXPECT_EQ(Read("2026-01-05.md").find("Dentist"), std::string::npos);
  EXPECT_NE(Read("2026-01-21.md")
                .find("\r\n<!-- velm events 2026-01-21 -->\r\n<!-- velm events "
                      "end -->\r\none\r\ntwo\r\n"),
            std::string::npos);
}

// A note that cannot be written stops the run with status 1 and its name;
// the notes before it are complete, none after it is begun, and no
// temporary file is left.
TEST_F(Notes, AFailureNamesTheNoteAndKeepsTheNotesBeforeIt) {
  fs::create_directories(dir_.path() / "d");
  Write("d/2026-01-15", "a file where a folder would be\n");
  const VelmOutcome run = Velm({"jan", "2026", "--split", "-o", "d/%Y-%m-%d/note.md"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velm: d/2026-01-15/note.md: Not a directory\n");
  const auto tree = Tree(dir_.path());
  EXPECT_EQ(tree.size(), 14u + 1u);
  for (int day = 1; day <= 14; ++day) {
    char name[32];
    std::snprintf(name, sizeof name, "d/2026-01-%02d/note.md", day);
    EXPECT_TRUE(tree.contains(name) && tree.at(name).starts_with("---\n")) << name;
  }
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".velm-")) << entry.path();
  }
}

// An ending signal in the middle of a long run removes every temporary
// note; the notes put in place before it stay whole.
TEST_F(Notes, AnEndingSignalLeavesNoTemporaryNote) {
  const VelmOutcome run = testing::RunShell(
      dir_.path().string(), "exec 2>/dev/null; " + testing::ShellQuote(testing::kVelmBinary) +
                                " -n 2400 1 1800 --split -o 'd/%Y/%Y-%m-%d.md' & sleep 0.4; "
                                "kill -TERM $!; wait $!; echo $?");
  EXPECT_EQ(run.out, "143\n");
  if (!fs::exists(dir_.path() / "d")) return;
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".velm-")) << entry.path();
    if (entry.is_regular_file()) {
      EXPECT_TRUE(testing::ReadFile(entry.path()).ends_with("<!-- velm events end -->\n"))
          << entry.path();
    }
  }
}

// Starts velm with the arguments in folder, its standard error to err_file;
// returns its process id.
pid_t StartVelm(const std::string& folder, const std::vector<std::string>& args,
                const std::string& err_file) {
  std::vector<std::string> argv = {testing::kVelmBinary};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    if (err < 0 || in < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0 || chdir(folder.c_str()) != 0) {
      _exit(127);
    }
    // As from a terminal: a shell's background job (the tests' own run
    // may be one) has SIGINT ignored, which velm would keep.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits (10 s at most) for the first inotify event of the watch whose name,
// when it has one, starts with prefix; returns whether one came.
bool AwaitEvent(int inotify, const std::string& prefix = {}) {
  alignas(inotify_event) char buffer[4096];
  for (int rounds = 0; rounds < 100; ++rounds) {
    pollfd ready{inotify, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t n = read(inotify, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len == 0 || std::string(event->name).starts_with(prefix)) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return false;
}

// What someone else writes while velm runs is kept: a note made by another
// run or the user's app after velm found it missing is left as it is (the
// run goes on and ends with status 0); a note the user edits after --update
// read it keeps the edit, is named, and gets its events on the next run.
// Both moments are caught with inotify, so that each fault shows every time.
TEST_F(Notes, WhatOthersWriteWhileVelmRunsIsKept) {
  const std::string err = dir_ / "err";
  {
    const int inotify = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify, 0);
    ASSERT_GE(inotify_add_watch(inotify, dir_.path().c_str(), IN_CREATE), 0);
    const pid_t velm = StartVelm(dir_.path().string(),
                                 {"-n", "36", "1", "2026", "--split", "-o", "%Y-%m-%d.md"}, err);
    // The first note's temporary is there: the note was missing when velm looked.
    ASSERT_TRUE(AwaitEvent(inotify, ".velm-"));
    Write("2026-01-01.md", "made meanwhile\n");
    EXPECT_EQ(WaitFor(velm), 0) << testing::ReadFile(err);
    close(inotify);
    EXPECT_EQ(testing::ReadFile(err), "velm: notes already there, left as they were: 1\n");
    EXPECT_EQ(Read("2026-01-01.md"), "made meanwhile\n");
    EXPECT_TRUE(Read("2028-12-31.md").starts_with("---\ndate: 2028-12-31\n"));
  }
  Write("e.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:a\r\n"
        "DTSTART:20260101T090000Z\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Stand-up\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n");
  const std::vector<std::string> update = {
      "--timezone=UTC", "--events=e.ics", "--update", "-n",         "36", "1",
      "2026",           "--split",        "-o",       "%Y-%m-%d.md"};
  const int inotify = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(inotify, 0);
  ASSERT_GE(inotify_add_watch(inotify, (dir_ / "2026-01-02.md").c_str(), IN_CLOSE_NOWRITE), 0);
  const pid_t velm = StartVelm(dir_.path().string(), update, err);
  ASSERT_TRUE(AwaitEvent(inotify));  // velm has read the note
  { std::ofstream(dir_ / "2026-01-02.md", std::ios::app) << "typed meanwhile\n"; }
  EXPECT_EQ(WaitFor(velm), 0) << testing::ReadFile(err);
  close(inotify);
  EXPECT_EQ(testing::ReadFile(err),
            "velm: 2026-01-01.md: the marks around velm's events are gone or changed: left as it "
            "is\n"
            "velm: 2026-01-02.md: changed while velm ran: left as it is\n"
            "velm: notes already there, left as they were: 2\n");
  EXPECT_TRUE(Read("2026-01-02.md").ends_with("<!-- velm events end -->\ntyped meanwhile\n"));
  EXPECT_NE(Read("2026-01-03.md").find("Stand-up"), std::string::npos);
  const VelmOutcome again = Velm(update);
  EXPECT_EQ(again.status, 0);
  const std::string note = Read("2026-01-02.md");
  EXPECT_NE(note.find("- 09:00 Stand-up\n<!-- velm events end -->\ntyped meanwhile\n"),
            std::string::npos)
      << note;
}

// SIGINT or SIGTERM in the middle of a long run, one that writes notes or
// one that rewrites them with --update: no temporary is left, and each
// note is whole, its old text or its new.
TEST_F(Notes, AnInterruptedRunLeavesEachNoteOldOrNew) {
  Write("e.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:a\r\n"
        "DTSTART:19000101T090000Z\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Stand-up\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n");
  const std::vector<std::string> run = {
      "-n", "240", "1", "1900", "--split", "-o", "d/%Y/%Y-%m-%d.md"};
  struct Row {
    int signal;
    bool update;
  };
  for (const Row row : {Row{SIGINT, false}, Row{SIGTERM, true}, Row{SIGINT, true}}) {
    SCOPED_TRACE(std::to_string(row.signal) + (row.update ? " --update" : ""));
    fs::remove_all(dir_ / "d");
    std::vector<std::string> args = run;
    if (row.update) {
      ASSERT_EQ(Velm(run).status, 0);
      args.insert(args.end(), {"--update", "--timezone=UTC", "--events=e.ics"});
    }
    // The signal comes as the first note is put in place: the first of the
    // run's two batches of notes is then being renamed, the second not yet
    // written.
    fs::create_directories(dir_ / "d/1900");
    const int inotify = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify, 0);
    ASSERT_GE(inotify_add_watch(inotify, (dir_ / "d/1900").c_str(), IN_MOVED_TO), 0);
    const pid_t velm = StartVelm(dir_.path().string(), args, dir_ / "err");
    EXPECT_TRUE(AwaitEvent(inotify));
    kill(velm, row.signal);
    close(inotify);
    EXPECT_EQ(WaitFor(velm), 128 + row.signal);
    std::size_t notes = 0;
    std::size_t rewritten = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "d")) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".velm-")) << entry.path();
      if (!entry.is_regular_file()) continue;
      ++notes;
      const std::string note = testing::ReadFile(entry.path());
      const bool has_event = note.ends_with("- 09:00 Stand-up\n<!-- velm events end -->\n");
      EXPECT_TRUE(has_event || note.ends_with(" -->\n<!-- velm events end -->\n")) << entry.path();
      rewritten += has_event;
    }
    const auto all =
        std::size_t((sys_days{1920y / January / 1} - sys_days{1900y / January / 1}).count());
    if (row.update) {
      EXPECT_EQ(notes, all);  // none lost
      EXPECT_LT(rewritten, notes);
    } else {
      EXPECT_LT(notes, all);
    }
  }
}

}  // namespace
}  // namespace velm
