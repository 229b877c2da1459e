#include "document/document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "calendar/calendar.h"
#include "numbers/numbers.h"
#include "output/files.h"
#include "support/scratch.h"

namespace velm {
namespace {

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // Writes the document of a month through the real file channel and
  // returns the file's bytes; the screen echo stays in rt.
  std::string Write(Runtime& rt, const std::string& name, float month, float year) {
    const std::string path = dir_ / "CAL.TXT";
    OpenForOutput(rt, path, 1);
    const float first = FirstWeekday(month, year);
    const float length = DaysInMonth(month, year);
    WriteMonthGrid(rt, name, first, length, year);
    WriteJournal(rt, name, first, length, year);
    CloseChannels(rt);
    return dir_.Read("CAL.TXT");
  }

  testing::ScratchDir dir_{"velm-doc"};
};

// The document as its line format gives it, built from the weekday of an
// independent calendar: title, header, grid rows, journal lines.
std::string Expected(const std::string& name, int first_weekday, int days,
                     const std::string& year_text) {
  const std::string title = name + "," + year_text;
  const int column = (35 - static_cast<int>(title.size())) / 2;
  std::string out = std::string(column > 1 ? column - 1 : 0, ' ') + title + "\r\n\r\n";
  out += "Su    M   Tu    W   Th    F   Sa\r\n\r\n";
  const int lead = first_weekday - 1;
  out += std::string(5 * lead, ' ');
  int position = lead;
  for (int d = 1; d <= days; ++d) {
    out += (d < 10 ? " " : "") + std::to_string(d) + "   ";
    if (++position == 7) {
      out += "\r\r\n";
      position = 0;
    }
  }
  // An open last row gets its line end and one empty line; after a full row
  // come two empty lines: the same four bytes either way.
  out += "\r\n\r\n";
  out += "Day by day for " + name + year_text + "\r\n";
  static const char* const kDays[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  const int lines = days == 0 ? 8 - first_weekday : days;
  for (int d = 1; d <= lines; ++d) {
    out += std::string(kDays[(lead + d - 1) % 7]) + " " + std::to_string(d) + " -- \r\r\n";
  }
  return out + "\r\r\n";
}

// Weekday of the first day, 1 = Sunday, from the civil calendar.
int CivilFirstWeekday(int year, unsigned month) {
  using namespace std::chrono;
  return static_cast<int>(weekday(sys_days(std::chrono::year(year) / month / 1)).c_encoding()) + 1;
}

TEST_F(DocumentTest, ThreeMonthsByteForByte) {
  struct Case {
    std::string name;
    float month, year;
    std::size_t size;
  };
  for (const Case& c : {Case{"January", 1, 2000, 662}, Case{"March", 3, 2001, 649},
                        Case{"Febuary", 2, 2015, 578}}) {
    SCOPED_TRACE(c.name);
    Runtime rt;
    const std::string file = Write(rt, c.name, c.month, c.year);
    EXPECT_EQ(file.size(), c.size);
    const int y = static_cast<int>(c.year);
    const auto m = static_cast<unsigned>(c.month);
    const int days =
        static_cast<int>((std::chrono::year_month_day_last(
                              std::chrono::year(y) / std::chrono::month(m) / std::chrono::last))
                             .day()
                             .
                             operator unsigned());
    EXPECT_EQ(file, Expected(c.name, CivilFirstWeekday(y, m), days, NumberText(c.year)));
  }
}

TEST_F(DocumentTest, JanuaryTwoThousandLineOffsets) {
  Runtime rt;
  const std::string file = Write(rt, "January", 1, 2000);
  ASSERT_EQ(file.size(), 662u);
  EXPECT_EQ(file.substr(0, 25), std::string(10, ' ') + "January, 2000\r\n");
  EXPECT_EQ(file.substr(63, 38), std::string(30, ' ') + " 1   \r\r\n");
  EXPECT_EQ(file.substr(101, 38), " 2    3    4    5    6    7    8   \r\r\n");
  EXPECT_EQ(file.substr(253, 12), "30   31   \r\n");
  EXPECT_EQ(file.substr(265, 2), "\r\n");
  EXPECT_EQ(file.substr(267, 29), "Day by day for January 2000\r\n");
  EXPECT_EQ(file.substr(296, 11), "Sa 1 -- \r\r\n");
  EXPECT_EQ(file.substr(307, 11), "Su 2 -- \r\r\n");
  EXPECT_EQ(file.substr(395, 12), "Mo 10 -- \r\r\n");
  EXPECT_EQ(file.substr(647, 12), "Mo 31 -- \r\r\n");
  EXPECT_EQ(file.substr(659), "\r\r\n");
}

// The file's size, summed from its parts (title, header, grid cells, row
// ends, journal lines), for month lengths 28 to 31, and the layout, across
// months and years whose first weekday comes from the civil calendar.
TEST_F(DocumentTest, MonthsAgreeWithTheCivilCalendarAndTheSummedSize) {
  struct Case {
    float month, year;
  };
  // Sunday-start 28-day month (Feb 2015), a month ending on a Saturday
  // (Mar 2001), a leap February (2024), negative and zero years.
  for (const Case& c : {Case{2, 2015}, Case{3, 2001}, Case{2, 2024}, Case{12, 1999}, Case{9, 9999},
                        Case{1, -5}, Case{2, 0}, Case{7, -999}, Case{11, 1}}) {
    const int y = static_cast<int>(c.year);
    const auto m = static_cast<unsigned>(c.month);
    SCOPED_TRACE(std::to_string(m) + "/" + std::to_string(y));
    Runtime rt;
    const std::string name(MonthName(static_cast<std::int16_t>(m)));
    const std::string file = Write(rt, name, c.month, c.year);
    const int f = CivilFirstWeekday(y, m) - 1;
    const int days = static_cast<int>(
        static_cast<unsigned>(std::chrono::year_month_day_last(
                                  std::chrono::year(y) / std::chrono::month(m) / std::chrono::last)
                                  .day()));
    const std::string year_text = NumberText(c.year);
    const std::size_t n = name.size(), yt = year_text.size(), l = n + 1 + yt;
    const std::size_t column = (35 - l) / 2;
    const std::size_t size = column + l + n + yt + 5u * static_cast<std::size_t>(f) +
                             17u * static_cast<std::size_t>(days) +
                             3u * static_cast<std::size_t>((f + days) / 7) + 54u;
    EXPECT_EQ(file.size(), size);
    EXPECT_EQ(file, Expected(name, f + 1, days, year_text));
    EXPECT_EQ(file.substr(file.size() - 3), "\r\r\n");
  }
}

// Fractional months have no month length: no grid cells, only the first
// week in the journal. Fractional years shift the weekday as the calendar
// arithmetic says.
TEST_F(DocumentTest, FractionalMonthsAndYears) {
  struct Case {
    float month, year;
    const char* name;
  };
  for (const Case& c : {Case{1.5f, 2000, "Febuary"}, Case{2.5f, 2000, "Febuary"},
                        Case{3, 12.5f, "March"}, Case{3, ToSingle(5.6L), "March"}}) {
    SCOPED_TRACE(std::string(c.name) + " " + NumberText(c.month) + NumberText(c.year));
    Runtime rt;
    const std::string file = Write(rt, c.name, c.month, c.year);
    const float first = FirstWeekday(c.month, c.year);
    const int days = static_cast<int>(DaysInMonth(c.month, c.year));
    EXPECT_EQ(file, Expected(c.name, static_cast<int>(first), days, NumberText(c.year)));
  }
}

TEST_F(DocumentTest, ScreenEchoOfJanuaryTwoThousand) {
  Runtime rt;
  Write(rt, "January", 1, 2000);
  const auto row = [&](int r) {
    const auto& cells = rt.console.cells[static_cast<std::size_t>(r - 1)];
    std::string text(cells.begin(), cells.end());
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(1), std::string(10, ' ') + "January, 2000");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), "Su    M   Tu    W   Th    F   Sa");
  EXPECT_EQ(row(5), std::string(30, ' ') + " 1");
  EXPECT_EQ(row(6), " 2    3    4    5    6    7    8");
  EXPECT_EQ(row(10), "30   31");
  EXPECT_EQ(row(11), "");
  EXPECT_EQ(row(12), "Day by day for January 2000");
  EXPECT_EQ(row(13), "Sa 1 --");
  EXPECT_EQ(row(14), "");
  EXPECT_EQ(rt.console.row, 14);
  EXPECT_EQ(rt.console.column, 1);
}

// With the screen echo redirected, the file's grid still breaks after each
// Saturday, and the echo's grid rows break at the same places.
TEST_F(DocumentTest, RedirectedEchoDoesNotChangeTheFile) {
  Runtime console_rt;
  const std::string on_console = Write(console_rt, "March", 3, 2001);
  Runtime redirected_rt;
  redirected_rt.console.redirected.on = true;
  const std::string redirected = Write(redirected_rt, "March", 3, 2001);
  EXPECT_EQ(redirected, on_console);
  EXPECT_NE(redirected_rt.console.out.find("\r\n 4    5    6    7    8    9   10   \r\n"),
            std::string::npos)
      << redirected_rt.console.out;
}

// Without a screen the document writes the same file and leaves the
// console untouched.
TEST_F(DocumentTest, WithoutAScreenTheFileIsTheSame) {
  struct Case {
    float month, year;
  };
  for (const Case& c :
       {Case{1, 2000}, Case{3, 2001}, Case{2, 2015}, Case{1.5f, 2000}, Case{7, -999}}) {
    SCOPED_TRACE(NumberText(c.month) + NumberText(c.year));
    const std::string name(MonthName(RoundToInteger(Widen(c.month))));
    Runtime shown;
    const std::string expected = Write(shown, name, c.month, c.year);
    Runtime headless;
    headless.has_screen = false;
    headless.console.redirected.on = true;
    EXPECT_EQ(Write(headless, name, c.month, c.year), expected);
    EXPECT_EQ(headless.console.out, "");
    const Console blank;
    EXPECT_EQ(headless.console.cells, blank.cells);
    EXPECT_EQ(headless.console.row, 1);
  }
}

// A channel whose bytes are kept in memory, on a Runtime without a screen.
class KeptChannel {
 public:
  class Host final : public FileHost {
   public:
    ssize_t Write(int, const void* data, std::size_t size) override {
      bytes.append(static_cast<const char*>(data), size);
      return static_cast<ssize_t>(size);
    }
    int Close(int) override { return 0; }
    std::string bytes;
  };
  KeptChannel() {
    rt.has_screen = false;
    rt.file_host = &host;
  }
  // Writes the pages through the writer on a fresh channel 1 and returns
  // its bytes.
  template <class Pages>
  std::string Bytes(Pages pages) {
    host.bytes.clear();
    AttachForOutput(rt, -1, 1);
    pages(rt);
    CloseChannels(rt);
    return host.bytes;
  }
  Host host;
  Runtime rt;
};

// The page writer reuses the bytes of the pieces that depend only on the
// first weekday and the month length: every month of -999..9999, written
// one after another as the command line writes them, is the plain writers'
// page, compared year by year; fractional months and years (no month
// length, shifted weekdays) after them use pieces of their own.
TEST(MonthPageWriterTest, EveryMonthIsThePlainWritersPage) {
  MonthPageWriter writer;
  KeptChannel fast;
  KeptChannel plain;
  const auto months = [](float year, auto write) {
    return [=](Runtime& rt) {
      for (float month = 1; month <= 12; ++month) write(rt, month, year);
    };
  };
  const auto page = [&](Runtime& rt, float month, float year, bool reuse) {
    const std::string name(MonthName(RoundToInteger(Widen(month))));
    const float first = FirstWeekday(month, year);
    const float length = DaysInMonth(month, year);
    if (reuse) {
      writer.Write(rt, name, first, length, year);
    } else {
      WriteMonthGrid(rt, name, first, length, year);
      WriteJournal(rt, name, first, length, year);
    }
  };
  for (int y = -999; y <= 9999; ++y) {
    const auto year = static_cast<float>(y);
    const std::string expected =
        plain.Bytes(months(year, [&](Runtime& rt, float m, float yr) { page(rt, m, yr, false); }));
    const std::string got =
        fast.Bytes(months(year, [&](Runtime& rt, float m, float yr) { page(rt, m, yr, true); }));
    if (got != expected) {
      ADD_FAILURE() << "year " << y;
      EXPECT_EQ(got, expected);
      break;
    }
  }
  for (const float month : {1.5f, 2.5f, 12.0f}) {
    for (const float year : {12.5f, ToSingle(5.6L), 2000.0f}) {
      SCOPED_TRACE(NumberText(month) + NumberText(year));
      EXPECT_EQ(fast.Bytes([&](Runtime& rt) { page(rt, month, year, true); }),
                plain.Bytes([&](Runtime& rt) { page(rt, month, year, false); }));
    }
  }
}

// With a screen the page writer is the plain writers, echo and all.
TEST_F(DocumentTest, ThePageWriterWithAScreenEchoesAsThePlainWriters) {
  Runtime plain;
  const std::string expected = Write(plain, "March", 3, 2001);
  Runtime shown;
  OpenForOutput(shown, dir_ / "CAL.TXT", 1);
  MonthPageWriter writer;
  writer.Write(shown, "March", FirstWeekday(3, 2001), DaysInMonth(3, 2001), 2001);
  CloseChannels(shown);
  EXPECT_EQ(dir_.Read("CAL.TXT"), expected);
  EXPECT_EQ(shown.console.cells, plain.console.cells);
  EXPECT_EQ(shown.console.row, plain.console.row);
}

}  // namespace
}  // namespace velm
