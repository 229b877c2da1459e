/*
 * Checks the pages PageWriter puts into a real file, byte for byte, against pages built here a
 * second time from std::chrono's calendar. ChronoDays supplies the days, the Expected functions
 * lay them out as text, Markdown or Org, and the fixture writes the same month through the writer
 * and reads the file back. Further tests hold the general text writer against WriteMonthGrid and
 * WriteJournal, look at the console's cells, and pin custom day formats, body lines and French
 * names. The expected side must not call the code under test, or a shared mistake would go
 * unnoticed.
 */
#include "document/page_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "document/document.h"
#include "document/text_page.h"
#include "numbers/numbers.h"
#include "output/files.h"
#include "support/locales.h"
#include "support/scratch.h"

namespace velm {
namespace {

using namespace std::chrono;

// Indexed by weekday with 0 for Sunday, as are kDays and Day::weekday; a Monday grid rotates the
// index instead of reordering the table.
constexpr const char* kShort[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
// Month names of the Markdown and Org pages, indexed by month minus 1.
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
// Month names of the text layout, which spells the second month "Febuary" in its title and journal
// line. The spelling is part of the expected bytes, so this table can't be merged with kMonths.
constexpr const char* kTextMonths[] = {"January",   "Febuary", "March",    "April",
                                       "May",       "June",    "July",     "August",
                                       "September", "October", "November", "December"};

// A day of a month as chrono sees it.
struct Day {
  int d;
  int weekday;  // 0 = Sunday
  int iso_week, us_week;
};

// Computes the month's days in order from 1 to its last, with both week numbers, whatever week
// start the page uses; the callers pick the one they need.
std::vector<Day> ChronoDays(int y, int m) {
  const year_month ym{year(y), month(static_cast<unsigned>(m))};
  const int length = static_cast<int>(unsigned((ym / last).day()));
  // This name hides std::chrono::days for the rest of the function, which is why the durations
  // below are written with their full qualification.
  std::vector<Day> days;
  for (int d = 1; d <= length; ++d) {
    const sys_days date = sys_days(ym / day(static_cast<unsigned>(d)));
    const auto wd = static_cast<int>(weekday(date).c_encoding());
    // An ISO week belongs to the year that holds its Thursday. For Friday 1 January 2021 the
    // Thursday is 31 December 2020, 365 days after 1 January 2020, and 365 / 7 + 1 gives week 53.
    const sys_days thursday =
        date + std::chrono::days(4 - static_cast<int>(weekday(date).iso_encoding()));
    const year thursday_year = year_month_day(thursday).year();
    const int iso =
        static_cast<int>((thursday - sys_days(thursday_year / January / 1)).count() / 7 + 1);
    // US week: the weeks from Sunday to Saturday, counted from the one that
    // holds 1 January of the year its Saturday lies in.
    const sys_days sunday = date - std::chrono::days(wd);
    // Taking the year from the week's Saturday makes late December days fall into week 1. For
    // Sunday 27 December 2020 the Saturday is 2 January 2021, and the Sunday on or before 1
    // January 2021 is that same 27 December, so the week is 0 / 7 + 1 = 1.
    const sys_days new_year =
        sys_days(year_month_day(sunday + std::chrono::days(6)).year() / 1 / 1);
    const sys_days first_sunday = new_year - std::chrono::days(weekday(new_year).c_encoding());
    days.push_back({d, wd, iso, static_cast<int>((sunday - first_sunday).count() / 7) + 1});
  }
  return days;
}

// Grid column from 0 to 6. With Monday first, Monday (1) becomes 7 % 7 = 0 and Sunday (0) becomes
// 6; adding 6 instead of subtracting 1 keeps the remainder from going negative.
int Column(int weekday, bool monday) { return monday ? (weekday + 6) % 7 : weekday; }

// Right-aligns by bytes, which equals display columns for the ASCII texts used here. Text wider
// than the field comes back whole; without the comparison the unsigned subtraction would wrap to a
// huge count.
std::string Pad(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string Two(int n) { return Pad(std::to_string(n), 2); }

// The tests fill this by position as {monday, weeks, ends}, so the order of the fields matters.
struct Settings {
  bool monday = false;
  bool weeks = false;
  LineEnds ends = LineEnds::kOriginal;
};

// Leaves the day format, body lines and names at their defaults, which the Expected functions rely
// on: they know just the default headings and English names.
PageOptions OptionsOf(PageFormat format, const Settings& s) {
  PageOptions o;
  o.format = format;
  o.week_start = s.monday ? WeekStart::kMonday : WeekStart::kSunday;
  o.week_numbers = s.weeks;
  o.line_ends = s.ends;
  return o;
}

// The text layout of the month from chrono's days.
std::string ExpectedText(int y, int m, const Settings& s) {
  // The doubled flag matters for LineEnds::kOriginal alone, where full grid rows and journal lines
  // end CR CR LF and the title, header and blank lines end CR LF.
  const auto end = [&](bool doubled) -> std::string {
    switch (s.ends) {
      case LineEnds::kOriginal:
        return doubled ? "\r\r\n" : "\r\n";
      case LineEnds::kCrLf:
        return "\r\n";
      case LineEnds::kLf:
        return "\n";
    }
    return "";
  };
  const std::vector<Day> days = ChronoDays(y, m);
  const std::string name = kTextMonths[m - 1];
  // A year from 0 up gets a blank in front, while a negative one has its minus sign there:
  // "January, 0" but "December,-1".
  const std::string year_text = (y >= 0 ? " " : "") + std::to_string(y);
  const std::string title = name + "," + year_text;
  // Centres the title over seven columns of five characters, plus five for the week numbers. The
  // result counts from 1, hence one blank less: "Febuary, 2021" has 13 characters, (35 - 13) / 2 =
  // 11, so 10 blanks go in front.
  const int column = (35 + (s.weeks ? 5 : 0) - static_cast<int>(title.size())) / 2;
  std::string out = std::string(column > 1 ? static_cast<std::size_t>(column - 1) : 0, ' ') +
                    title + end(false) + end(false);
  const char* header[] = {"Su", " M", "Tu", " W", "Th", " F", "Sa"};
  // As wide as the two digits and three blanks that start each grid row, so the weekday names stay
  // above their days.
  std::string header_line = s.weeks ? "Wk   " : "";
  for (int c = 0; c < 7; ++c) {
    header_line += std::string(c > 0 ? "   " : "") + header[(c + (s.monday ? 1 : 0)) % 7];
  }
  out += header_line + end(false) + end(false);
  bool open = false;
  for (const Day& day : days) {
    const int c = Column(day.weekday, s.monday);
    if (day.d == 1 || c == 0) {
      if (s.weeks) out += Two(s.monday ? day.iso_week : day.us_week) + "   ";
      // Just the first row is indented, five blanks for each weekday before day 1: January 2000
      // starts on a Saturday, so a Sunday grid gets 30 blanks.
      out += std::string(static_cast<std::size_t>(5 * (day.d == 1 ? c : 0)), ' ');
    }
    out += Two(day.d) + "   ";
    // A full row is ended at once with the doubled end. After it the two ends below the loop make
    // two blank lines; after a partly filled last row the first of them closes that row and one
    // blank line remains.
    open = c != 6;
    if (!open) out += end(true);
  }
  out += open ? end(false) + end(false) : end(false) + end(false);
  out += "Day by day for " + name + year_text + end(false);
  for (const Day& day : days) {
    const int c = Column(day.weekday, s.monday);
    // The journal names a week before day 1, even when the month starts in mid-week, and again at
    // each week start.
    if (s.weeks && (day.d == 1 || c == 0)) {
      out += "Week " + std::to_string(s.monday ? day.iso_week : day.us_week) + end(true);
    }
    out += std::string(kShort[day.weekday]) + " " + std::to_string(day.d) + " -- " + end(true);
  }
  return out + end(true);
}

// Default day heading shared by the Markdown and Org pages, such as "Friday, 1 January 2021".
std::string Heading(int y, int m, const Day& day) {
  return std::string(kDays[day.weekday]) + ", " + std::to_string(day.d) + " " + kMonths[m - 1] +
         " " + std::to_string(y);
}

// The grid of a markup page as rows of cells (the header first).
std::vector<std::vector<std::string>> ExpectedGrid(int y, int m, const Settings& s,
                                                   std::string (*cell)(int y, int m, int d)) {
  // Row 0 is the header. The cell callback is a plain function pointer, so the lambdas passed in
  // can't capture; that is why the year and month are handed through to it.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> header;
  if (s.weeks) header.emplace_back("Wk");
  for (int c = 0; c < 7; ++c) header.emplace_back(kShort[(c + (s.monday ? 1 : 0)) % 7]);
  rows.push_back(header);
  for (const Day& day : ChronoDays(y, m)) {
    const int c = Column(day.weekday, s.monday);
    if (day.d == 1 || c == 0) {
      // Builds a row of empty strings, so the cells before day 1 and after the last day stay
      // blank. With week numbers column 0 is taken and the days shift right by one.
      rows.emplace_back(s.weeks ? 8 : 7);
      if (s.weeks) rows.back()[0] = std::to_string(s.monday ? day.iso_week : day.us_week);
    }
    rows.back()[static_cast<std::size_t>(c + (s.weeks ? 1 : 0))] = cell(y, m, day.d);
  }
  return rows;
}

// Org's table has a row of right-alignment cookies under the header rule.
std::string Table(const std::vector<std::vector<std::string>>& rows, bool org) {
  // Org columns are at least 3 wide because the alignment cookie must fit; the other widths come
  // from the widest cell, so all rows have to be known before the first is printed.
  std::vector<std::size_t> widths(rows[0].size(), org ? 3 : 1);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += "|";
    for (std::size_t c = 0; c < rows[r].size(); ++c) out += " " + Pad(rows[r][c], widths[c]) + " |";
    out += "\n";
    if (r == 0) {
      out += "|";
      for (std::size_t c = 0; c < widths.size(); ++c) {
        // Both rules span the cell and its two blanks. Org joins width + 2 dashes with plus signs,
        // while Markdown writes width + 1 dashes and a colon, which aligns the column to the
        // right.
        out += org ? std::string(c > 0 ? "+" : "") + std::string(widths[c] + 2, '-')
                   : std::string(widths[c] + 1, '-') + ":|";
      }
      out += org ? "|\n" : "\n";
      if (org) {
        for (std::size_t c = 0; c < widths.size(); ++c) out += "| " + Pad("<r>", widths[c]) + " ";
        out += "|\n";
      }
    }
  }
  return out;
}

// The minus sign counts towards the four characters of the year, so year -1 gives "-001" and year
// 0 gives "0000".
std::string Label(int y, int m, int d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

// Each grid cell is a reference link that is resolved in two steps: the day's label leads to a
// definition under the table, and the definition to the anchor in that day's heading. The label
// must therefore be the same in all three places.
std::string ExpectedMarkdown(int y, int m, const Settings& s) {
  std::string out = "# " + std::string(kMonths[m - 1]) + " " + std::to_string(y) + "\n\n";
  out += Table(ExpectedGrid(y, m, s,
                            [](int yy, int mm, int d) {
                              return "[" + std::to_string(d) + "][" + Label(yy, mm, d) + "]";
                            }),
               false);
  out += "\n";
  const std::vector<Day> days = ChronoDays(y, m);
  for (const Day& day : days)
    out += "[" + Label(y, m, day.d) + "]: #Day-" + Label(y, m, day.d) + "\n";
  for (const Day& day : days) {
    out += "\n## <a id=\"Day-" + Label(y, m, day.d) + "\"></a>" + Heading(y, m, day) + "\n";
    if (s.weeks && (day.d == 1 || Column(day.weekday, s.monday) == 0)) {
      out += "\nWeek " + std::to_string(s.monday ? day.iso_week : day.us_week) + "\n";
    }
  }
  return out + "\n";
}

std::string ExpectedOrg(int y, int m, const Settings& s) {
  std::string out =
      "#+OPTIONS: toc:nil\n* " + std::string(kMonths[m - 1]) + " " + std::to_string(y) + "\n\n";
  out += Table(ExpectedGrid(y, m, s, [](int, int, int d) { return std::to_string(d); }), true);
  out += "\n";
  for (const Day& day : ChronoDays(y, m)) {
    out += "** " + Heading(y, m, day);
    // Days of negative years get no timestamp; year 0 still does.
    if (y >= 0) {
      out += " <" + Label(y, m, day.d) + " " + std::string(kDays[day.weekday]).substr(0, 3) + ">";
    }
    out += "\n";
    if (s.weeks && (day.d == 1 || Column(day.weekday, s.monday) == 0)) {
      out += "Week " + std::to_string(s.monday ? day.iso_week : day.us_week) + "\n";
    }
  }
  return out;
}

class PageWriterTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test's body, so nothing is written without a
  // scratch directory.
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // Writes the month through a PageWriter into a real file and returns its
  // bytes.
  std::string Write(Runtime& rt, const PageOptions& options, int y, int m) {
    // The channels are closed before the file is read back, so the comparison sees the finished
    // page. Each call makes its own PageWriter, so nothing kept in a writer passes from one month
    // to the next.
    OpenForOutput(rt, dir_ / "PAGE", 1);
    PageWriter writer(options);
    writer.Write(rt, writer.Prepare(static_cast<float>(m), static_cast<float>(y)));
    CloseChannels(rt);
    return dir_.Read("PAGE");
  }

  // For tests that compare the file alone; those that look at the console pass their own Runtime
  // to Write.
  std::string WriteHeadless(const PageOptions& options, int y, int m) {
    Runtime rt;
    rt.has_screen = false;
    return Write(rt, options, y, m);
  }

  testing::ScratchDir dir_{"velm-page"};
};

// The months of the tables: each weekday of the first day, 28 to 31 days,
// negative years and year 0, ISO week 53, weeks across the year end (Sunday
// weeks of December that are week 1 of the next year).
struct Month {
  int y, m;
};
constexpr Month kMonthsOfTheTables[] = {
    {2015, 2}, {2021, 2},  {2000, 2}, {2000, 1},  {2017, 4}, {2001, 3},  {2020, 3}, {2020, 12},
    {2021, 1}, {2024, 12}, {2025, 1}, {2004, 12}, {2005, 1}, {2018, 7},  {2026, 6}, {0, 1},
    {-1, 12},  {-44, 3},   {-999, 1}, {9999, 12}, {1900, 2}, {2000, 12}, {2021, 12}};

// Crosses both week starts, week numbers on and off and the three line ends with the whole month
// table. The trace names the combination, since ASSERT_EQ stops at the first page that differs.
TEST_F(PageWriterTest, TextPagesOfEverySettingAgreeWithChrono) {
  for (const bool monday : {false, true}) {
    for (const bool weeks : {false, true}) {
      for (const LineEnds ends : {LineEnds::kOriginal, LineEnds::kCrLf, LineEnds::kLf}) {
        const Settings s{monday, weeks, ends};
        for (const Month& month : kMonthsOfTheTables) {
          SCOPED_TRACE(::testing::Message()
                       << month.y << "-" << month.m << " monday " << monday << " weeks " << weeks
                       << " ends " << static_cast<int>(ends));
          ASSERT_EQ(WriteHeadless(OptionsOf(PageFormat::kText, s), month.y, month.m),
                    ExpectedText(month.y, month.m, s));
        }
      }
    }
  }
}

TEST_F(PageWriterTest, MarkdownPagesOfEverySettingAgreeWithChrono) {
  for (const bool monday : {false, true}) {
    for (const bool weeks : {false, true}) {
      // ExpectedMarkdown ends its lines with a bare LF, so this also pins that the original line
      // ends of the text layout don't reach a Markdown page.
      const Settings s{monday, weeks, LineEnds::kOriginal};
      for (const Month& month : kMonthsOfTheTables) {
        SCOPED_TRACE(::testing::Message()
                     << month.y << "-" << month.m << " monday " << monday << " weeks " << weeks);
        ASSERT_EQ(WriteHeadless(OptionsOf(PageFormat::kMarkdown, s), month.y, month.m),
                  ExpectedMarkdown(month.y, month.m, s));
      }
    }
  }
}

TEST_F(PageWriterTest, OrgPagesOfEverySettingAgreeWithChrono) {
  for (const bool monday : {false, true}) {
    for (const bool weeks : {false, true}) {
      const Settings s{monday, weeks, LineEnds::kOriginal};
      for (const Month& month : kMonthsOfTheTables) {
        SCOPED_TRACE(::testing::Message()
                     << month.y << "-" << month.m << " monday " << monday << " weeks " << weeks);
        ASSERT_EQ(WriteHeadless(OptionsOf(PageFormat::kOrg, s), month.y, month.m),
                  ExpectedOrg(month.y, month.m, s));
      }
    }
  }
}

// The general text writer, given the default options, writes what
// WriteMonthGrid and WriteJournal write: the file and the screen, on the
// console and redirected, for whole months and for values that are not.
TEST_F(PageWriterTest, TheGeneralTextWriterWithDefaultsIsTheLayoutOfAlways) {
  struct Value {
    float month, year;
  };
  std::vector<Value> values;
  for (const int y : {-999, -1, 0, 1, 1900, 1999, 2000, 2001, 2015, 2024, 9999}) {
    for (int m = 1; m <= 12; ++m) values.push_back({static_cast<float>(m), static_cast<float>(y)});
  }
  // Fractional values have no whole month to lay out, so they take other paths than the loop
  // above; PageTest shows that 2.5 gives month 2 with no days and no grid rows.
  for (const Value v : {Value{2.5F, 2000}, Value{1.25F, 12.5F}, Value{11.5F, 2001}})
    values.push_back(v);
  for (const bool redirected : {false, true}) {
    for (const Value& v : values) {
      SCOPED_TRACE(::testing::Message()
                   << v.month << " " << v.year << " redirected " << redirected);
      // The reference run: the grid and then the journal, both fed with the same name, first
      // weekday and length.
      Runtime old_rt;
      old_rt.console.redirected.on = redirected;
      OpenForOutput(old_rt, dir_ / "OLD", 1);
      const std::string name(MonthName(RoundToInteger(static_cast<long double>(v.month))));
      const float first = FirstWeekday(v.month, v.year);
      const float length = DaysInMonth(v.month, v.year);
      WriteMonthGrid(old_rt, name, first, length, v.year);
      WriteJournal(old_rt, name, first, length, v.year);
      CloseChannels(old_rt);

      Runtime new_rt;
      new_rt.console.redirected.on = redirected;
      OpenForOutput(new_rt, dir_ / "NEW", 1);
      const PageOptions defaults;
      WriteTextPage(new_rt, BuildPage(v.month, v.year, defaults), LineEnds::kOriginal);
      CloseChannels(new_rt);

      // Equal files are not enough: the console's cells, its output and its final row and column
      // must match too, or whatever is printed next would land elsewhere.
      ASSERT_EQ(dir_.Read("NEW"), dir_.Read("OLD"));
      ASSERT_EQ(new_rt.console.cells, old_rt.console.cells);
      ASSERT_EQ(new_rt.console.out, old_rt.console.out);
      ASSERT_EQ(new_rt.console.row, old_rt.console.row);
      ASSERT_EQ(new_rt.console.column, old_rt.console.column);
    }
  }
}

// The screen shows the text layout with the chosen week start whatever the
// file's format: the Monday grid of February 2021 fills four rows.
TEST_F(PageWriterTest, TheScreenEchoesTheTextLayoutWithTheWeekStart) {
  for (const PageFormat format : {PageFormat::kText, PageFormat::kMarkdown, PageFormat::kOrg}) {
    SCOPED_TRACE(static_cast<int>(format));
    Runtime rt;
    // Week numbers, LF ends and a body line are set on purpose: the rows expected below show none
    // of them, so these settings must stay confined to the file.
    PageOptions options = OptionsOf(format, {true, true, LineEnds::kLf});
    options.body = {"- [ ] "};
    Write(rt, options, 2021, 2);
    // Takes the row counted from 1 and drops trailing blanks, so an untouched row reads as empty
    // and the journal's "Mo 1 -- " as "Mo 1 --".
    const auto row = [&](int r) {
      const auto& cells = rt.console.cells[static_cast<std::size_t>(r - 1)];
      std::string text;
      for (const auto& cell : cells) text += static_cast<char>(cell);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return text;
    };
    // Ten blanks, the centring for 35 columns; with room for week numbers it would be (40 - 13) /
    // 2 - 1 = 12.
    EXPECT_EQ(row(1), "          Febuary, 2021");
    EXPECT_EQ(row(3), " M   Tu    W   Th    F   Sa   Su");
    EXPECT_EQ(row(5), " 1    2    3    4    5    6    7");
    EXPECT_EQ(row(8), "22   23   24   25   26   27   28");
    EXPECT_EQ(row(9), "");
    EXPECT_EQ(row(11), "Day by day for Febuary 2021");
    EXPECT_EQ(row(12), "Mo 1 --");
    EXPECT_EQ(row(18), "Su 7 --");
    EXPECT_EQ(row(19), "");
  }
}

TEST_F(PageWriterTest, DayFormatsAndBodyLines) {
  PageOptions text;
  // The format replaces the whole journal label, including its trailing dashes. %V is the ISO week
  // in two digits: 53 for 1 January 2021, 04 for 31 January.
  text.day = DayFormat::Parse("%a %-d %b, week %V");
  text.body = {"- [ ] ", "Notes:"};
  const std::string file = WriteHeadless(text, 2021, 1);
  EXPECT_NE(
      file.find("\r\nFri 1 Jan, week 53\r\r\n- [ ] \r\r\nNotes:\r\r\nSat 2 Jan, week 53\r\r\n"),
      std::string::npos)
      << file;
  // The last day gets its body lines as well, and the page still closes with one more doubled line
  // end.
  EXPECT_TRUE(file.ends_with("\r\nSun 31 Jan, week 04\r\r\n- [ ] \r\r\nNotes:\r\r\n\r\r\n"))
      << file;

  PageOptions markdown = text;
  markdown.format = PageFormat::kMarkdown;
  // Probes the clean-up of heading text: the run of blanks and the tab shrink to one blank, the
  // trailing blank goes, and the stars are escaped so they print as stars. The links still use the
  // date, not the heading.
  markdown.day = DayFormat::Parse("%A \t *%-d* ");
  const std::string md = WriteHeadless(markdown, 2021, 1);
  EXPECT_NE(md.find("[2021-01-01]: #Day-2021-01-01\n[2021-01-02]: #Day-2021-01-02\n"),
            std::string::npos)
      << md;
  EXPECT_NE(md.find("\n## <a id=\"Day-2021-01-01\"></a>Friday \\*1\\*\n\n- [ ] \nNotes:\n\n"
                    "## <a id=\"Day-2021-01-02\"></a>Saturday \\*2\\*\n"),
            std::string::npos)
      << md;

  PageOptions org = text;
  org.format = PageFormat::kOrg;
  // A custom Org heading keeps the timestamp after it, and the body lines follow without the blank
  // line that Markdown puts there.
  org.day = DayFormat::Parse("%d.%m.");
  const std::string o = WriteHeadless(org, 2021, 1);
  EXPECT_NE(o.find("\n** 01.01. <2021-01-01 Fri>\n- [ ] \nNotes:\n** 02.01. <2021-01-02 Sat>\n"),
            std::string::npos)
      << o;
}

// With a locale's names the text grid widens to its widest abbreviation and
// stays aligned in display columns; names that are not all ASCII end every
// line CR LF (TextLineEnds).
TEST_F(PageWriterTest, LocaleNamesKeepTheTextGridAligned) {
  // Has to come before LocaleNames, which needs the locale installed.
  VELM_REQUIRE_LOCALE("fr_FR.UTF-8");
  PageOptions options;
  options.names = LocaleNames("fr_FR.UTF-8");
  const std::string file = WriteHeadless(options, 2000, 2);
  // The abbreviations are 4 columns wide, so a grid column takes 7 and the grid 49. The title
  // fills 13 display columns, and (49 - 13) / 2 - 1 gives the 17 blanks; counting its 14 bytes
  // would give 16.
  EXPECT_EQ(file.substr(0, file.find("\r\n")), "                 février, 2000");
  EXPECT_NE(file.find("\r\ndim.   lun.   mar.   mer.   jeu.   ven.   sam.\r\n\r\n"
                      "                 1      2      3      4      5   \r\n"),
            std::string::npos)
      << file;
  EXPECT_NE(file.find("\r\nDay by day for février 2000\r\nmar. 1 -- \r\n"), std::string::npos);
}

}  // namespace
}  // namespace velm
