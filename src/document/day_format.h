// A day line (text layout) or day heading (markdown, org) written from a
// format: any text with the conversions
//   %A %a  the weekday's name and abbreviation      %d %e  the day, 01 or " 1"
//   %B %b  the month's name and abbreviation        %m     the month, 01..12
//   %Y     the year                                 %j     the day of the year, 001..366
//   %u     the ISO weekday, 1 = Monday .. 7         %V     the ISO 8601 week, 01..53
//   %v     the journal's short day name ("Sa", or the locale's abbreviation)
//   %%     a "%"
// The numbers are formatted by {fmt}; the names come from the page's names.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/names.h"
#include "document/page.h"

namespace velm {

// A format with a conversion velm does not know, or ending in a lone "%".
class BadDayFormat : public std::invalid_argument {
 public:
  explicit BadDayFormat(const std::string& format, const std::string& why)
      : std::invalid_argument("bad day format '" + format + "': " + why) {}
};

class DayFormat {
 public:
  // Throws BadDayFormat.
  static DayFormat Parse(std::string_view format);

  std::string Render(const PageDay& day, int month, std::int32_t year,
                     const CalendarNames& names) const;

 private:
  struct Piece {
    char conversion;   // 0 for literal text
    std::string text;  // the literal text
  };
  std::vector<Piece> pieces_;
};

}  // namespace velm
