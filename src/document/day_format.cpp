#include "document/day_format.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ctime>

namespace velm {
namespace {

constexpr std::string_view kConversions = "AadeBbYmjuVv";

}  // namespace

DayFormat DayFormat::Parse(std::string_view format) {
  DayFormat parsed;
  std::string literal;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      literal += format[i];
      continue;
    }
    if (i + 1 == format.size()) throw BadDayFormat(std::string(format), "it ends in a lone '%'");
    const char c = format[++i];
    if (c == '%') {
      literal += '%';
      continue;
    }
    if (kConversions.find(c) == std::string_view::npos) {
      throw BadDayFormat(std::string(format), "unknown conversion '%" + std::string(1, c) + "'");
    }
    if (!literal.empty()) parsed.pieces_.push_back({0, std::move(literal)});
    literal.clear();
    parsed.pieces_.push_back({c, {}});
  }
  if (!literal.empty()) parsed.pieces_.push_back({0, std::move(literal)});
  return parsed;
}

std::string DayFormat::Render(const PageDay& day, int month, std::int32_t year,
                              const CalendarNames& names) const {
  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day.day;
  date.tm_wday = day.weekday;
  date.tm_yday = day.day_of_year - 1;
  const auto m = static_cast<std::size_t>(month - 1);
  const auto w = static_cast<std::size_t>(day.weekday);
  std::string out;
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
      case 'v':
        out += names.short_day[w];
        break;
      case 'B':
        out += names.month_in_date[m];
        break;
      case 'b':
        out += names.month_abbreviation[m];
        break;
      case 'd':
        out += fmt::format("{:%d}", date);
        break;
      case 'e':
        out += fmt::format("{:%e}", date);
        break;
      case 'm':
        out += fmt::format("{:%m}", date);
        break;
      case 'Y':
        out += fmt::format("{:%Y}", date);
        break;
      case 'j':
        out += fmt::format("{:%j}", date);
        break;
      case 'u':
        out += fmt::format("{:%u}", date);
        break;
      case 'V':
        out += fmt::format("{:%V}", date);
        break;
    }
  }
  return out;
}

}  // namespace velm
