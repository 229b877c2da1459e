#include "document/document.h"

#include <cstdint>
#include <string_view>

#include "calendar/calendar.h"
#include "numbers/numbers.h"

namespace velm {
namespace {

constexpr Channel kFile = Channel::kFile1;
constexpr Channel kScreen = Channel::kScreen;
constexpr Separator kContinue = Separator::kContinue;
constexpr Separator kEnd = Separator::kEnd;
constexpr int kTitleWidth = 35;
constexpr std::string_view kCellFormat = "##   ";
constexpr long double kCellWidth = 5;
// A grid row ends after the cell that leaves the file's print position beyond
// 31: after every Saturday cell (Saturday's cell ends at position 35).
constexpr std::uint8_t kBreakPosition = 31;
constexpr std::string_view kHeader = "Su    M   Tu    W   Th    F   Sa";
constexpr std::string_view kHeading = "Day by day for ";
constexpr std::string_view kJournalTail = "-- \r";
constexpr std::string_view kScreenJournalTail = "-- ";

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void EmptyLine(Runtime& rt, Channel channel) { PrintText(rt, channel, "", kEnd); }

// The next value of a loop counter: the sum stored as a single.
float Next(float counter) { return ToSingle(static_cast<long double>(counter) + 1.0L); }

}  // namespace

void WriteMonthGrid(Runtime& rt, const std::string& month_name, float first_weekday,
                    float month_length, float year) {
  // The title is the month name, a comma and the year, centred in 35 columns.
  const std::string title = TrimTrailingBlanks(month_name) + "," + NumberText(year);
  const auto title_column =
      static_cast<std::int16_t>((kTitleWidth - static_cast<int>(title.size())) / 2);
  // The grid's first row starts under the first day's weekday.
  const std::int16_t grid_column =
      RoundToInteger(kCellWidth * (static_cast<long double>(first_weekday) - 1.0L) + 1.0L);

  if (rt.has_screen) ClearScreen(rt.console);
  PrintTab(rt, kFile, title_column);
  PrintText(rt, kFile, title, kEnd);
  PrintTab(rt, kScreen, title_column);
  PrintText(rt, kScreen, title, kEnd);
  EmptyLine(rt, kScreen);

  EmptyLine(rt, kFile);
  PrintText(rt, kFile, kHeader, kEnd);
  EmptyLine(rt, kFile);

  PrintText(rt, kScreen, kHeader, kEnd);
  EmptyLine(rt, kScreen);

  PrintTab(rt, kScreen, grid_column);
  PrintTab(rt, kFile, grid_column);

  const float last_day = month_length;  // read once, before the first pass
  for (float day = 1; day <= last_day; day = Next(day)) {
    PrintFormatted(rt, kScreen, kCellFormat, day, kContinue);
    PrintFormatted(rt, kFile, kCellFormat, day, kContinue);
    // A row break: CR and a line end in the file, a line end on the screen.
    // It is decided on the file's own print position, so a redirected screen
    // echo cannot change the file.
    if (PrintPosition(rt, kFile) > kBreakPosition) {
      PrintText(rt, kFile, CharText(13), kEnd);
      EmptyLine(rt, kScreen);
    }
  }
}

void WriteJournal(Runtime& rt, const std::string& month_name, float first_weekday,
                  float month_length, float year) {
  const std::string year_text = NumberText(year);
  const auto heading = [&](Channel channel) {
    PrintText(rt, channel, kHeading, kContinue);
    PrintText(rt, channel, month_name, kContinue);
    PrintText(rt, channel, year_text, kEnd);
  };

  EmptyLine(rt, kScreen);
  EmptyLine(rt, kScreen);
  EmptyLine(rt, kFile);
  EmptyLine(rt, kFile);
  heading(kFile);
  heading(kScreen);

  // The first week, from the first weekday to Saturday: in the file and on
  // the screen.
  float day = 1;
  for (float weekday = first_weekday; weekday <= 7; weekday = Next(weekday)) {
    const std::string_view abbreviation = DayAbbreviation(RoundToInteger(Widen(weekday)));
    PrintText(rt, kFile, abbreviation, kContinue);
    PrintNumber(rt, kFile, day, kContinue);
    PrintText(rt, kFile, kJournalTail, kEnd);
    day = Next(day);
    PrintText(rt, kScreen, abbreviation, kContinue);
    PrintNumber(rt, kScreen, ToSingle(static_cast<long double>(day) - 1.0L), kContinue);
    PrintText(rt, kScreen, kScreenJournalTail, kEnd);
  }

  // The rest of the month, from a Sunday on: in the file only.
  float weekday = 0;
  const float last_day = month_length;  // read once
  for (float i = day; i <= last_day; i = Next(i)) {
    weekday = Next(weekday);
    const std::string_view abbreviation = DayAbbreviation(RoundToInteger(Widen(weekday)));
    if (weekday == 7) weekday = 0;
    PrintText(rt, kFile, abbreviation, kContinue);
    PrintNumber(rt, kFile, day, kContinue);
    PrintText(rt, kFile, kJournalTail, kEnd);
    day = Next(day);
  }

  PrintText(rt, kFile, CharText(13), kEnd);
}

}  // namespace velm
