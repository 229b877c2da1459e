/*
 * Parses a day format once into a list of literal runs and conversions, so that writing a day only
 * walks that list and never reads the format text again. MostBytes gives an upper bound for the
 * text, Write fills raw memory without checking it, and AppendTo joins the two by growing a string
 * to the bound and cutting it back. The bound holds only for the names it was computed from, so
 * both steps need the same names. ForMonth shortens the list further when many days share one
 * month.
 */
#include "document/day_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>

namespace velm {
namespace {

// Each letter here needs its case in Write, which has no default and would write nothing for it.
// MostBytes counts a letter without a case as a number, too little for a long name.
constexpr std::string_view kConversions = "AadeBbYGmjuVJ";
// The letters that may follow "%-". The numbers u, Y and G are left out because Write gives them
// width 1, so they have no padding to drop.
constexpr std::string_view kNumeric = "demjV";

}  // namespace

// Literal text gathers in one string until a conversion or the end closes it. "%-d. %B" becomes
// three pieces: d unpadded, the text ". " and B. An empty format gives no pieces.
DayFormat DayFormat::Parse(std::string_view format) {
  DayFormat parsed;
  std::string literal;
  // An empty run is not stored, so adjacent conversions such as "%d%m" have nothing between them.
  // The clear is needed because a moved-from string has no specified content.
  const auto flush = [&] {
    if (!literal.empty()) parsed.pieces_.push_back({0, false, std::move(literal)});
    literal.clear();
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      literal += format[i];
      continue;
    }
    // Tested before the index moves on, since the read below would otherwise pass the end of the
    // view.
    if (i + 1 == format.size()) throw BadDayFormat(format, Translate("a lone '%%' at the end", {}));
    char c = format[++i];
    if (c == '%') {
      // Joins the current run instead of starting a piece, which keeps two literal pieces from
      // following each other.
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
    // The text before the conversion has to be stored first to keep the pieces in format order.
    flush();
    parsed.pieces_.push_back({c, unpadded, {}});
  }
  flush();
  return parsed;
}

namespace {

// The most characters a number takes: an int's digits and sign, or its
// padding to 3 places.
constexpr std::size_t kMostNumber = 11;

// Counts bytes, not characters, because the result sizes a buffer. No texts give 0.
std::size_t Longest(std::span<const std::string> texts) {
  std::size_t longest = 0;
  for (const std::string& text : texts) longest = std::max(longest, text.size());
  return longest;
}

// Writes a number in at least width digits (1, 2 or 3), zeros or blanks in
// front; none when unpadded. A sign stands after the padding blanks and
// before the padding zeros. Returns the end.
char* PutNumber(char* to, int value, int width, bool zeros, bool unpadded) {
  // Most are a day of the month.
  if (value >= 10 && value < 100 && width <= 2) {
    *to++ = static_cast<char>('0' + value / 10);
    *to++ = static_cast<char>('0' + value % 10);
    // Two digits already fill a width of 1 or 2, so neither the padding kind nor unpadded matters
    // here.
    return to;
  }
  if (value >= 0 && value < 10 && (unpadded || width == 1)) {
    *to++ = static_cast<char>('0' + value);
    return to;
  }
  char digits[16];
  // Negated as a long, so that where long is wider than int the lowest int does not overflow.
  const long magnitude = value < 0 ? -static_cast<long>(value) : value;
  char* digits_end = digits;
  if (magnitude < 10) {
    *digits_end++ = static_cast<char>('0' + magnitude);
  } else if (magnitude < 100) {
    *digits_end++ = static_cast<char>('0' + magnitude / 10);
    *digits_end++ = static_cast<char>('0' + magnitude % 10);
  } else {
    digits_end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  }
  const auto count = static_cast<int>(digits_end - digits);
  // The sign takes one place of the width: -5 at width 3 leaves a pad of 1 and gives "-05" with
  // zeros or " -5" with blanks. A number longer than the width makes the pad negative, and nothing
  // is added.
  const int pad = unpadded ? 0 : width - count - (value < 0 ? 1 : 0);
  if (pad > 0 && !zeros) to = std::fill_n(to, pad, ' ');
  if (value < 0) *to++ = '-';
  if (pad > 0 && zeros) to = std::fill_n(to, pad, '0');
  return std::copy(digits, digits_end, to);
}

char* Put(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

}  // namespace

// Carries from piece to piece whether the text may end with a blank. "%a %e" fails because the
// blank before %e can meet its padding, as in "Sa  1", while "%a %-e" passes. False means only
// that the result is not certain.
bool DayFormat::OnOneLine(const CalendarNames& names) const {
  // Each piece's text: whether it may hold a tab or two blanks in a row,
  // begin or end with a blank. A name with a blank or tab, or an empty one
  // (which would bring its neighbours together), is not judged.
  const auto judged_names = [](std::span<const std::string> texts) {
    return std::all_of(texts.begin(), texts.end(), [](const std::string& text) {
      return !text.empty() &&
             std::none_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
    });
  };
  // Starting as true makes a blank at the very beginning fail the same test as a doubled one.
  bool blank_before = true;  // the text so far may end with a blank (or is empty)
  for (const Piece& piece : pieces_) {
    bool starts = false;  // the piece may begin with a blank
    bool ends = false;    // ... or end with one
    switch (piece.conversion) {
      case 0:
        if (piece.text.empty()) break;
        if (piece.text.find('\t') != std::string::npos ||
            piece.text.find("  ") != std::string::npos) {
          return false;
        }
        starts = piece.text.front() == ' ';
        ends = piece.text.back() == ' ';
        break;
      case 'A':
        if (!judged_names(names.day)) return false;
        break;
      case 'a':
        if (!judged_names(names.day_abbreviation)) return false;
        break;
      case 'J':
        if (!judged_names(names.short_day)) return false;
        break;
      case 'B':
        if (!judged_names(names.month_in_date)) return false;
        break;
      case 'b':
        if (!judged_names(names.month_abbreviation)) return false;
        break;
      case 'e':
        starts = !piece.unpadded;  // " 1"
        break;
      // These are padded with zeros if at all, so they neither begin nor end with a blank.
      default:  // digits and a sign
        break;
    }
    if (blank_before && starts) return false;
    blank_before = ends;
  }
  // A blank left at the end fails; a format without pieces still has the starting value and
  // passes.
  return !blank_before || pieces_.empty();
}

std::size_t DayFormat::MostBytes(const CalendarNames& names) const {
  std::size_t most = 0;
  for (const Piece& piece : pieces_) {
    switch (piece.conversion) {
      case 0:
        most += piece.text.size();
        break;
      case 'A':
        most += Longest(names.day);
        break;
      case 'a':
        most += Longest(names.day_abbreviation);
        break;
      case 'J':
        most += Longest(names.short_day);
        break;
      case 'B':
        most += Longest(names.month_in_date);
        break;
      case 'b':
        most += Longest(names.month_abbreviation);
        break;
      default:
        most += kMostNumber;
    }
  }
  return most;
}

// The month must be 1..12 and the weekday 0..6 from Sunday, as they index the names unchecked.
char* DayFormat::Write(char* to, const PageDay& day, int month, std::int32_t year,
                       const CalendarNames& names) const {
  const auto m = static_cast<std::size_t>(month - 1);
  const auto w = static_cast<std::size_t>(day.weekday);
  for (const Piece& piece : pieces_) {
    const bool unpadded = piece.unpadded;
    switch (piece.conversion) {
      case 0:
        to = Put(to, piece.text);
        break;
      case 'A':
        to = Put(to, names.day[w]);
        break;
      case 'a':
        to = Put(to, names.day_abbreviation[w]);
        break;
      case 'J':
        to = Put(to, names.short_day[w]);
        break;
      case 'B':
        to = Put(to, names.month_in_date[m]);
        break;
      case 'b':
        to = Put(to, names.month_abbreviation[m]);
        break;
      case 'd':
        to = PutNumber(to, day.day, 2, true, unpadded);
        break;
      case 'e':
        to = PutNumber(to, day.day, 2, false, unpadded);
        break;
      case 'm':
        to = PutNumber(to, month, 2, true, unpadded);
        break;
      case 'j':
        to = PutNumber(to, day.day_of_year, 3, true, unpadded);
        break;
      case 'V':
        to = PutNumber(to, day.iso_week, 2, true, unpadded);
        break;
      case 'u':
        // Sunday is 0 in the page's count but 7 in the ISO one; the other days agree.
        to = PutNumber(to, day.weekday == 0 ? 7 : day.weekday, 1, true, unpadded);
        break;
      case 'Y':
        to = PutNumber(to, year, 1, true, unpadded);
        break;
      case 'G':
        to = PutNumber(to, static_cast<int>(day.iso_year), 1, true, unpadded);
        break;
    }
  }
  return to;
}

void DayFormat::AppendTo(std::string& out, const PageDay& day, int month, std::int32_t year,
                         const CalendarNames& names, std::size_t most_bytes) const {
  const std::size_t at = out.size();
  out.resize(at + most_bytes);
  // The pointer is taken after the resize, which may have moved the string's storage.
  const char* end = Write(out.data() + at, day, month, year, names);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// For May 2024, "%a %d %B %Y" shrinks from seven pieces to four: a, " ", d and " May 2024".
DayFormat DayFormat::ForMonth(int month, std::int32_t year, const CalendarNames& names) const {
  DayFormat month_format;
  std::vector<Piece>& pieces = month_format.pieces_;
  for (const Piece& piece : pieces_) {
    const bool of_month = piece.conversion == 'B' || piece.conversion == 'b' ||
                          piece.conversion == 'm' || piece.conversion == 'Y';
    if (piece.conversion != 0 && !of_month) {
      pieces.push_back(piece);
      continue;
    }
    std::string text = piece.text;
    if (of_month) {
      DayFormat one;
      one.pieces_.push_back(piece);
      text.clear();
      // An empty day is enough, because these four conversions read only the month, the year and
      // the names.
      one.AppendTo(text, PageDay{}, month, year, names, one.MostBytes(names));
    }
    // Two runs of text never follow each other.
    if (!pieces.empty() && pieces.back().conversion == 0) {
      pieces.back().text += text;
    } else if (!text.empty()) {
      pieces.push_back({0, false, std::move(text)});
    }
  }
  return month_format;
}

// Works out the bound on each call; for many days, computing it once and calling AppendTo saves
// that.
std::string DayFormat::Render(const PageDay& day, int month, std::int32_t year,
                              const CalendarNames& names) const {
  std::string out;
  AppendTo(out, day, month, year, names, MostBytes(names));
  return out;
}

}  // namespace velm
