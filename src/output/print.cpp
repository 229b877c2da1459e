#include "output/print.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "errors/errors.h"
#include "numbers/numbers.h"
#include "output/files.h"

namespace velm {
namespace {

constexpr Site kSiteSelectBadNumber = 0x0401;
constexpr Site kSiteSelectNotOpen = 0x0402;
constexpr Site kSiteCharTextRange = 0x0403;
constexpr Site kSiteFormatWithoutField = 0x0404;

// The fit rule starts a new line before a text longer than this, whatever
// the print position.
constexpr std::size_t kLongestFittedText = 255;

FileChannel* CurrentFile(const Runtime& rt) {
  return rt.current == 0 ? nullptr : rt.files[static_cast<std::size_t>(rt.current)].get();
}

std::uint64_t Width(const Runtime& rt) { return CurrentFile(rt) ? kFileWidth : kColumns; }

void Write(Runtime& rt, std::string_view bytes) {
  if (FileChannel* file = CurrentFile(rt)) {
    PutFileBytes(rt, *file, bytes);
  } else {
    ScreenWrite(rt.console, bytes);
  }
}

// CR LF on a file channel; on the screen code 13, which ScreenWrite turns
// into column 1 of the next row (CR LF when redirected).
void LineEnd(Runtime& rt) { Write(rt, CurrentFile(rt) ? "\r\n" : "\r"); }

void ApplySeparator(Runtime& rt, Separator separator) {
  if (separator == Separator::kEnd) {
    LineEnd(rt);
    rt.current = 0;
  }
}

// The value rounded to a whole number (ties to even) in decimal digits, with
// "-" for a negative one. Every finite single is exact in a double, and "%.0f"
// prints a whole double exactly.
std::string WholeNumberDigits(float value) {
  double whole = std::nearbyint(static_cast<double>(value));
  if (whole == 0) whole = 0;  // -0.4 rounds to -0, shown as 0
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  return digits;
}

}  // namespace

void SelectFileChannel(Runtime& rt, std::int16_t n) {
  if (n < 1 || n > kLastChannel)
    RaiseRunTimeError(code::kBadFileNameOrNumber, kSiteSelectBadNumber);
  if (!rt.files[static_cast<std::size_t>(n)]) {
    RaiseRunTimeError(code::kBadFileNameOrNumber, kSiteSelectNotOpen);
  }
  // Every channel is open for output, so "Bad file mode" cannot arise.
  rt.current = n;
}

void PrintText(Runtime& rt, std::string_view text, Separator separator) {
  // The fit rule, for a channel with a line width (the screen only): a line
  // end first when the text cannot fit on the rest of the line, unless the
  // line is still empty.
  const std::uint64_t width = Width(rt);
  if (width != kFileWidth) {
    const std::uint64_t position = PrintPosition(rt);
    if (position != 0 &&
        (text.size() > kLongestFittedText || position > width || text.size() > width - position)) {
      LineEnd(rt);
    }
  }
  Write(rt, text);
  ApplySeparator(rt, separator);
}

void PrintNumber(Runtime& rt, float value, Separator separator) {
  PrintText(rt, NumberText(value) + " ", separator);
}

void PrintTab(Runtime& rt, std::int16_t column) {
  // The target counts from 0: a tab to column k aims at print position k - 1.
  std::uint64_t target = column < 1 ? 0 : static_cast<std::uint64_t>(column - 1);
  target %= Width(rt);
  if (target < PrintPosition(rt)) LineEnd(rt);
  Write(rt, std::string(target - PrintPosition(rt), ' '));
}

void PrintFormatted(Runtime& rt, std::string_view format, float value, Separator separator) {
  // The run of "#" is the numeric field, one digit position per "#"; every
  // other character of the format is written as it stands. A value that
  // needs more positions is written in full after a "%".
  const std::size_t field = format.find('#');
  if (field == std::string_view::npos) {
    RaiseRunTimeError(code::kIllegalFunctionCall, kSiteFormatWithoutField);
  }
  std::size_t after = format.find_first_not_of('#', field);
  if (after == std::string_view::npos) after = format.size();
  const std::size_t positions = after - field;

  const std::string digits = WholeNumberDigits(value);
  std::string item(format.substr(0, field));
  if (digits.size() > positions) {
    item += '%';
  } else {
    item.append(positions - digits.size(), ' ');
  }
  item += digits;
  item += format.substr(after);
  Write(rt, item);
  ApplySeparator(rt, separator);
}

void EndStatement(Runtime& rt) { rt.current = 0; }

void DropStatement(Runtime& rt) { rt.current = 0; }

std::string CharText(std::int16_t code) {
  if (code < 0 || code > 255) RaiseRunTimeError(code::kIllegalFunctionCall, kSiteCharTextRange);
  return std::string(1, static_cast<char>(code));
}

std::uint64_t PrintPosition(const Runtime& rt) {
  if (const FileChannel* file = CurrentFile(rt)) return file->print_position;
  return ScreenPrintPosition(rt.console);
}

}  // namespace velm
