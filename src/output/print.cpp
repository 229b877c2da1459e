#include "output/print.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "errors/errors.h"
#include "numbers/numbers.h"
#include "output/files.h"

namespace velm {
namespace {

constexpr Site kSiteChannelBadNumber = 0x0401;
constexpr Site kSiteChannelNotOpen = 0x0402;
constexpr Site kSiteCharTextRange = 0x0403;
constexpr Site kSiteFormatWithoutField = 0x0404;

// The fit rule starts a new line before a text longer than this, whatever
// the print position.
constexpr std::size_t kLongestFittedText = 255;

// Where the items of a statement go: a file channel, or the screen when file
// is null.
struct Target {
  Runtime& rt;
  FileChannel* file;
};

// Raises 52 unless channel n is the screen or an open file channel.
void CheckChannel(const Runtime& rt, std::int16_t n) {
  if (n == 0) return;
  if (n < 1 || n > kLastChannel)
    RaiseRunTimeError(code::kBadFileNameOrNumber, kSiteChannelBadNumber);
  if (!rt.files[static_cast<std::size_t>(n)]) {
    RaiseRunTimeError(code::kBadFileNameOrNumber, kSiteChannelNotOpen);
  }
}

Target Named(Runtime& rt, Channel channel) {
  const auto n = static_cast<std::int16_t>(channel);
  CheckChannel(rt, n);
  return {rt, n == 0 ? nullptr : rt.files[static_cast<std::size_t>(n)].get()};
}

Target Screen(Runtime& rt) { return {rt, nullptr}; }

// A screen item of a run without a screen writes nothing.
bool Dropped(const Target& t) { return t.file == nullptr && !t.rt.has_screen; }

std::uint64_t Width(const Target& t) { return t.file ? kFileWidth : kColumns; }

std::uint64_t Position(const Target& t) {
  if (t.file) return t.file->print_position;
  return t.rt.has_screen ? ScreenPrintPosition(t.rt.console) : 0;
}

void Write(const Target& t, std::string_view bytes) {
  if (t.file) {
    PutFileBytes(t.rt, *t.file, bytes);
  } else {
    ScreenWrite(t.rt.console, bytes);
  }
}

// CR LF on a file channel; on the screen code 13, which ScreenWrite turns
// into column 1 of the next row (CR LF when redirected).
void LineEnd(const Target& t) { Write(t, t.file ? "\r\n" : "\r"); }

void ApplySeparator(const Target& t, Separator separator) {
  if (separator == Separator::kEnd) LineEnd(t);
}

// The value rounded to a whole number (ties to even) in decimal digits, with
// "-" for a negative one. Every finite single is exact in a double; a whole
// one below 2^63 in magnitude is exact in a 64-bit integer, and "%.0f" prints
// any other whole double exactly.
std::string WholeNumberDigits(float value) {
  double whole = std::rint(static_cast<double>(value));
  if (whole == 0) whole = 0;  // -0.4 rounds to -0, shown as 0
  char digits[64];
  if (std::fabs(whole) < 0x1p63) {
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(whole));
    return std::string(digits, end.ptr);
  }
  std::snprintf(digits, sizeof digits, "%.0f", whole);
  return digits;
}

void TextItem(const Target& t, std::string_view text, Separator separator) {
  if (Dropped(t)) return;
  // The fit rule, for a channel with a line width (the screen only): a line
  // end first when the text cannot fit on the rest of the line, unless the
  // line is still empty.
  const std::uint64_t width = Width(t);
  if (width != kFileWidth) {
    const std::uint64_t position = Position(t);
    if (position != 0 &&
        (text.size() > kLongestFittedText || position > width || text.size() > width - position)) {
      LineEnd(t);
    }
  }
  Write(t, text);
  ApplySeparator(t, separator);
}

void TabItem(const Target& t, std::int16_t column) {
  if (Dropped(t)) return;
  // The target counts from 0: a tab to column k aims at print position k - 1.
  std::uint64_t target = column < 1 ? 0 : static_cast<std::uint64_t>(column - 1);
  target %= Width(t);
  if (target < Position(t)) LineEnd(t);
  Write(t, std::string(target - Position(t), ' '));
}

void FormattedItem(const Target& t, std::string_view format, float value, Separator separator) {
  // The run of "#" is the numeric field, one digit position per "#"; every
  // other character of the format is written as it stands. A value that
  // needs more positions is written in full after a "%".
  const std::size_t field = format.find('#');
  if (field == std::string_view::npos) {
    RaiseRunTimeError(code::kIllegalFunctionCall, kSiteFormatWithoutField);
  }
  if (Dropped(t)) return;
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
  Write(t, item);
  ApplySeparator(t, separator);
}

}  // namespace

void PrintText(Runtime& rt, Channel channel, std::string_view text, Separator separator) {
  TextItem(Named(rt, channel), text, separator);
}

void PrintNumber(Runtime& rt, Channel channel, float value, Separator separator) {
  const Target t = Named(rt, channel);
  if (Dropped(t)) return;
  TextItem(t, NumberText(value) + " ", separator);
}

void PrintTab(Runtime& rt, Channel channel, std::int16_t column) {
  TabItem(Named(rt, channel), column);
}

void PrintFormatted(Runtime& rt, Channel channel, std::string_view format, float value,
                    Separator separator) {
  FormattedItem(Named(rt, channel), format, value, separator);
}

std::uint64_t PrintPosition(const Runtime& rt, Channel channel) {
  const auto n = static_cast<std::int16_t>(channel);
  CheckChannel(rt, n);
  if (n != 0) return rt.files[static_cast<std::size_t>(n)]->print_position;
  return rt.has_screen ? ScreenPrintPosition(rt.console) : 0;
}

void PrintText(Runtime& rt, std::string_view text, Separator separator) {
  TextItem(Screen(rt), text, separator);
}

void PrintNumber(Runtime& rt, float value, Separator separator) {
  const Target t = Screen(rt);
  if (Dropped(t)) return;
  TextItem(t, NumberText(value) + " ", separator);
}

void PrintTab(Runtime& rt, std::int16_t column) { TabItem(Screen(rt), column); }

void PrintFormatted(Runtime& rt, std::string_view format, float value, Separator separator) {
  FormattedItem(Screen(rt), format, value, separator);
}

std::string CharText(std::int16_t code) {
  if (code < 0 || code > 255) RaiseRunTimeError(code::kIllegalFunctionCall, kSiteCharTextRange);
  return std::string(1, static_cast<char>(code));
}

std::uint64_t PrintPosition(const Runtime& rt) {
  return rt.has_screen ? ScreenPrintPosition(rt.console) : 0;
}

}  // namespace velm
