// A day line (text layout) or day heading (markdown, org) written from a
// format: any text with the conversions
//   %A %a  the weekday's name and abbreviation   %d %e  the day: "01", " 1"
//   %B %b  the month's name and abbreviation     %m     the month, 01..12
//   %Y     the year: 2000, 5, -44                %j     the day of the year, 001..366
//   %u     the ISO weekday, 1 = Monday .. 7      %V     the ISO 8601 week, 01..53
//   %G     the year of the ISO week (%G-W%V-%u: 2021-W01-1 for 4 January 2021,
//          2020-W53-5 for 1 January 2021)
//   %J     the journal's day name: velm's two letters ("Sa"), or a locale's
//          abbreviation
//   %%     a "%"
// A "-" between the "%" and d, e, m, j or V drops the padding ("%-d": "1").
// The numbers are padded as strftime pads them; the names come from the
// page's names.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/page.h"
#include "language/messages.h"
#include "language/names.h"

namespace velm {

// A format with a conversion velm does not know, or ending in a lone "%".
// what() names the format and the fault.
class BadDayFormat : public std::invalid_argument {
 public:
  BadDayFormat(std::string_view format, const std::string& fault)
      : std::invalid_argument(
            Translate("%s in day format %s", {fault, "'" + std::string(format) + "'"})) {}
};

class DayFormat {
 public:
  // Returns the parsed format. Throws BadDayFormat.
  static DayFormat Parse(std::string_view format);

  // Returns the text of the day of the month (1..12) in the year.
  std::string Render(const PageDay& day, int month, std::int32_t year,
                     const CalendarNames& names) const;
  // Appends that text; most_bytes is MostBytes(names).
  void AppendTo(std::string& out, const PageDay& day, int month, std::int32_t year,
                const CalendarNames& names, std::size_t most_bytes) const;

  // True when the text of every day is sure to be on one line as
  // CollapseBlanks makes it: no tab, no blank at either end or after
  // another, whatever the day.
  bool OnOneLine(const CalendarNames& names) const;

  // Returns the most bytes a day's text can have with the names.
  std::size_t MostBytes(const CalendarNames& names) const;

  // Writes that text at to, which has room for MostBytes(names); returns
  // its end.
  char* Write(char* to, const PageDay& day, int month, std::int32_t year,
              const CalendarNames& names) const;

  // Returns the format for the days of one month: the conversions that
  // depend on the month and year alone (%B %b %m %Y) are text in it, so
  // that each day has only its own parts to make. Renders a day of that
  // month as this format does.
  DayFormat ForMonth(int month, std::int32_t year, const CalendarNames& names) const;

  // A run of literal text, or one conversion. Two runs of literal text never
  // follow each other.
  struct Piece {
    char conversion = 0;  // 0 for literal text, else the letter: 'A', 'd'...
    bool unpadded = false;
    std::string text;  // the literal text
  };
  const std::vector<Piece>& pieces() const { return pieces_; }

 private:
  std::vector<Piece> pieces_;
};

}  // namespace velm
