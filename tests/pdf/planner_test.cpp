// The printable planner as its readers see it: the real velm writes PDF
// files, and poppler (pdfinfo, pdffonts, pdftotext, pdftoppm), qpdf and
// MuPDF (mutool) read them. What the pages must say is worked out apart
// from velm: dates and weeks from std::chrono, names and headings from
// strftime in the page's locale, sheet sizes from their millimetres.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/icu_dates.h"
#include "support/locales.h"
#include "support/scratch.h"
#include "support/tmux_session.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using namespace std::chrono;
using ::testing::HasSubstr;
using testing::RunShell;
using testing::ShellQuote;
using testing::VelmOutcome;

constexpr double kMm = 72 / 25.4;

struct Sheet {
  const char* name;
  double width, height;  // points
  int rows;              // the journal rows a page holds, as the manual gives them
  int days;              // the journal's days on a page by default
};
const Sheet kA4{"a4", 210 * kMm, 297 * kMm, 37, 4};
const Sheet kLetter{"letter", 612, 792, 35, 4};
const Sheet kA5{"a5", 148 * kMm, 210 * kMm, 28, 3};

#define VELM_REQUIRE_PDF_READERS()                    \
  do {                                                \
    VELM_REQUIRE_PROGRAM("pdfinfo", "poppler-utils"); \
    VELM_REQUIRE_PROGRAM("qpdf", "qpdf");             \
    VELM_REQUIRE_PROGRAM("mutool", "mupdf-tools");    \
  } while (false)

// Returns the text of a format for a date, by strftime in the locale (the
// C locale for an empty name).
std::string Strftime(const std::string& locale_name, const char* format, year_month_day date) {
  const locale_t locale = newlocale(LC_ALL_MASK, locale_name.empty() ? "C" : locale_name.c_str(),
                                    static_cast<locale_t>(nullptr));
  std::tm tm{};
  tm.tm_year = static_cast<int>(date.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  tm.tm_wday = static_cast<int>(weekday(sys_days(date)).c_encoding());
  tm.tm_yday = static_cast<int>((sys_days(date) - sys_days(date.year() / January / 1)).count());
  char text[256];
  const std::size_t size = strftime_l(text, sizeof text, format, &tm, locale);
  freelocale(locale);
  return std::string(text, size);
}

// The ISO 8601 week of a date: the week of its Thursday, counted in that
// Thursday's year.
int IsoWeek(sys_days day) {
  const sys_days thursday = day - (weekday(day) - Monday) + days(3);
  const year_month_day ymd(thursday);
  return static_cast<int>((thursday - sys_days(ymd.year() / January / 1)).count() / 7 + 1);
}

// One planner the table asks for, and what its pages must show.
struct Planner {
  std::string what;
  std::vector<std::string> args;  // to velm, after which "-o planner.pdf" (or "> planner.pdf")
  Sheet sheet;
  std::string locale{};  // the --locale, empty for none
  year_month first{};
  int months = 1;
  bool monday = false, week_numbers = false;
  std::vector<std::string> body{};
  bool to_standard_output = false;
  bool right_to_left = false;      // the locale's script: the grid's weeks run from the right
  std::string week_word = "Week";  // the journal's week lines: "Week 9"
  std::string calendar{};          // an iCalendar file for --events (in UTC), or none
  std::map<int, std::vector<std::string>> events{};  // the lines of each day's events
  std::map<int, std::vector<std::string>> cells{};   // the names in each day's grid cell
};

// The journal lines of a day: its heading, its Week line (on day 1 and on
// each Monday or Sunday), its events, its body lines.
std::vector<std::string> DayLines(const Planner& p, sys_days d) {
  std::vector<std::string> lines;
  const year_month_day date(d);
  const bool first = static_cast<unsigned>(date.day()) == 1;
  // A locale's day headings are its full dates, ICU's.
  lines.push_back(p.locale.empty() ? Strftime(p.locale, "%A, %-d %B %Y", date)
                                   : testing::IcuDates(p.locale).Full(
                                         static_cast<int>(date.year()),
                                         static_cast<int>(static_cast<unsigned>(date.month())),
                                         static_cast<int>(static_cast<unsigned>(date.day()))));
  if (p.week_numbers && (first || weekday(d) == (p.monday ? Monday : Sunday))) {
    lines.push_back(p.week_word + " " + std::to_string(IsoWeek(d)));
  }
  if (const auto events = p.events.find(static_cast<int>(static_cast<unsigned>(date.day())));
      events != p.events.end()) {
    lines.insert(lines.end(), events->second.begin(), events->second.end());
  }
  lines.insert(lines.end(), p.body.begin(), p.body.end());
  return lines;
}

// The grid's words as they read from left to right: each week's number
// (with week numbers; at the right of a right-to-left grid), then the week's
// days, then the names in its cells, line by line.
std::vector<std::string> GridNumbers(const Planner& p, year_month month) {
  std::vector<std::string> numbers;
  std::vector<std::string> week;
  std::vector<int> week_days;
  const auto end_week = [&] {
    if (p.right_to_left) std::reverse(week.begin(), week.end());
    numbers.insert(numbers.end(), week.begin(), week.end());
    for (std::size_t line = 0;; ++line) {
      bool any = false;
      for (const int day : week_days) {
        const auto cell = p.cells.find(day);
        if (cell == p.cells.end() || line >= cell->second.size()) continue;
        any = true;
        std::stringstream words(cell->second[line]);
        for (std::string word; words >> word;) numbers.push_back(word);
      }
      if (!any) break;
    }
    week.clear();
    week_days.clear();
  };
  const weekday start = p.monday ? Monday : Sunday;
  for (sys_days d = sys_days(month / 1); year_month_day(d).month() == month.month(); d += days(1)) {
    if (d != sys_days(month / 1) && weekday(d) == start) end_week();
    if (p.week_numbers && (d == sys_days(month / 1) || weekday(d) == start)) {
      week.push_back(std::to_string(IsoWeek(d)));
    }
    week.push_back(std::to_string(static_cast<unsigned>(year_month_day(d).day())));
    week_days.push_back(static_cast<int>(static_cast<unsigned>(year_month_day(d).day())));
  }
  end_week();
  return numbers;
}

// The text without the marks of direction pdftotext puts around
// right-to-left runs and the numbers in them (U+202A..U+202E).
std::string WithoutDirectionMarks(std::string text) {
  for (const char* mark : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E"}) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
      text.erase(at, std::string(mark).size());
    }
  }
  return text;
}

// The text lines of each journal page of a month, below its title, as the
// manual lays them out: each day a block of rows (a page's rows shared by
// its days), or its lines and one more row when they need more; a block
// that does not fit starts a new page, unless it is taller than a page and
// a day's share is left; such a block repeats its heading at the top of each
// page it runs on to.
std::vector<std::vector<std::string>> JournalPages(const Planner& p, year_month month) {
  const int per_day = p.sheet.rows / p.sheet.days;
  const int per_page = per_day * p.sheet.days;
  std::vector<std::vector<std::string>> pages;
  int row = per_page;  // the row the next block starts at; a full page to begin
  for (sys_days d = sys_days(month / 1); year_month_day(d).month() == month.month(); d += days(1)) {
    const std::vector<std::string> lines = DayLines(p, d);
    const int block = std::max(per_day, static_cast<int>(lines.size()) + 1);
    const int left = per_page - row;
    if (row == per_page || (row > 0 && block > left && (block <= per_page || left < per_day))) {
      pages.emplace_back();
      row = 0;
    }
    for (int r = 0; r < block; ++r, ++row) {
      if (row == per_page) {
        pages.emplace_back();
        row = 0;
        if (r > 0 && block > per_page) {
          pages.back().push_back(lines.front());
          ++row;
        }
      }
      if (r < static_cast<int>(lines.size()))
        pages.back().push_back(lines[static_cast<std::size_t>(r)]);
    }
  }
  return pages;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The lines of a page that hold text, trimmed.
std::vector<std::string> TextLines(const std::string& page) {
  std::vector<std::string> lines;
  for (const std::string& line : Split(page, '\n')) {
    if (std::string t = Trimmed(line); !t.empty()) lines.push_back(t);
  }
  return lines;
}

// The stderr lines of mutool that are not about the file: this build of
// MuPDF says for every document that it has no colour management.
std::string MutoolComplaints(const std::string& err) {
  std::string complaints;
  for (const std::string& line : Split(err, '\n')) {
    if (line != "warning: ICC support is not available") complaints += line + "\n";
  }
  return complaints;
}

class PdfPlanner : public ::testing::Test {
 protected:
  testing::ScratchDir dir_{"velm-pdf"};
  std::string Folder() const { return dir_.path().string(); }
  VelmOutcome Shell(const std::string& command) const { return RunShell(Folder(), command); }
};

// The table of planners: each sheet, a month, a year, Monday weeks with
// numbers, German and Japanese names, a long body. For each: the page count
// and size, every font embedded, the title, the grid's numbers in order and
// every journal line in order, a clean qpdf check, and both renderers
// drawing every page without a complaint.
TEST_F(PdfPlanner, ReadersFindEveryPageTitleDayAndHeading) {
  VELM_REQUIRE_PDF_READERS();
  std::vector<std::string> long_body;
  for (int i = 1; i <= 50; ++i) long_body.push_back("line " + std::to_string(i) + " of 50");
  std::vector<Planner> planners = {
      {.what = "a month, to standard output",
       .args = {"--paper=a4", "1", "2000"},
       .sheet = kA4,
       .first = 2000y / January,
       .to_standard_output = true},
      {.what = "a year",
       .args = {"--paper=letter", "2026"},
       .sheet = kLetter,
       .first = 2026y / January,
       .months = 12},
      {.what = "Monday weeks with numbers, week 53 first",
       .args = {"-m", "-w", "--paper=a5", "1", "2021"},
       .sheet = kA5,
       .first = 2021y / January,
       .monday = true,
       .week_numbers = true},
      {.what = "German",
       .args = {"--locale=de_DE.UTF-8", "--paper=a4", "-n", "2", "feb", "2024"},
       .sheet = kA4,
       .locale = "de_DE.UTF-8",
       .first = 2024y / February,
       .months = 2},
      {.what = "Japanese",
       .args = {"--locale=ja_JP.UTF-8", "--paper=a5", "3", "2024"},
       .sheet = kA5,
       .locale = "ja_JP.UTF-8",
       .first = 2024y / March},
      {.what = "a 50-line body",
       .args = {"--paper=letter", "2", "2024"},
       .sheet = kLetter,
       .first = 2024y / February,
       .body = long_body},
      {.what = "Hebrew, right to left",
       .args = {"--locale=he_IL.UTF-8", "-m", "-w", "--paper=letter", "3", "2026"},
       .sheet = kLetter,
       .locale = "he_IL.UTF-8",
       .first = 2026y / March,
       .monday = true,
       .week_numbers = true,
       .right_to_left = true,
       .week_word = "\u05E9\u05D1\u05D5\u05E2"},  // Hebrew's "week"
      {.what = "events",
       .args = {"--paper=a4", "2", "2026"},
       .sheet = kA4,
       .first = 2026y / February,
       .body = {"Notes:"},
       .calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\n"
                   "BEGIN:VEVENT\r\nUID:1@test\r\nDTSTAMP:20260101T000000Z\r\n"
                   "DTSTART:20260214T090000Z\r\nDTEND:20260214T100000Z\r\n"
                   "SUMMARY:Breakfast\r\nLOCATION:Caf\u00e9 Central\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nUID:2@test\r\nDTSTAMP:20260101T000000Z\r\n"
                   "DTSTART;VALUE=DATE:20260214\r\nDTEND;VALUE=DATE:20260215\r\n"
                   "SUMMARY:Valentine's Day\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nUID:3@test\r\nDTSTAMP:20260101T000000Z\r\n"
                   "DTSTART:20260227T220000Z\r\nDTEND:20260228T020000Z\r\n"
                   "SUMMARY:Night train\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
       .events = {{14, {"Valentine's Day", "09:00\u201310:00 Breakfast (Caf\u00e9 Central)"}},
                  {27, {"22:00\u2013\u2026 Night train"}},
                  {28, {"\u2026\u201302:00 Night train"}}},
       .cells = {{14, {"Valentine's Day", "09:00 Breakfast"}},
                 {27, {"22:00 Night train"}},
                 {28, {"\u2026 Night train"}}}},
      {.what = "one day a page",
       .args = {"--days-per-page=1", "--paper=a4", "4", "2026"},
       .sheet = {"a4", 210 * kMm, 297 * kMm, 37, 1},
       .first = 2026y / April},
  };
  for (Planner& p : planners) {
    SCOPED_TRACE(p.what);
    if (!p.locale.empty()) VELM_REQUIRE_LOCALE(p.locale);
    std::string command = "exec " + ShellQuote(testing::kVelmBinary) + " --format=pdf";
    if (!p.calendar.empty()) {
      std::ofstream(dir_ / "cal.ics") << p.calendar;
      command = "TZ=UTC " + command + " --events=cal.ics";
    }
    for (const std::string& a : p.args) command += " " + ShellQuote(a);
    for (const std::string& b : p.body) command += " " + ShellQuote("--body=" + b);
    command += p.to_standard_output ? " > planner.pdf" : " -o planner.pdf";
    const VelmOutcome run = Shell(command);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // A run of more than one month opens with an overview page.
    const int overview = p.months > 1 ? 1 : 0;
    int pages = overview;
    for (int m = 0; m < p.months; ++m) {
      pages += 1 + static_cast<int>(JournalPages(p, p.first + months(m)).size());
    }
    const VelmOutcome info = Shell("pdfinfo planner.pdf");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_THAT(info.out, HasSubstr("Pages:           " + std::to_string(pages) + "\n"));
    double width = 0, height = 0;
    const std::size_t size_at = info.out.find("Page size:");
    ASSERT_NE(size_at, std::string::npos) << info.out;
    ASSERT_EQ(std::sscanf(info.out.c_str() + size_at, "Page size: %lf x %lf pts", &width, &height),
              2);
    EXPECT_NEAR(width, p.sheet.width, 0.01);
    EXPECT_NEAR(height, p.sheet.height, 0.01);

    // pdffonts: two heading lines, then a font a line ending in its
    // embedded, subset and unicode columns and its object number.
    const VelmOutcome fonts = Shell("pdffonts planner.pdf");
    ASSERT_EQ(fonts.status, 0) << fonts.err;
    const std::vector<std::string> font_lines = Split(fonts.out, '\n');
    ASSERT_GE(font_lines.size(), 3u) << fonts.out;
    for (std::size_t i = 2; i < font_lines.size(); ++i) {
      std::vector<std::string> words;
      std::stringstream line(font_lines[i]);
      for (std::string word; line >> word;) words.push_back(word);
      ASSERT_GE(words.size(), 8u) << font_lines[i];
      EXPECT_EQ(words[words.size() - 5], "yes") << "not embedded: " << font_lines[i];
      EXPECT_EQ(words[words.size() - 4], "yes") << "not a subset: " << font_lines[i];
    }
    if (p.locale == "ja_JP.UTF-8") {
      EXPECT_THAT(fonts.out, HasSubstr("CJK"));
    }

    const VelmOutcome text = Shell("pdftotext -layout planner.pdf -");
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> page_texts = Split(WithoutDirectionMarks(text.out), '\f');
    ASSERT_EQ(static_cast<int>(page_texts.size()), pages);
    // A locale's title is its month and year, ICU's.
    const auto title_of = [&](year_month month) {
      return p.locale.empty() ? Strftime(p.locale, "%OB %Y", year_month_day(month / 1))
                              : testing::IcuDates(p.locale).Title(
                                    static_cast<int>(month.year()),
                                    static_cast<int>(static_cast<unsigned>(month.month())));
    };
    if (overview > 0) {
      // Titled with the year, or the first and last months.
      const year_month last = p.first + months(p.months - 1);
      const std::string run_title = p.months == 12 && p.first.month() == January
                                        ? std::to_string(static_cast<int>(p.first.year()))
                                        : title_of(p.first) + " \u2013 " + title_of(last);
      const std::vector<std::string> lines = TextLines(page_texts[0]);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], run_title);
    }
    std::size_t at = static_cast<std::size_t>(overview);
    for (int m = 0; m < p.months; ++m) {
      const year_month month = p.first + months(m);
      SCOPED_TRACE(Strftime("", "%B %Y", year_month_day(month / 1)));
      const std::string title = title_of(month);
      // The grid page: the title, the weekday header, then the numbers.
      const std::vector<std::string> grid = TextLines(page_texts[at++]);
      ASSERT_GE(grid.size(), 3u);
      EXPECT_EQ(grid[0], title);
      std::vector<std::string> numbers;
      for (std::size_t i = 2; i < grid.size(); ++i) {
        std::stringstream words(grid[i]);
        for (std::string word; words >> word;) numbers.push_back(word);
      }
      EXPECT_EQ(numbers, GridNumbers(p, month));
      // The journal pages: the title at the top of each, then the lines.
      for (std::vector<std::string> expected : JournalPages(p, month)) {
        SCOPED_TRACE("page " + std::to_string(at + 1));
        std::vector<std::string> lines = TextLines(page_texts[at++]);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), title);
        lines.erase(lines.begin());
        if (p.right_to_left) {
          // pdftotext reads a right-to-left line with blanks between some of
          // its letters and the comma after the number beside it: the
          // letters and digits must come in order.
          for (auto* texts : {&lines, &expected}) {
            for (std::string& line : *texts) {
              std::erase_if(line, [](char c) { return c == ' ' || c == ','; });
            }
          }
        }
        EXPECT_EQ(lines, expected);
      }
    }

    const VelmOutcome check = Shell("qpdf --check planner.pdf");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_THAT(check.out, HasSubstr("No syntax or stream encoding errors found"));
    EXPECT_EQ(check.err, "");

    const VelmOutcome poppler = Shell("pdftoppm -r 12 -png planner.pdf poppler");
    EXPECT_EQ(poppler.status, 0);
    EXPECT_EQ(poppler.err, "");
    const VelmOutcome mupdf = Shell("mutool draw -q -r 12 -o mupdf-%d.png planner.pdf");
    EXPECT_EQ(mupdf.status, 0);
    EXPECT_EQ(MutoolComplaints(mupdf.err), "");
    int poppler_pages = 0, mupdf_pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      poppler_pages += name.starts_with("poppler") ? 1 : 0;
      mupdf_pages += name.starts_with("mupdf-") ? 1 : 0;
      if (name != "planner.pdf") std::filesystem::remove(entry.path());
    }
    EXPECT_EQ(poppler_pages, pages);
    EXPECT_EQ(mupdf_pages, pages);
  }
}

// Every mark of every page lies inside the margins the manual gives (12.7 mm
// on A4 and Letter, 10 mm on A5), well within what printers reach, however
// long the texts: pages rendered at 72 dpi (a pixel a point), their ink
// found pixel by pixel.
TEST_F(PdfPlanner, InkStaysInsideTheMargins) {
  VELM_REQUIRE_PDF_READERS();
  const std::string long_line(300, 'w');
  const std::string heading = "%A %A %A %A %A, %-d %B %Y " + std::string(40, 'x');
  for (const auto& [sheet, margin] :
       {std::pair{kA4, 12.7 * kMm}, std::pair{kLetter, 12.7 * kMm}, std::pair{kA5, 10 * kMm}}) {
    SCOPED_TRACE(sheet.name);
    const VelmOutcome run =
        Shell(ShellQuote(testing::kVelmBinary) + " --format=pdf -w --paper=" + sheet.name + " " +
              ShellQuote("--day=" + heading) + " " + ShellQuote("--body=" + long_line) +
              " --body='a few words' 2 2026 -o p.pdf && for n in 1 2 3; do"
              " pdftoppm -gray -r 72 -f $n -l $n -singlefile p.pdf page-$n || exit; done");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const int page : {1, 2, 3}) {
      SCOPED_TRACE(page);
      // P5, the width and height, 255, then a byte a pixel.
      std::istringstream pgm(dir_.Read("page-" + std::to_string(page) + ".pgm"));
      std::string magic;
      int width = 0, height = 0, top = 0;
      pgm >> magic >> width >> height >> top;
      pgm.get();
      ASSERT_EQ(magic, "P5");
      ASSERT_NEAR(width, sheet.width, 1);
      ASSERT_NEAR(height, sheet.height, 1);
      const std::string pixels((std::istreambuf_iterator<char>(pgm)), {});
      ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      int left = width, right = -1, upper = height, lower = -1;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          if (static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]) >= 250) {
            continue;
          }
          left = std::min(left, x), right = std::max(right, x);
          upper = std::min(upper, y), lower = std::max(lower, y);
        }
      }
      // A pixel of antialiasing either side.
      EXPECT_GE(left + 1, margin);
      EXPECT_GE(upper + 1, margin);
      EXPECT_LE(right, width - margin);
      EXPECT_LE(lower, height - margin);
      // The grid's frame reaches the bottom margin.
      if (page == 1) {
        EXPECT_GE(lower + 2, height - margin);
      }
    }
  }
}

// Without --paper the system's sheet: PAPERSIZE, then the paper file, then
// LC_PAPER's size, else A4.
TEST_F(PdfPlanner, TheSystemsPaperIsTheDefault) {
  VELM_REQUIRE_PDF_READERS();
  std::ofstream(dir_ / "papersize") << "# the sheet\nletter\n";
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  struct Row {
    std::string environment;
    std::string size;  // as pdfinfo gives it
  };
  const bool us_locale = testing::LocaleInstalled("en_US.UTF-8");
  std::vector<Row> rows = {
      {"PAPERSIZE=a5 PAPERCONF=papersize", "419.528 x 595.276"},
      {"PAPERSIZE= PAPERCONF=papersize", "612 x 792"},
      {"PAPERCONF=papersize LC_ALL=C", "612 x 792"},
      {"PAPERCONF=/nonexistent LC_ALL=C", "595.276 x 841.89"},
      // Only a regular file is read: a FIFO nobody writes to, or a folder,
      // is no paper file (status 124: velm waited for one).
      {"PAPERCONF=fifo LC_ALL=C", "595.276 x 841.89"},
      {"PAPERCONF=. LC_ALL=C", "595.276 x 841.89"},
  };
  if (us_locale) rows.push_back({"PAPERCONF=/nonexistent LC_ALL=en_US.UTF-8", "612 x 792"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.environment);
    const VelmOutcome run =
        Shell("timeout 20 env -u PAPERSIZE " + row.environment + " " +
              ShellQuote(testing::kVelmBinary) + " --format=pdf 1 2000 -o p.pdf");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(Shell("pdfinfo p.pdf").out, HasSubstr("Page size:       " + row.size + " pts"));
  }
}

// A split planner is a document a month, each a whole PDF.
TEST_F(PdfPlanner, SplitWritesADocumentPerMonth) {
  VELM_REQUIRE_PDF_READERS();
  const VelmOutcome run = Shell(ShellQuote(testing::kVelmBinary) +
                                " --format=pdf --paper=a4 -n 2 feb 2024 --split -o 'p-%Y-%m.pdf'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(Shell("pdfinfo p-2024-02.pdf").out, HasSubstr("Pages:           9\n"));  // 1 + 29/4
  EXPECT_THAT(Shell("pdfinfo p-2024-03.pdf").out, HasSubstr("Pages:           9\n"));  // 1 + 31/4
  EXPECT_EQ(Shell("qpdf --check p-2024-03.pdf").status, 0);
}

// Characters no installed font has are drawn as boxes, and velm says so
// once, however many times they come.
TEST_F(PdfPlanner, TextNoFontShowsIsReportedOnce) {
  const VelmOutcome run = Shell(ShellQuote(testing::kVelmBinary) + " --format=pdf 2026 " +
                                ShellQuote("--body=x \U0010FFFD") + " -o p.pdf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "velm: no installed font has every character of 'x \U0010FFFD': those characters are "
            "drawn as boxes\n");
  // Hebrew and Japanese names have their fonts.
  for (const char* locale : {"he_IL.UTF-8", "ja_JP.UTF-8"}) {
    if (!testing::LocaleInstalled(locale)) continue;
    const VelmOutcome named = Shell(ShellQuote(testing::kVelmBinary) +
                                    " --format=pdf --locale=" + locale + " 1 2026 -o q.pdf");
    EXPECT_EQ(named.status, 0) << locale;
    EXPECT_EQ(named.err, "") << locale;
  }
}

// Failures: one line naming the file and the reason, status 1, the old file
// as it was and no temporary left; a terminal is refused as the output.
TEST_F(PdfPlanner, FailuresLeaveTheOldFileAndSayWhy) {
  const std::string velm = ShellQuote(testing::kVelmBinary) + " --format=pdf";
  std::ofstream(dir_ / "old.pdf") << "old contents";
  struct Row {
    std::string command;
    int status;
    std::string err;
  };
  const Row rows[] = {
      {velm + " 2026 -o /dev/full", 1, "velm: /dev/full: No space left on device\n"},
      {velm + " 2026 -o missing/p.pdf", 1, "velm: missing/p.pdf: No such file or directory\n"},
      {"ulimit -f 20; " + velm + " 2026 -o old.pdf", 1, "velm: old.pdf: File too large\n"},
      // The disk cannot keep what was written: the planner is not put in
      // place. (A sanitizer's runtime would want to be loaded first.)
      {"ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 LD_PRELOAD=" +
           ShellQuote(VELM_FAIL_FDATASYNC) + " " + velm + " 2026 -o old.pdf",
       1, "velm: old.pdf: Input/output error\n"},
      {velm + " 2026 --no-clobber -o old.pdf", 1, "velm: old.pdf: File exists\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    const VelmOutcome run = Shell(row.command);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.err, row.err);
    EXPECT_EQ(dir_.Read("old.pdf"), "old contents");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"old.pdf"});
  }
}

TEST_F(PdfPlanner, ATerminalIsNoPlaceForAPdf) {
  VELM_REQUIRE_TMUX();
  for (const std::string output : {"", " -o -"}) {
    SCOPED_TRACE(output);
    testing::TmuxSession pane(ShellQuote(testing::kVelmBinary) + " --format=pdf 1 2000" + output);
    ASSERT_TRUE(pane.ok()) << pane.error();
    ASSERT_TRUE(pane.WaitForExit());
    EXPECT_EQ(pane.ExitStatus(), 2);
    std::string shown;
    for (const std::string& row : pane.Screen()) shown += row + "\n";
    EXPECT_THAT(shown, HasSubstr("velm: the pdf format is not for a terminal: give -o FILE or "
                                 "redirect the output\nusage: velm"));
  }
}

// An ending signal while the planner is drawn removes the temporary and
// keeps the old file. velm is stopped once its temporary is seen, so the
// signal surely comes mid-write.
TEST_F(PdfPlanner, AnEndingSignalRemovesTheTemporary) {
  const std::string out = dir_ / "p.pdf";
  std::ofstream(out) << "old contents";
  std::vector<std::string> args{
      testing::kVelmBinary, "--format=pdf", "-n", "1200", "1", "2000", "-o", out};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  const auto temporaries = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      count += entry.path().filename().string().starts_with(".velm-") ? 1 : 0;
    }
    return count;
  };
  const auto give_up = steady_clock::now() + seconds(10);
  while (temporaries() == 0 && steady_clock::now() < give_up) {
    std::this_thread::sleep_for(microseconds(200));
  }
  kill(pid, SIGSTOP);
  const bool caught = temporaries() == 1;
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(caught) << "velm was never seen writing its temporary";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(testing::ReadFile(out), "old contents");
  EXPECT_EQ(temporaries(), 0);
}

// A velm without its drawing module says which file is missing and
// touches no file.
TEST_F(PdfPlanner, AMissingModuleIsNamedWithItsPackage) {
  std::filesystem::create_directory(dir_.path() / "bin");
  std::filesystem::copy_file(testing::kVelmBinary, dir_.path() / "bin" / "velm");
  std::ofstream(dir_ / "old.pdf") << "old contents";
  const VelmOutcome run = Shell("bin/velm --format=pdf 1 2000 -o old.pdf");
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("velm: velm-pdf.so is not installed"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(dir_.Read("old.pdf"), "old contents");
}

// The drawing libraries are loaded for the pdf format only.
TEST_F(PdfPlanner, OnlyThePdfFormatLoadsTheDrawingLibraries) {
  const auto loaded = [&](const std::string& arguments) {
    return Shell("LD_DEBUG=libs " + ShellQuote(testing::kVelmBinary) + " " + arguments +
                 " -o out 2>&1 >/dev/null | grep 'calling init'")
        .out;
  };
  const std::string pdf = loaded("--format=pdf 1 2000");
  EXPECT_THAT(pdf, HasSubstr("libcairo.so"));
  EXPECT_THAT(pdf, HasSubstr("libpango-1.0.so"));
  for (const std::string arguments :
       {"1 2000", "--format=markdown -m -w 2026", "--format=org 2026"}) {
    SCOPED_TRACE(arguments);
    const std::string other = loaded(arguments);
    EXPECT_THAT(other, HasSubstr("libc.so"));
    for (const char* library : {"cairo", "pango", "glib", "fontconfig", "freetype", "harfbuzz"}) {
      EXPECT_THAT(other, ::testing::Not(HasSubstr(library)));
    }
  }
}

}  // namespace
}  // namespace velm
