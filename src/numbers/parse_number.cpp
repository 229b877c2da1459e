// The value of a typed number text.
//
//   Step 1: Skip leading blanks, tabs and line feeds; examine at most 255
//           characters from there. Blank, tab, LF and CR are ignored anywhere.
//   Step 2: One sign: "-" makes the result negative, "+" is skipped.
//   Step 3: Mantissa: digits with at most one point. Leading zeros are not
//           significant; the first 18 significant digits are kept, later
//           digits before the point still multiply by ten, later digits after
//           it are dropped. A character that is neither a digit, the first
//           point nor ignored ends the mantissa (a second point too).
//   Step 4: Exponent: "E" or "D" in either case, an optional sign and digits;
//           its magnitude stops growing at 32767.
//   Step 5: No non-zero digit gives plus zero. Otherwise the kept digits,
//           scaled by the power of ten, are rounded to the nearest double by
//           the library's correctly rounded conversion. Beyond the largest
//           double is an overflow; below the smallest subnormal is zero.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <system_error>

#include "errors/errors.h"
#include "numbers/numbers.h"

namespace velm {
namespace {

constexpr Site kSiteParseNumber = 0x0101;

constexpr std::size_t kExaminedLimit = 255;
constexpr int kMantissaDigits = 18;
constexpr int kExponentLimit = 32767;

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads characters of the examined window, stepping over ignored ones.
struct Reader {
  std::string_view text;
  std::size_t at = 0;

  // Returns the next character that is not ignored, or 0 at the end.
  char Peek() {
    while (at < text.size() && IsIgnored(text[at])) ++at;
    return at < text.size() ? text[at] : '\0';
  }
  void Take() { ++at; }
};

// Reads an optional sign: "-" gives true, "+" is skipped and gives false.
bool ReadSign(Reader& in) {
  const char c = in.Peek();
  if (c == '-' || c == '+') in.Take();
  return c == '-';
}

}  // namespace

double ParseNumber(std::string_view text) {
  // Step 1.
  std::size_t start = 0;
  while (start < text.size() &&
         (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) {
    ++start;
  }
  Reader in{text.substr(start, kExaminedLimit)};

  // Step 2.
  const bool negative = ReadSign(in);

  // Step 3. The value is digits[0..count) * 10^power.
  char digits[kMantissaDigits];
  int count = 0;
  int power = 0;
  bool seen_point = false;
  for (char c = in.Peek(); IsDigit(c) || (c == '.' && !seen_point); c = in.Peek()) {
    in.Take();
    if (c == '.') {
      seen_point = true;
      continue;
    }
    const bool significant = count > 0 || c != '0';
    if (count < kMantissaDigits) {
      if (significant) digits[count++] = c;
      if (seen_point) --power;
    } else if (!seen_point) {
      ++power;
    }
  }

  // Step 4.
  int exponent = 0;
  const char letter = in.Peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    in.Take();
    const bool exponent_negative = ReadSign(in);
    for (char c = in.Peek(); IsDigit(c); c = in.Peek()) {
      in.Take();
      exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
    }
    if (exponent_negative) exponent = -exponent;
  }

  // Step 5.
  if (count == 0) return 0.0;
  power += exponent;
  char clean[kMantissaDigits + 16];
  char* end = std::copy(digits, digits + count, clean);
  *end++ = 'e';
  end = std::to_chars(end, clean + sizeof clean, power).ptr;
  double value = 0.0;
  if (std::from_chars(clean, end, value).ec == std::errc::result_out_of_range) {
    // At most 18 digits: only a large power can pass the largest double.
    if (power > 0) RaiseRunTimeError(code::kOverflow, kSiteParseNumber);
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace velm
