#include "flow/main_flow.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/calendar.h"
#include "document/page_writer.h"
#include "field_editor/field_editor.h"
#include "flow/banner.h"
#include "numbers/numbers.h"
#include "output/files.h"

namespace velm {
namespace {

// The dialogue's places on the screen.
constexpr std::int16_t kPromptRow = 11;
constexpr std::int16_t kInputRow = 12;
constexpr std::int16_t kFactsRow = 13;
constexpr std::int16_t kTextColumn = 2;
constexpr std::int16_t kClosingColumn = 5;
constexpr std::int16_t kFieldLength = 54;

constexpr std::string_view kMonthPrompt = "Month Number";
constexpr std::string_view kYearPrompt = " of what year?";
constexpr std::string_view kFilePrompt = "Give the name\\path for VELM file for ";
constexpr std::string_view kFilePromptOf = " of";
constexpr std::string_view kClosingFirst = " .... A VELM PIM FORM LIKE THIS";
constexpr std::string_view kClosingSecond = "      WAS WRITTEN TO A FILE  ";
constexpr std::string_view kClosingThird = "      CALLED ";

// Blanks the start of the input row (the rest of an earlier, longer answer
// stays visible) and leaves the cursor for the prompt text on row 11.
void BlankInputRow(Runtime& rt, std::size_t blanks) {
  SetCursor(rt.console, kInputRow, kTextColumn);
  PrintText(rt, std::string(blanks, ' '), Separator::kEnd);
  SetCursor(rt.console, kPromptRow, kTextColumn);
}

// One pass of a prompt's field: an empty field of 54 cells, inserting. Up
// and Down end it with the text "UP" or "DN", which the caller takes as an
// answer like any other.
std::string Ask(Runtime& rt, bool numeric) {
  return EditField(rt.console, {.length = kFieldLength, .numeric = numeric, .insert = true}).text;
}

}  // namespace

void MainFlow(Runtime& rt, const PageOptions& page) {
  ClearScreen(rt.console);
  ShowBanner(rt);
  SetCursor(rt.console, kPromptRow, kTextColumn);

  // The month: asked again, with the bell, until it lies between 1 and 12.
  float month = 0;
  for (;;) {
    BlankInputRow(rt, 11);
    PrintText(rt, kMonthPrompt, Separator::kEnd);
    month = ToSingle(Widen(ParseNumber(Ask(rt, true))));
    if (month >= 1 && month <= 12) break;
    SoundBell(rt.console);
  }
  const std::string month_name(MonthName(RoundToInteger(Widen(month))));

  // The year: asked again, with the bell, until the answer has exactly four
  // characters. Its value is converted on every pass and never tested.
  float year = 0;
  for (;;) {
    BlankInputRow(rt, 16);
    PrintText(rt, month_name, Separator::kContinue);
    PrintText(rt, kYearPrompt, Separator::kEnd);
    const std::string answer = Ask(rt, true);
    year = ToSingle(Widen(ParseNumber(answer)));
    if (answer.size() == 4) break;
    SoundBell(rt.console);
  }

  // The month's facts are worked out before the file's name is asked, as
  // they always were: February of a year the leap-year rule cannot hold
  // ends the run here (error 6).
  SetCursor(rt.console, kFactsRow, kTextColumn);
  FirstWeekday(month, year);
  DaysInMonth(month, year);

  // The file name, asked once and used as typed.
  BlankInputRow(rt, 17);
  PrintText(rt, kFilePrompt, Separator::kContinue);
  PrintText(rt, month_name, Separator::kContinue);
  PrintText(rt, kFilePromptOf, Separator::kContinue);
  PrintNumber(rt, year, Separator::kEnd);
  const std::string file_name = Ask(rt, false);

  // The page first: a year it cannot hold (error 6) creates no file.
  PageWriter writer(page);
  const PreparedMonth prepared = writer.Prepare(month, year);
  OpenForOutput(rt, file_name, 1);
  writer.Write(rt, prepared);

  SetCursor(rt.console, 19, kClosingColumn);
  PrintText(rt, kClosingFirst, Separator::kEnd);
  SetCursor(rt.console, 20, kClosingColumn);
  PrintText(rt, kClosingSecond, Separator::kEnd);
  SetCursor(rt.console, 21, kClosingColumn);
  PrintText(rt, kClosingThird, Separator::kContinue);
  PrintText(rt, file_name, Separator::kContinue);
  PrintText(rt, "", Separator::kEnd);
  PrintText(rt, "", Separator::kEnd);

  const std::int16_t output_file[] = {1};
  CloseChannels(rt, output_file);
}

}  // namespace velm
