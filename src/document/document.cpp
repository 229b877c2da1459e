#include "document/document.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "document/text_layout.h"
#include "numbers/numbers.h"
#include "output/files.h"

namespace velm {
namespace {

constexpr Channel kFile = Channel::kFile1;
constexpr Channel kScreen = Channel::kScreen;
constexpr Separator kContinue = Separator::kContinue;
constexpr Separator kEnd = Separator::kEnd;
constexpr long double kCellWidth = 5;
// A grid row ends after the cell that leaves the file's print position beyond
// 31: after every Saturday cell (Saturday's cell ends at position 35).
constexpr std::uint8_t kBreakPosition = 31;
constexpr std::string_view kHeader = "Su    M   Tu    W   Th    F   Sa";
constexpr std::string_view kJournalTail = "-- \r";
constexpr std::string_view kScreenJournalTail = "-- ";

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void EmptyLine(Runtime& rt, Channel channel) { PrintText(rt, channel, "", kEnd); }

// The next value of a loop counter: the sum stored as a single.
float Next(float counter) { return ToSingle(static_cast<long double>(counter) + 1.0L); }

// The page is written in four pieces, in this order; each starts where the
// file's print position is 0 and prints to the file and the screen as the
// page always has. Only the title and the heading depend on the year and
// the month's name; the other two depend on nothing but the first weekday
// and the month length.

// The title: the month name, a comma and the year, centred in 35 columns.
void WriteTitle(Runtime& rt, const std::string& month_name, float year) {
  const std::string title = TrimTrailingBlanks(month_name) + "," + NumberText(year);
  const auto title_column =
      static_cast<std::int16_t>((kTextTitleWidth - static_cast<int>(title.size())) / 2);
  PrintTab(rt, kFile, title_column);
  PrintText(rt, kFile, title, kEnd);
  PrintTab(rt, kScreen, title_column);
  PrintText(rt, kScreen, title, kEnd);
  EmptyLine(rt, kScreen);
}

// The weekday header and the grid of day numbers, then the two empty lines
// before the journal's heading.
void WriteGrid(Runtime& rt, float first_weekday, float month_length) {
  // The grid's first row starts under the first day's weekday.
  const std::int16_t grid_column =
      RoundToInteger(kCellWidth * (static_cast<long double>(first_weekday) - 1.0L) + 1.0L);

  EmptyLine(rt, kFile);
  PrintText(rt, kFile, kHeader, kEnd);
  EmptyLine(rt, kFile);

  PrintText(rt, kScreen, kHeader, kEnd);
  EmptyLine(rt, kScreen);

  PrintTab(rt, kScreen, grid_column);
  PrintTab(rt, kFile, grid_column);

  const float last_day = month_length;  // read once, before the first pass
  for (float day = 1; day <= last_day; day = Next(day)) {
    PrintFormatted(rt, kScreen, kTextCellFormat, day, kContinue);
    PrintFormatted(rt, kFile, kTextCellFormat, day, kContinue);
    // A row break: CR and a line end in the file, a line end on the screen.
    // It is decided on the file's own print position, so a redirected screen
    // echo cannot change the file.
    if (PrintPosition(rt, kFile) > kBreakPosition) {
      PrintText(rt, kFile, CharText(13), kEnd);
      EmptyLine(rt, kScreen);
    }
  }

  EmptyLine(rt, kScreen);
  EmptyLine(rt, kScreen);
  EmptyLine(rt, kFile);
  EmptyLine(rt, kFile);
}

// The journal's heading: "Day by day for ", the month name and the year.
void WriteHeading(Runtime& rt, const std::string& month_name, float year) {
  const std::string year_text = NumberText(year);
  const auto heading = [&](Channel channel) {
    PrintText(rt, channel, kJournalHeading, kContinue);
    PrintText(rt, channel, month_name, kContinue);
    PrintText(rt, channel, year_text, kEnd);
  };
  heading(kFile);
  heading(kScreen);
}

// One journal line per day, the first week on the screen too, and the
// file's last line.
void WriteDays(Runtime& rt, float first_weekday, float month_length) {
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

// A host that keeps what a channel writes out, for a channel that has no
// file behind it.
class KeepingHost final : public FileHost {
 public:
  explicit KeepingHost(std::string& kept) : kept_(kept) {}
  ssize_t Write(int, const void* data, std::size_t size) override {
    kept_.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
  }
  int Close(int) override { return 0; }

 private:
  std::string& kept_;
};

// Returns the file bytes a piece prints from print position 0, printed on
// a channel of their own without a screen.
template <class Piece>
std::string FileBytesOf(Piece piece) {
  std::string bytes;
  KeepingHost host(bytes);
  Runtime scratch;
  scratch.has_screen = false;
  scratch.file_host = &host;
  AttachForOutput(scratch, -1, 1);
  piece(scratch);
  CloseChannels(scratch);
  return bytes;
}

}  // namespace

void WriteMonthGrid(Runtime& rt, const std::string& month_name, float first_weekday,
                    float month_length, float year) {
  if (rt.has_screen) ClearScreen(rt.console);
  WriteTitle(rt, month_name, year);
  WriteGrid(rt, first_weekday, month_length);
}

void WriteJournal(Runtime& rt, const std::string& month_name, float first_weekday,
                  float month_length, float year) {
  WriteHeading(rt, month_name, year);
  WriteDays(rt, first_weekday, month_length);
}

void MonthPageWriter::Write(Runtime& rt, const std::string& month_name, float first_weekday,
                            float month_length, float year) {
  if (rt.has_screen) {
    WriteMonthGrid(rt, month_name, first_weekday, month_length, year);
    WriteJournal(rt, month_name, first_weekday, month_length, year);
    return;
  }
  // The year's pieces are printed; the others are the bytes they printed
  // for the first month of the same kind. Both pieces they stand for start
  // at print position 0 and depend on nothing else, and the bytes go through
  // the channel unchanged, print position and all.
  Pieces* pieces = nullptr;
  for (Pieces& known : pieces_) {
    if (known.first_weekday == first_weekday && known.month_length == month_length) {
      pieces = &known;
      break;
    }
  }
  if (pieces == nullptr) {
    pieces_.push_back(
        {first_weekday, month_length,
         FileBytesOf([&](Runtime& scratch) { WriteGrid(scratch, first_weekday, month_length); }),
         FileBytesOf([&](Runtime& scratch) { WriteDays(scratch, first_weekday, month_length); })});
    pieces = &pieces_.back();
  }
  WriteTitle(rt, month_name, year);
  PrintText(rt, kFile, pieces->grid, kContinue);
  WriteHeading(rt, month_name, year);
  PrintText(rt, kFile, pieces->days, kContinue);
}

}  // namespace velm
