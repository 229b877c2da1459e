#include "document/day_format.h"

#include <charconv>
#include <cstring>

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

namespace {

// The bytes of a rendered day text, kept on the stack while they fit: a day
// line or heading is made for every day of a long run.
class DayTextBuffer {
 public:
  void Put(std::string_view text) {
    if (spill_.empty() && size_ + text.size() <= sizeof bytes_) {
      std::memcpy(bytes_ + size_, text.data(), text.size());
      size_ += text.size();
      return;
    }
    if (spill_.empty()) spill_.assign(bytes_, size_);
    spill_ += text;
  }
  void Put(std::size_t count, char c) {
    if (spill_.empty() && size_ + count <= sizeof bytes_) {
      std::memset(bytes_ + size_, c, count);
      size_ += count;
      return;
    }
    if (spill_.empty()) spill_.assign(bytes_, size_);
    spill_.append(count, c);
  }
  std::string_view View() const {
    return spill_.empty() ? std::string_view(bytes_, size_) : std::string_view(spill_);
  }

 private:
  char bytes_[120];
  std::size_t size_ = 0;
  std::string spill_;  // all the bytes once they outgrow the stack's
};

}  // namespace

void DayFormat::AppendTo(std::string& out, const PageDay& day, int month, std::int32_t year,
                         const CalendarNames& names) const {
  const auto m = static_cast<std::size_t>(month - 1);
  const auto w = static_cast<std::size_t>(day.weekday);
  DayTextBuffer text;
  // A number in at least width digits (1, 2 or 3), zeros or blanks in
  // front; none without padding.
  const auto number = [&](int value, const Piece& piece, int width, bool zeros) {
    // A sign stands after the padding blanks and before the padding zeros.
    char digits[16];
    const long magnitude = value < 0 ? -static_cast<long>(value) : value;
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude);
    const int length = static_cast<int>(end.ptr - digits) + (value < 0 ? 1 : 0);
    const int pad = piece.unpadded ? 0 : width - length;
    if (pad > 0 && !zeros) text.Put(static_cast<std::size_t>(pad), ' ');
    if (value < 0) text.Put("-");
    if (pad > 0 && zeros) text.Put(static_cast<std::size_t>(pad), '0');
    text.Put(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
  };
  for (const Piece& piece : pieces_) {
    switch (piece.conversion) {
      case 0:
        text.Put(piece.text);
        break;
      case 'A':
        text.Put(names.day[w]);
        break;
      case 'a':
        text.Put(names.day_abbreviation[w]);
        break;
      case 'J':
        text.Put(names.short_day[w]);
        break;
      case 'B':
        text.Put(names.month_in_date[m]);
        break;
      case 'b':
        text.Put(names.month_abbreviation[m]);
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
  out += text.View();
}

std::string DayFormat::Render(const PageDay& day, int month, std::int32_t year,
                              const CalendarNames& names) const {
  std::string out;
  AppendTo(out, day, month, year, names);
  return out;
}

}  // namespace velm
