// What the planner's pages show of a calendar, read back as a reader sees
// them: the real velm draws the pages, poppler renders them (pdftoppm) and
// gives each word with its box (pdftotext -bbox), and the pictures of runs
// with and without events are compared pixel by pixel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/locales.h"
#include "support/scratch.h"
#include "support/velm_run.h"

namespace velm {
namespace {

using testing::ShellQuote;
using testing::VelmOutcome;

// A page rendered in grey, a byte a pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::string pixels;
  int Grey(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]);
  }
};

Picture ReadPgm(const std::string& bytes) {
  std::istringstream pgm(bytes);
  std::string magic;
  int top = 0;
  Picture picture;
  pgm >> magic >> picture.width >> picture.height >> top;
  pgm.get();
  picture.pixels.assign(std::istreambuf_iterator<char>(pgm), {});
  return picture;
}

// A word of a page and its box, in points from the top left.
struct Word {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// The boxes of the words of a page as pdftotext -bbox gives them, by text
// (the first box of a text that comes more than once).
std::map<std::string, Word> Words(const std::string& html) {
  // <word xMin="..." yMin="..." xMax="..." yMax="...">TEXT</word>, read by
  // hand: std::regex trips g++'s uninitialized-use warning under the
  // sanitizers.
  auto attribute = [](const std::string& tag, const char* name) {
    const std::string key = std::string(name) + "=\"";
    const std::size_t at = tag.find(key);
    return at == std::string::npos ? 0.0 : std::stod(tag.substr(at + key.size()));
  };
  std::map<std::string, Word> words;
  for (std::size_t at = html.find("<word "); at != std::string::npos;
       at = html.find("<word ", at + 1)) {
    const std::size_t tag_end = html.find('>', at);
    const std::size_t close = html.find("</word>", tag_end);
    if (tag_end == std::string::npos || close == std::string::npos) break;
    const std::string tag = html.substr(at, tag_end - at);
    words.emplace(html.substr(tag_end + 1, close - tag_end - 1),
                  Word{attribute(tag, "xMin"), attribute(tag, "yMin"), attribute(tag, "xMax"),
                       attribute(tag, "yMax")});
  }
  return words;
}

std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//velm tests//EN\r\n" + events +
         "END:VCALENDAR\r\n";
}

std::string Event(int uid, const std::string& start, const std::string& end,
                  const std::string& summary) {
  return "BEGIN:VEVENT\r\nUID:" + std::to_string(uid) +
         "@test\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + start + "\r\nDTEND:" + end +
         "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

class PlannerPages : public ::testing::Test {
 protected:
  testing::ScratchDir dir_{"velm-pages"};
  VelmOutcome Shell(const std::string& command) const {
    return testing::RunShell(dir_.path().string(), command);
  }
  // Runs velm --format=pdf with the arguments into name.pdf, in UTC.
  void Planner(const std::string& arguments, const std::string& name) const {
    const VelmOutcome run = Shell("TZ=UTC " + ShellQuote(testing::kVelmBinary) + " --format=pdf " +
                                  arguments + " -o " + name + ".pdf");
    ASSERT_EQ(run.status, 0) << run.err;
  }
  Picture Render(const std::string& name, int page) const {
    const std::string n = std::to_string(page);
    const VelmOutcome run = Shell("pdftoppm -gray -r 72 -f " + n + " -l " + n + " -singlefile " +
                                  name + ".pdf " + name + "-" + n);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadPgm(dir_.Read(name + "-" + n + ".pgm"));
  }
};

// The grid marks the days that have events and no other: a calendar with
// events on Wednesday 11 February 2026 alone changes the grid page inside
// that day's cell only (found from the boxes of its own number, its
// neighbour's and the number below it), and it does change it.
TEST_F(PlannerPages, TheGridMarksOnlyTheDaysWithEvents) {
  VELM_REQUIRE_PROGRAM("pdftoppm", "poppler-utils");
  std::ofstream(dir_ / "cal.ics") << Calendar(
      Event(1, "20260211T090000Z", "20260211T100000Z", "Dentist") +
      Event(2, "20260211T180000Z", "20260211T190000Z", "Choir"));
  Planner("--paper=a4 2 2026", "plain");
  Planner("--paper=a4 --events=cal.ics 2 2026", "busy");
  const VelmOutcome text = Shell("pdftotext -bbox -f 1 -l 1 plain.pdf -");
  ASSERT_EQ(text.status, 0) << text.err;
  const std::map<std::string, Word> words = Words(text.out);
  ASSERT_TRUE(words.contains("11") && words.contains("12") && words.contains("18"));
  const double left = words.at("11").left - 6, right = words.at("12").left - 2;
  const double top = words.at("11").top - 6, bottom = words.at("18").top - 6;

  const Picture plain = Render("plain", 1), busy = Render("busy", 1);
  ASSERT_EQ(plain.pixels.size(), busy.pixels.size());
  int inside = 0, outside = 0;
  for (int y = 0; y < plain.height; ++y) {
    for (int x = 0; x < plain.width; ++x) {
      // Ink added or taken away; the antialiasing of the glyphs of other
      // cells may shift a little with the fonts the page embeds.
      if (std::abs(plain.Grey(x, y) - busy.Grey(x, y)) < 128) continue;
      const bool in_cell = x >= left && x < right && y >= top && y < bottom;
      (in_cell ? inside : outside) += 1;
    }
  }
  EXPECT_GE(inside, 4) << "the events change nothing in their day's cell";
  EXPECT_EQ(outside, 0) << "the events change another day's cell";
}

// The day headings of the C locale ("Wednesday, 3 December 2025") of the
// days from first to last, worked out by std::chrono and strftime.
std::vector<std::string> Headings(std::chrono::sys_days first, std::chrono::sys_days last) {
  std::vector<std::string> headings;
  for (std::chrono::sys_days d = first; d <= last; d += std::chrono::days(1)) {
    const std::chrono::year_month_day date(d);
    std::tm tm{};
    tm.tm_year = static_cast<int>(date.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    tm.tm_wday = static_cast<int>(std::chrono::weekday(d).c_encoding());
    char weekday[32], month_year[64];
    std::strftime(weekday, sizeof weekday, "%A", &tm);
    std::strftime(month_year, sizeof month_year, "%B %Y", &tm);
    headings.push_back(std::string(weekday) + ", " + std::to_string(tm.tm_mday) + " " + month_year);
  }
  return headings;
}

// What a planner's text holds of its days: the page each day's heading
// stands on, and the lines under each heading up to the next heading or
// the page's end.
struct DayPages {
  int pages = 0;
  std::map<std::string, int> page;
  std::map<std::string, std::vector<std::string>> lines;
};

DayPages ReadDays(const std::string& text, const std::vector<std::string>& headings) {
  DayPages days;
  std::string current;
  std::istringstream in(text);
  for (std::string page_text; std::getline(in, page_text, '\f');) {
    ++days.pages;
    current.clear();
    std::istringstream page(page_text);
    for (std::string line; std::getline(page, line);) {
      const std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      line = line.substr(first, line.find_last_not_of(' ') - first + 1);
      if (std::find(headings.begin(), headings.end(), line) != headings.end()) {
        current = line;
        days.page.emplace(line, days.pages);
      } else if (!current.empty()) {
        days.lines[current].push_back(line);
      }
    }
  }
  return days;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number a text is, or -1 when it is not one.
int Number(std::string_view text) {
  if (text.empty() || text.size() > 6) return -1;
  int n = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The words of a line, split at blanks.
std::vector<std::string> WordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The "E07"s of the lines, in order: the events a day or a cell shows.
// (Read by hand: std::regex trips g++'s uninitialized-use warning under the
// sanitizers.)
std::vector<int> EventNumbers(const std::vector<std::string>& lines) {
  std::vector<int> numbers;
  for (const std::string& line : lines) {
    for (const std::string& word : WordsOf(line)) {
      if (word.size() == 3 && word[0] == 'E' && Number(word.substr(1)) >= 0) {
        numbers.push_back(Number(word.substr(1)));
      }
    }
  }
  return numbers;
}

// The N of a line that is "+N more", or -1.
int MoreOf(const std::string& line) {
  const std::vector<std::string> words = WordsOf(line);
  if (words.size() != 2 || words[1] != "more" || !words[0].starts_with('+')) return -1;
  return Number(words[0].substr(1));
}

// The "+N more" of the lines, 0 when there is none.
int MoreCount(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (const int n = MoreOf(line); n >= 0) return n;
  }
  return 0;
}

// A calendar that fills some days far beyond any block: 40 events of one
// minute on 3 and 31 December 2025 ("E01".."E40"), three whose summaries
// wrap on 1 January 2026, one on 15 January, and a holiday over 24..26
// December.
std::string BusyCalendar() {
  std::string events;
  int uid = 0;
  for (const char* day : {"20251203", "20251231"}) {
    for (int i = 1; i <= 40; ++i) {
      char start[32], end[32], summary[8];
      std::snprintf(start, sizeof start, "%sT08%02d00Z", day, i - 1);
      std::snprintf(end, sizeof end, "%sT08%02d30Z", day, i - 1);
      std::snprintf(summary, sizeof summary, "E%02d", i);
      events += Event(++uid, start, end, summary);
    }
  }
  for (int i = 1; i <= 3; ++i) {
    events += Event(++uid, "20260101T0" + std::to_string(i) + "0000Z",
                    "20260101T0" + std::to_string(i) + "3000Z",
                    "E0" + std::to_string(i) +
                        " a meeting with a summary long enough to wrap on any sheet, and then "
                        "some more words for the narrow ones");
  }
  events += Event(++uid, "20260115T120000Z", "20260115T130000Z", "E01 Lunch");
  events +=
      "BEGIN:VEVENT\r\nUID:holiday@test\r\nDTSTAMP:20260101T000000Z\r\n"
      "DTSTART;VALUE=DATE:20251224\r\nDTEND;VALUE=DATE:20251227\r\nSUMMARY:Holiday\r\n"
      "END:VEVENT\r\n";
  return Calendar(events);
}

// A planner drawn again with a busy calendar keeps every day on its page:
// the same number of pages and each day's heading on the same page, for
// sheets and days per page that leave a day a few rows or many, with body
// lines (the user's own) taking their share. A day whose events do not fit
// shows the first of them in order and "+N more" for exactly the rest, and
// standard error names exactly those days.
TEST_F(PlannerPages, ABusyCalendarMovesNoDay) {
  VELM_REQUIRE_PROGRAM("pdftotext", "poppler-utils");
  using namespace std::chrono;
  std::ofstream(dir_ / "busy.ics") << BusyCalendar();
  const std::vector<std::string> headings =
      Headings(sys_days(2025y / December / 1), sys_days(2026y / January / 31));
  const struct {
    const char* what;
    std::string arguments;
  } runs[] = {
      {"A4", "--paper=a4"},
      {"A5 with eight days a page", "--paper=a5 --days-per-page=8"},
      {"Letter with a day a page and body lines",
       "--paper=letter --days-per-page=1 --body=Notes --body='- [ ] call'"},
      {"A5 with week numbers and a long body",
       "--paper=a5 -w --body='" + std::string(120, 'w') + "' --body=More"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    const std::string velm = "TZ=UTC " + ShellQuote(testing::kVelmBinary) + " --format=pdf " +
                             run.arguments + " -n 2 12 2025";
    const VelmOutcome plain = Shell(velm + " -o plain.pdf && pdftotext -layout plain.pdf -");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    const VelmOutcome busy = Shell(velm +
                                   " --events=busy.ics -o busy.pdf 2>err &&"
                                   " pdftotext -layout busy.pdf -");
    ASSERT_EQ(busy.status, 0) << busy.err;
    const DayPages before = ReadDays(plain.out, headings);
    DayPages after = ReadDays(busy.out, headings);
    EXPECT_EQ(before.pages, after.pages);
    ASSERT_EQ(before.page.size(), headings.size());
    EXPECT_EQ(before.page, after.page);

    std::vector<std::string> cut;
    for (const std::string& heading : headings) {
      SCOPED_TRACE(heading);
      const std::vector<int> shown = EventNumbers(after.lines[heading]);
      const int more = MoreCount(after.lines[heading]);
      const int count = heading.find(" 3 December") != std::string::npos ||
                                heading.find("31 December") != std::string::npos
                            ? 40
                        : heading.find(" 1 January") != std::string::npos ? 3
                        : heading.find("15 January") != std::string::npos ? 1
                                                                          : 0;
      // The first events in order, then the count of the rest.
      for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], i + 1);
      EXPECT_EQ(static_cast<int>(shown.size()) + more, count);
      if (more > 0) {
        const year_month_day date =
            sys_days(2025y / December / 1) +
            days(std::find(headings.begin(), headings.end(), heading) - headings.begin());
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%02u-%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
        cut.push_back(iso);
      }
    }
    // The two days of forty events never fit; the day of one always does.
    EXPECT_THAT(cut, ::testing::IsSupersetOf({"2025-12-03", "2025-12-31"}));
    EXPECT_THAT(cut, ::testing::Not(::testing::Contains("2026-01-15")));
    std::string list;
    for (const std::string& day : cut) list += (list.empty() ? "" : ", ") + day;
    EXPECT_EQ(dir_.Read("err"),
              "velm: not every event fits its day's block; these days end with a line \"+N "
              "more\": " +
                  list + "\n");
  }
}

// A grid cell names its day's events, start and summary, as many as fit,
// each cut with an ellipsis to the cell's width, and then "+N" for exactly
// the rest; a name that fits stands whole. The text is MuPDF's, which reads
// what is drawn (poppler reads the whole summary behind an ellipsis).
TEST_F(PlannerPages, GridCellsNameTheirEventsThenCountTheRest) {
  VELM_REQUIRE_PROGRAM("mutool", "mupdf-tools");
  std::string events;
  for (int i = 1; i <= 30; ++i) {
    char start[32], end[32], summary[64];
    std::snprintf(start, sizeof start, "20260211T%02d%02d00Z", 6 + i / 6, i % 6 * 10);
    std::snprintf(end, sizeof end, "20260211T%02d%02d05Z", 6 + i / 6, i % 6 * 10);
    std::snprintf(summary, sizeof summary, "E%02d a summary far too long for any cell", i);
    events += Event(i, start, end, summary);
  }
  events += Event(31, "20260212T150000Z", "20260212T160000Z", "Tea");
  std::ofstream(dir_ / "cal.ics") << Calendar(events);
  for (const char* paper : {"a4", "letter", "a5"}) {
    SCOPED_TRACE(paper);
    const VelmOutcome run = Shell("TZ=UTC " + ShellQuote(testing::kVelmBinary) +
                                  " --format=pdf --events=cal.ics --paper=" + paper +
                                  " 2 2026 -o p.pdf 2>/dev/null &&"
                                  " mutool draw -q -F txt -o - p.pdf 1 2>/dev/null");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::vector<int> shown = EventNumbers(lines);
    ASSERT_FALSE(shown.empty()) << run.out;
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], i + 1);
    // Each shown name shortened, its start first: "06:10 E01 a s…".
    int shortened = 0, count = 0;
    for (const std::string& line : lines) {
      const bool name = line.size() > 10 && IsDigit(line[0]) && IsDigit(line[1]) &&
                        line[2] == ':' && line.substr(5, 2) == " E" && line.ends_with("\u2026");
      shortened += name ? 1 : 0;
      if (line.starts_with('+') && Number(line.substr(1)) >= 0) count = Number(line.substr(1));
    }
    EXPECT_EQ(shortened, static_cast<int>(shown.size())) << run.out;
    EXPECT_EQ(static_cast<int>(shown.size()) + count, 30) << run.out;
    EXPECT_THAT(lines, ::testing::Contains("15:00 Tea"));
  }
}

// "- [ ] " and "- [x] " (or "- [X] ") at the start of a body line are a box
// to tick before the rest of the line, empty or ticked; the text holds no
// brackets of them. Any other line is drawn as it stands. The boxes are
// found in the picture: ink on the box's edge left of the line's first
// word, and in its middle only when ticked.
TEST_F(PlannerPages, TaskLinesAreDrawnAsBoxesToTick) {
  VELM_REQUIRE_PROGRAM("pdftotext", "poppler-utils");
  VELM_REQUIRE_PROGRAM("pdftoppm", "poppler-utils");
  Planner(
      "--paper=a4 --body='- [ ] Call the plumber' --body='- [x] Water plants'"
      " --body='- [X] Pay rent' --body='- [ ]' --body='-  [ ] Two blanks' --body='- [ ]x Glued'"
      " --body='[ ] No dash' 2 2026",
      "tasks");
  const VelmOutcome text = Shell("pdftotext -layout -f 2 -l 2 tasks.pdf -");
  ASSERT_EQ(text.status, 0) << text.err;
  std::vector<std::string> lines;
  std::istringstream in(text.out);
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) lines.push_back(line.substr(first));
    if (lines.size() == 8) break;
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"February 2026", "Sunday, 1 February 2026",
                                             "Call the plumber", "Water plants", "Pay rent",
                                             // pdftotext reads the two blanks as one
                                             "- [ ] Two blanks", "- [ ]x Glued", "[ ] No dash"}));

  const std::map<std::string, Word> words =
      Words(Shell("pdftotext -bbox -f 2 -l 2 tasks.pdf -").out);
  const Picture page = Render("tasks", 2);
  // The box: the ink left of the first word, within the word's height.
  const auto box = [&](const Word& word, bool& ticked) {
    int left = page.width, right = -1, top = page.height, bottom = -1;
    for (int y = static_cast<int>(word.top); y <= static_cast<int>(word.bottom); ++y) {
      for (int x = 0; x < static_cast<int>(word.left) - 1; ++x) {
        if (page.Grey(x, y) >= 128) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return false;
    int middle = 0;
    for (int y = top + 2; y <= bottom - 2; ++y) {
      for (int x = left + 2; x <= right - 2; ++x) middle += page.Grey(x, y) < 128 ? 1 : 0;
    }
    ticked = middle > 0;
    return right - left >= 4 && bottom - top >= 4 && right - left <= bottom - top + 2;
  };
  for (const auto& [first, want_ticked] :
       {std::pair{"Call", false}, std::pair{"Water", true}, std::pair{"Pay", true}}) {
    SCOPED_TRACE(first);
    ASSERT_TRUE(words.contains(first));
    bool ticked = false;
    EXPECT_TRUE(box(words.at(first), ticked)) << "no box before the text";
    EXPECT_EQ(ticked, want_ticked);
  }
  bool ticked = false;
  ASSERT_TRUE(words.contains("-"));  // of "-  [ ] Two blanks", the first of them
  EXPECT_FALSE(box(words.at("-"), ticked)) << "a line that is no task has a box";
}

// The size in points of each text span mutool trace gives: its text
// matrix's scale times that of the transform it is drawn with.
std::vector<double> TextSizes(const std::string& trace) {
  const auto scale = [](const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key + "=\"");
    if (at == std::string::npos) return 1.0;
    std::istringstream numbers(line.substr(at + key.size() + 2));
    double a = 0, b = 0, c = 0, d = 0;
    numbers >> a >> b >> c >> d;
    return std::sqrt(std::abs(a * d - b * c));
  };
  std::vector<double> sizes;
  double transform = 1;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.find("<fill_text") != std::string::npos) transform = scale(line, "transform");
    if (line.find("<span ") != std::string::npos) sizes.push_back(scale(line, "trm") * transform);
  }
  return sizes;
}

// Every paper, the tablets with either hand: no text smaller than 7 points
// (busy days, week numbers, the overview and the smallest sheet included),
// no ink in the binding margin of a sheet (20 mm at the left) or on a
// tablet's toolbar side (18 mm, the left for a right hand), nor past the
// other margins; qpdf finds nothing wrong and both renderers draw every page
// without a complaint.
TEST_F(PlannerPages, EveryPaperKeepsItsMarginsAndTextLegible) {
  VELM_REQUIRE_PROGRAM("mutool", "mupdf-tools");
  VELM_REQUIRE_PROGRAM("qpdf", "qpdf");
  VELM_REQUIRE_PROGRAM("pdftoppm", "poppler-utils");
  constexpr double kMm = 72 / 25.4;
  std::ofstream(dir_ / "busy.ics") << BusyCalendar();
  struct Run {
    std::string paper;
    double width, height;     // points, worked out from the maker's figures
    double left, right, top;  // the margins, mm
    std::string hand = "right";
  };
  const auto screen = [](double px, double dpi) { return px / dpi * 72; };
  const Run runs[] = {
      {"a4", 210 * kMm, 297 * kMm, 20, 12.7, 12.7},
      {"letter", 612, 792, 20, 12.7, 12.7},
      {"a5", 148 * kMm, 210 * kMm, 20, 10, 10},
      {"150x200mm", 150 * kMm, 200 * kMm, 20, 10, 10},
      {"90x90mm", 90 * kMm, 90 * kMm, 20, 10, 10},
      {"1200x90mm", 1200 * kMm, 90 * kMm, 20, 10, 10},
      {"90x1200mm", 90 * kMm, 1200 * kMm, 20, 12.7, 12.7},
      {"remarkable", screen(1404, 226), screen(1872, 226), 18, 6, 6},
      {"remarkable", screen(1404, 226), screen(1872, 226), 6, 18, 6, "left"},
      {"remarkable-paper-pro", screen(1620, 229), screen(2160, 229), 18, 6, 6},
      {"kindle-scribe", screen(1860, 300), screen(2480, 300), 6, 18, 6, "left"},
      {"supernote-a6x", screen(1404, 300), screen(1872, 300), 18, 6, 6},
      {"boox-note-air", screen(1404, 227), screen(1872, 227), 18, 6, 6},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.paper + " " + run.hand);
    const VelmOutcome velm =
        Shell("TZ=UTC " + ShellQuote(testing::kVelmBinary) + " --format=pdf --paper=" + run.paper +
              " --hand=" + run.hand +
              " -m -w --events=busy.ics --body='- [ ] a task' -n 2 12 2025 -o p.pdf 2>/dev/null");
    ASSERT_EQ(velm.status, 0);
    const VelmOutcome trace = Shell("mutool trace p.pdf 2>/dev/null");
    ASSERT_EQ(trace.status, 0);
    const std::vector<double> sizes = TextSizes(trace.out);
    ASSERT_FALSE(sizes.empty());
    EXPECT_GE(*std::min_element(sizes.begin(), sizes.end()), 7 - 1e-6);

    const VelmOutcome check = Shell("qpdf --check p.pdf");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const VelmOutcome draw = Shell(
        "mutool draw -q -r 9 -o m-%d.png p.pdf 2>&1 |"
        " grep -v '^warning: ICC support is not available$'");
    EXPECT_EQ(draw.out, "");
    // The overview, the first grid and the first journal pages, a pixel a
    // point, their ink found pixel by pixel.
    for (int page = 1; page <= 4; ++page) {
      SCOPED_TRACE(page);
      const std::string n = std::to_string(page);
      const VelmOutcome poppler =
          Shell("pdftoppm -gray -r 72 -f " + n + " -l " + n + " -singlefile p.pdf page");
      ASSERT_EQ(poppler.status, 0);
      EXPECT_EQ(poppler.err, "");
      const Picture picture = ReadPgm(dir_.Read("page.pgm"));
      ASSERT_NEAR(picture.width, run.width, 1);
      ASSERT_NEAR(picture.height, run.height, 1);
      int left = picture.width, right = -1, upper = picture.height, lower = -1;
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
          if (picture.Grey(x, y) >= 250) continue;
          left = std::min(left, x), right = std::max(right, x);
          upper = std::min(upper, y), lower = std::max(lower, y);
        }
      }
      ASSERT_GE(right, 0) << "an empty page";
      // A pixel of antialiasing either side.
      EXPECT_GE(left + 1, run.left * kMm);
      EXPECT_LE(right, picture.width - run.right * kMm + 1);
      EXPECT_GE(upper + 1, run.top * kMm);
      EXPECT_LE(lower, picture.height - run.top * kMm + 1);
    }
  }
}

}  // namespace
}  // namespace velm
