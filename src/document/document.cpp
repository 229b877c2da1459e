#include "document/document.h"

#include <cstdint>
#include <string_view>

#include "calendar/calendar.h"
#include "numbers/numbers.h"

namespace velm {
namespace {

constexpr std::int16_t kFileChannel = 1;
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

void ToFile(Runtime &rt) { SelectFileChannel(rt, kFileChannel); }

void EmptyLine(Runtime &rt) { PrintText(rt, "", Separator::kEnd); }

// The next value of a loop counter: the sum stored as a single.
float Next(float counter) { return ToSingle(static_cast<long double>(counter) + 1.0L); }

}  // namespace

void WriteMonthGrid(Runtime &rt, const std::string &month_name, float first_weekday,
                    float month_length, float year) {
  // The title is the month name, a comma and the year, centred in 35 columns.
  const std::string title = TrimTrailingBlanks(month_name) + "," + NumberText(year);
  const auto title_column =
      static_cast<std::int16_t>((kTitleWidth - static_cast<int>(title.size())) / 2);
  // The grid's first row starts under the first day's weekday.
  const std::int16_t grid_column =
      RoundToInteger(kCellWidth * (static_cast<long double>(first_weekday) - 1.0L) + 1.0L);

  ClearScreen(rt.console);
  ToFile(rt);
  PrintTab(rt, title_column);
  PrintText(rt, title, Separator::kEnd);
  PrintTab(rt, title_column);
  PrintText(rt, title, Separator::kEnd);
  EmptyLine(rt);

  ToFile(rt);
  EmptyLine(rt);
  ToFile(rt);
  PrintText(rt, kHeader, Separator::kEnd);
  ToFile(rt);
  EmptyLine(rt);

  PrintText(rt, kHeader, Separator::kEnd);
  EmptyLine(rt);

  PrintTab(rt, grid_column);
  EndStatement(rt);
  ToFile(rt);
  PrintTab(rt, grid_column);
  EndStatement(rt);

  const float last_day = month_length;  // read once, before the first pass
  for (float day = 1; day <= last_day; day = Next(day)) {
    PrintFormatted(rt, kCellFormat, day, Separator::kContinue);
    EndStatement(rt);
    ToFile(rt);
    PrintFormatted(rt, kCellFormat, day, Separator::kContinue);
    EndStatement(rt);
    // A row break: CR and a line end in the file, a line end on the screen.
    // It is decided on the file's own print position, so a redirected screen
    // echo cannot change the file.
    if (rt.files[kFileChannel]->print_position > kBreakPosition) {
      ToFile(rt);
      PrintText(rt, CharText(13), Separator::kEnd);
      EmptyLine(rt);
    }
  }
}

void WriteJournal(Runtime &rt, const std::string &month_name, float first_weekday,
                  float month_length, float year) {
  const std::string year_text = NumberText(year);
  const auto heading = [&] {
    PrintText(rt, kHeading, Separator::kContinue);
    PrintText(rt, month_name, Separator::kContinue);
    PrintText(rt, year_text, Separator::kEnd);
  };

  EmptyLine(rt);
  EmptyLine(rt);
  ToFile(rt);
  EmptyLine(rt);
  ToFile(rt);
  EmptyLine(rt);
  ToFile(rt);
  heading();
  heading();

  // The first week, from the first weekday to Saturday: in the file and on
  // the screen.
  float day = 1;
  for (float weekday = first_weekday; weekday <= 7; weekday = Next(weekday)) {
    const std::string &abbreviation = DayAbbreviations(RoundToInteger(weekday));
    ToFile(rt);
    PrintText(rt, abbreviation, Separator::kContinue);
    PrintNumber(rt, day, Separator::kContinue);
    PrintText(rt, kJournalTail, Separator::kEnd);
    day = Next(day);
    PrintText(rt, abbreviation, Separator::kContinue);
    PrintNumber(rt, ToSingle(static_cast<long double>(day) - 1.0L), Separator::kContinue);
    PrintText(rt, kScreenJournalTail, Separator::kEnd);
  }

  // The rest of the month, from a Sunday on: in the file only.
  float weekday = 0;
  const float last_day = month_length;  // read once
  for (float i = day; i <= last_day; i = Next(i)) {
    weekday = Next(weekday);
    const std::string &abbreviation = DayAbbreviations(RoundToInteger(weekday));
    if (weekday == 7) weekday = 0;
    ToFile(rt);
    PrintText(rt, abbreviation, Separator::kContinue);
    PrintNumber(rt, day, Separator::kContinue);
    PrintText(rt, kJournalTail, Separator::kEnd);
    day = Next(day);
  }

  ToFile(rt);
  PrintText(rt, CharText(13), Separator::kEnd);
}

}  // namespace velm
