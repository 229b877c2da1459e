#include "document/day_format.h"

#include <charconv>

namespace velm {
namespace {

constexpr std::string_view kConversions = "AadeBbYGmjuVJ";
constexpr std::string_view kNumeric = "demjV";

}  // namespace

DayFormat DayFormat::Parse(std::string_view format) {
  DayFormat parsed;
  std::string literal;
  const auto flush = [&] {
    if (!literal.empty()) parsed.pieces_.push_back({0, false, std::move(literal)});
    literal.clear();
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      literal += format[i];
      continue;
    }
    if (i + 1 == format.size()) throw BadDayFormat(format, Translate("a lone '%%' at the end", {}));
    char c = format[++i];
    if (c == '%') {
      literal += '%';
      continue;
    }
    const bool unpadded = c == '-';
    if (unpadded) {
      if (i + 1 == format.size())
        throw BadDayFormat(format, Translate("a lone '%%-' at the end", {}));
      c = format[++i];
      if (kNumeric.find(c) == std::string_view::npos) {
        throw BadDayFormat(format,
                           Translate("unknown conversion %s", {"'%-" + std::string(1, c) + "'"}));
      }
    } else if (kConversions.find(c) == std::string_view::npos) {
      throw BadDayFormat(format,
                         Translate("unknown conversion %s", {"'%" + std::string(1, c) + "'"}));
    }
    flush();
    parsed.pieces_.push_back({c, unpadded, {}});
  }
  flush();
  return parsed;
}

std::string DayFormat::Render(const PageDay& day, int month, std::int32_t year,
                              const CalendarNames& names) const {
  const auto m = static_cast<std::size_t>(month - 1);
  const auto w = static_cast<std::size_t>(day.weekday);
  std::string out;
  out.reserve(32);
  // A number in at least width digits (1, 2 or 3), zeros or blanks in
  // front; none without padding. The formats are compiled: a day line is
  // written for every day of a long run.
  const auto number = [&](int value, const Piece& piece, int width, bool zeros) {
    // A sign stands after the padding blanks and before the padding zeros.
    char digits[16];
    const long magnitude = value < 0 ? -static_cast<long>(value) : value;
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude);
    const int length = static_cast<int>(end.ptr - digits) + (value < 0 ? 1 : 0);
    const int pad = piece.unpadded ? 0 : width - length;
    if (pad > 0 && !zeros) out.append(static_cast<std::size_t>(pad), ' ');
    if (value < 0) out += '-';
    if (pad > 0 && zeros) out.append(static_cast<std::size_t>(pad), '0');
    out.append(digits, end.ptr);
  };
  for (const Piece& piece : pieces_) {
    switch (piece.conversion) {
      case 0:
        out += piece.text;
        break;
      case 'A':
        out += names.day[w];
        break;
      case 'a':
        out += names.day_abbreviation[w];
        break;
      case 'J':
        out += names.short_day[w];
        break;
      case 'B':
        out += names.month_in_date[m];
        break;
      case 'b':
        out += names.month_abbreviation[m];
        break;
      case 'd':
        number(day.day, piece, 2, true);
        break;
      case 'e':
        number(day.day, piece, 2, false);
        break;
      case 'm':
        number(month, piece, 2, true);
        break;
      case 'j':
        number(day.day_of_year, piece, 3, true);
        break;
      case 'V':
        number(day.iso_week, piece, 2, true);
        break;
      case 'u':
        number(day.weekday == 0 ? 7 : day.weekday, piece, 1, true);
        break;
      case 'Y':
        number(year, piece, 1, true);
        break;
      case 'G':
        number(static_cast<int>(day.iso_year), piece, 1, true);
        break;
    }
  }
  return out;
}

}  // namespace velm
