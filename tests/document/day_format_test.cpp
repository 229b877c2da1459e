#include "document/day_format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "document/markup.h"
#include "document/page.h"
#include "language/names.h"

namespace velm {
namespace {

using namespace std::chrono;

// Renders the format for every day of the month from the page model.
std::vector<std::string> RenderMonth(const std::string& format, int y, int m,
                                     const CalendarNames& names) {
  const DayFormat parsed = DayFormat::Parse(format);
  const MonthPage page =
      BuildMonthPage(static_cast<float>(m), static_cast<float>(y), WeekStart::kSunday);
  std::vector<std::string> out;
  for (const PageDay& day : page.days)
    out.push_back(parsed.Render(day, page.month, page.year, names));
  return out;
}

// The C library's strftime in the C locale is the oracle for every
// conversion the two share, on every day of years with four digits
// (strftime pads no year) and of week-53 years.
TEST(DayFormatTest, ConversionsAgreeWithStrftime) {
  const std::string format = "%A %a %d %e %B %b %Y %m %j %u %V %% text";
  for (const int y : {1000, 1999, 2000, 2004, 2015, 2020, 2021, 9999}) {
    for (int m = 1; m <= 12; ++m) {
      const std::vector<std::string> got = RenderMonth(format, y, m, EnglishNames());
      for (std::size_t i = 0; i < got.size(); ++i) {
        const sys_days date =
            sys_days(year(y) / month(static_cast<unsigned>(m)) / day(static_cast<unsigned>(i + 1)));
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = m - 1;
        tm.tm_mday = static_cast<int>(i + 1);
        tm.tm_wday = static_cast<int>(weekday(date).c_encoding());
        tm.tm_yday = static_cast<int>((date - sys_days(year(y) / January / 1)).count());
        char expected[200];
        ASSERT_GT(std::strftime(expected, sizeof expected, format.c_str(), &tm), 0U);
        ASSERT_EQ(got[i], expected) << y << "-" << m << "-" << i + 1;
      }
    }
  }
}

std::string Strftime(const char* format, int y, int m, int d) {
  const sys_days date =
      sys_days(year(y) / month(static_cast<unsigned>(m)) / day(static_cast<unsigned>(d)));
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_wday = static_cast<int>(weekday(date).c_encoding());
  tm.tm_yday = static_cast<int>((date - sys_days(year(y) / January / 1)).count());
  char out[64];
  return std::string(out, std::strftime(out, sizeof out, format, &tm));
}

// The ISO week's year beside its week and weekday, around every new year of
// 1999..2030: the days that belong to the week of the year before or after.
TEST(DayFormatTest, IsoWeekYearAgreesWithStrftime) {
  const char* format = "%G-W%V-%u";
  for (int y = 1999; y <= 2030; ++y) {
    for (const auto& [m, first, last] : {std::tuple{12, 29, 31}, std::tuple{1, 1, 4}}) {
      const int in_year = m == 12 ? y : y + 1;
      const std::vector<std::string> got = RenderMonth(format, in_year, m, EnglishNames());
      for (int d = first; d <= last; ++d) {
        ASSERT_EQ(got[static_cast<std::size_t>(d - 1)], Strftime(format, in_year, m, d))
            << in_year << "-" << m << "-" << d;
      }
    }
  }
}

TEST(DayFormatTest, UnpaddedNumbersJournalNamesAndSmallYears) {
  struct Case {
    std::string format;
    int y, m, d;
    std::string expected;
  };
  const Case cases[] = {
      {"%-d.%-m. %-j %-V %-e", 2000, 1, 2, "2.1. 2 52 2"},
      {"%J %e --", 2000, 1, 1, "Sa  1 --"},
      {"%J", 2000, 1, 3, "Mo"},
      {"%Y %d", 5, 3, 9, "5 09"},
      {"%Y/%m", -44, 3, 15, "-44/03"},
      {"%b %B", 2001, 2, 1, "Feb February"},
      {"%u", 2000, 1, 2, "7"},
      {"", 2000, 1, 1, ""},
      {"100%%", 2000, 1, 1, "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(RenderMonth(c.format, c.y, c.m, EnglishNames())[static_cast<std::size_t>(c.d - 1)],
              c.expected);
  }
  // velm's own names keep the month's spelling of always.
  EXPECT_EQ(RenderMonth("%B %b", 2001, 2, TextNames())[0], "Febuary Feb");
}

TEST(DayFormatTest, BadFormatsNameTheFormatAndTheFault) {
  struct Case {
    std::string format, fault;
  };
  const Case cases[] = {
      {"%q", "unknown conversion '%q'"},   {"Day %", "a lone '%' at the end"},
      {"%-A", "unknown conversion '%-A'"}, {"%-", "a lone '%-' at the end"},
      {"%Ey", "unknown conversion '%E'"},  {"%d %H:%M", "unknown conversion '%H'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    try {
      DayFormat::Parse(c.format);
      ADD_FAILURE() << "no error";
    } catch (const BadDayFormat& e) {
      EXPECT_EQ(std::string(e.what()), c.fault + " in day format '" + c.format + "'");
    }
  }
}

// A page's headings are made from the format compiled for its month, and
// their blanks are left alone when the format and names are judged to give
// none to collapse. Both must give what rendering each day and collapsing
// its text gives, whatever the blanks, tabs, padding and empty names.
TEST(DayFormatTest, MonthFormatsAndTheOneLineJudgementMatchEachDay) {
  CalendarNames odd = EnglishNames();
  odd.month_in_date[0] = "de  enero";  // two blanks
  odd.month_in_date[1] = "";           // brings its neighbours together
  odd.day[0] = "\tSun";
  odd.day_abbreviation[6] = "Sa ";
  const std::vector<std::string> formats = {
      "%A, %-d %B %Y",    "%e %B",   "%B %e",    "%-e.%m.", " %A", "%A ",
      "%d  %m",           "x%Bx %a", "%a %B %d", "%j",      "",    "%B",
      "%% %b %G %V %u %J"};
  const CalendarNames* const all_names[] = {&EnglishNames(), &odd};
  for (const CalendarNames* names : all_names) {
    for (const std::string& format : formats) {
      const DayFormat parsed = DayFormat::Parse(format);
      for (const int m : {1, 2, 3}) {
        const MonthPage page = BuildMonthPage(static_cast<float>(m), 2021, WeekStart::kMonday);
        const DayFormat month_format = parsed.ForMonth(page.month, page.year, *names);
        const bool one_line = parsed.OnOneLine(*names);
        for (const PageDay& day : page.days) {
          const std::string text = parsed.Render(day, page.month, page.year, *names);
          SCOPED_TRACE("'" + format + "' " + text);
          EXPECT_EQ(month_format.Render(day, page.month, page.year, *names), text);
          if (one_line) {
            EXPECT_EQ(CollapseBlanks(text), text);
          }
        }
      }
    }
  }
  // The judgement is not a blanket no: the default headings need no pass.
  EXPECT_TRUE(DayFormat::Parse("%A, %-d %B %Y").OnOneLine(EnglishNames()));
  EXPECT_FALSE(DayFormat::Parse("%e %B").OnOneLine(EnglishNames()));
}

}  // namespace
}  // namespace velm
